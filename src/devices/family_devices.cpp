#include "devices/family_devices.h"

#include <mutex>

namespace tr527 {

bool CQuilletFamilyDevice::ConnectNotifyLink(const std::string& path, int kind) {
  const bool wireless = IsReceiverKind(kind);
  const int slot = wireless ? 1 : 0;
  link::HidDeviceLink& l = wireless ? notifyChannel_.WirelessLink() : notifyChannel_.WiredLink();
  StopNotifyThread(slot);
  {
    std::lock_guard lock(notifyChannel_.SecondLinkLock());
    if (!l.Open(path, true, false)) return false;
  }
  notifyChannel_.SetOpen(true);
  StartNotifyThread(slot, l);
  return true;
}

void CQuilletFamilyDevice::DisconnectNotifyLink(int kind) {
  const bool wireless = IsReceiverKind(kind);
  StopNotifyThread(wireless ? 1 : 0);
  std::lock_guard lock(notifyChannel_.SecondLinkLock());
  (wireless ? notifyChannel_.WirelessLink() : notifyChannel_.WiredLink()).Close();
  if (!notifyChannel_.WiredLink().IsOpen() && !notifyChannel_.WirelessLink().IsOpen())
    notifyChannel_.SetOpen(false);
}

bool CQuilletFamilyDevice::NotifyLinkOpen(int kind) {
  return (IsReceiverKind(kind) ? notifyChannel_.WirelessLink() : notifyChannel_.WiredLink())
      .IsOpen();
}

CQuilletKeyboardDevice::CQuilletKeyboardDevice() { kind_ = kKindKeyboard; }
CQuilletMouseDevice::CQuilletMouseDevice() { kind_ = kKindMouse; }
CQuilletMousePadDevice::CQuilletMousePadDevice() { kind_ = kKindMousePad; }
CQuilletHS6533Device::CQuilletHS6533Device() { kind_ = kKindHeadset; }

}  // namespace tr527
