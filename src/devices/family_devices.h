#pragma once
// The four device families. Each sets its kind and opens and closes its notification
// link; their own settings, effects and pages extend these classes.

#include <string>

#include "devices/quillet_usb_device.h"

namespace tr527 {

class CQuilletFamilyDevice : public CQuilletUSBDevice {
 public:
  // Opens the notification channel's wired link (wired kind) or wireless link (receiver
  // kind) for reading and starts its reader. False when the link cannot be opened.
  virtual bool ConnectNotifyLink(const std::string& path, int kind);
  virtual void DisconnectNotifyLink(int kind);
  bool NotifyLinkOpen(int kind);
  // Until the family reads its tables and settings: start the light thread.
  void StartDevice() override { StartLightThread(); }
};

class CQuilletKeyboardDevice : public CQuilletFamilyDevice {
 public:
  CQuilletKeyboardDevice();

 protected:
  const char* LightThreadExitText() const override { return "KB灯光线程设定退出"; }
};

class CQuilletMouseDevice : public CQuilletFamilyDevice {
 public:
  CQuilletMouseDevice();
};

class CQuilletMousePadDevice : public CQuilletFamilyDevice {
 public:
  CQuilletMousePadDevice();

 protected:
  const char* NotifyThreadExitText() const override { return "MS设备同步线程设定退出"; }
};

class CQuilletHS6533Device : public CQuilletFamilyDevice {
 public:
  CQuilletHS6533Device();

 protected:
  const char* NotifyThreadExitText() const override { return "MS设备同步线程设定退出"; }
};

}  // namespace tr527
