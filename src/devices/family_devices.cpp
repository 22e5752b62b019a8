#include "devices/family_devices.h"

#include <algorithm>
#include <mutex>

#include "lighting/effect_engine.h"
#include "profiles/hs6533_profiledata.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/mouse_profiledata.h"
#include "profiles/profile_paths.h"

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

CQuilletFamilyDevice::CQuilletFamilyDevice(std::unique_ptr<CBasicProfiledata> document)
    : document_(std::move(document)) {}

void CQuilletFamilyDevice::ReadDeviceState() {
  std::array<uint8_t, link::kDeviceInfoSize> info{};
  if (commandChannel_.ReadDeviceInfo(info.data()) != link::kCommandOk) return;
  PostToUi([this, info] { deviceInfo_ = info; });
}

void CQuilletFamilyDevice::CompleteStart() {
  ReloadProfile();
  RefreshPages();
  StartLightThread();
}

void CQuilletFamilyDevice::ResolveProfilePaths() {
  document_->SetDefaultProfilePath(GetFactoryProfilePath(deviceFolder_));
  if (!profileId_.empty())
    tr527::ResolveProfilePaths(*document_, deviceFolder_, profileId_, configurationName_);
}

int CQuilletFamilyDevice::ReloadProfile() {
  ResolveProfilePaths();
  document_->LoadDeviceData(profileId_.empty() ? document_->GetDefaultProfilePath()
                                               : document_->GetProfilePath());
  ApplyProfile();
  return 1;
}

int CQuilletFamilyDevice::ApplyProfile() {
  ShowLightSetting(document_->GetLightInfo());
  audioLight_ = document_->GetAudioLightInfo();
  SetLightList(document_->GetLightList());
  // The configuration names the effect file of each custom mode.
  document_->LoadConfig(document_->GetConfigPath());
  SetEffectSteps(document_->GetCustomLightEffects());
  return 1;
}

void CQuilletFamilyDevice::SetLightSetting(const LightSetting& setting) {
  document_->SetLightInfo(setting);
  ShowLightSetting(setting);
}

void CQuilletFamilyDevice::ShowLightSetting(const LightSetting& setting) {
  const bool newMode = GetLightSetting().SelectItem != setting.SelectItem;
  CQuilletUSBDevice::SetLightSetting(setting);
  if (newMode) {
    std::lock_guard lock(ledLock_);
    OnModeChanged();
  }
}

void CQuilletFamilyDevice::ResetToFactoryProfile() {
  ResolveProfilePaths();
  document_->LoadDeviceData(document_->GetDefaultProfilePath());
  ApplyProfile();
  SaveProfile();
  RefreshPages();
}

void CQuilletFamilyDevice::SaveProfile() {
  // Without a chosen profile there is no user file to write (the factory file is read-only).
  if (!profileId_.empty()) document_->Save();
}

CQuilletRingDevice::CQuilletRingDevice(std::unique_ptr<CBasicProfiledata> document, RingFamily ring)
    : CQuilletFamilyDevice(std::move(document)), ring_(ring) {}

void CQuilletRingDevice::IgniteRingLeds() {
  tr527::IgniteRingLeds(effects_, std::min<int>(ledCount_, static_cast<int>(kRingSize)));
}

int CQuilletRingDevice::DispatchEffect(uint32_t nowMs) {
  const LightSetting setting = GetLightSetting();
  const int row = RowValue(kBaseSpeedRow, setting.Speed);
  switch (setting.SelectItem) {
    case 0:
      return RunWhenDue(row, [&] { RingWave(ring_, setting, effects_, LedSpan()); });
    case 6:
      return RunWhenDue(row, [&] { RingChase(setting, effects_, LedSpan()); });
    case 7:
      return RunWhenDue(row, [&] { RingMirroredRun(setting, effects_, LedSpan()); });
    default:
      return CQuilletFamilyDevice::DispatchEffect(nowMs);
  }
}

CQuilletKeyboardDevice::CQuilletKeyboardDevice()
    : CQuilletFamilyDevice(std::make_unique<CKeyboardProfiledata>()) {
  kind_ = kKindKeyboard;
}
bool CQuilletKeyboardDevice::NeedsStreamedFrames() const {
  const uint8_t mode = GetLightSetting().SelectItem;
  return mode == 29 || mode == 30;
}

CQuilletMouseDevice::CQuilletMouseDevice()
    : CQuilletFamilyDevice(std::make_unique<CMouseProfiledata>()) {
  kind_ = kKindMouse;
}
CQuilletMousePadDevice::CQuilletMousePadDevice()
    : CQuilletRingDevice(std::make_unique<CBasicProfiledata>(), kMousepadRing) {
  kind_ = kKindMousePad;
}
CQuilletHS6533Device::CQuilletHS6533Device()
    : CQuilletRingDevice(std::make_unique<CHs6533Profiledata>(), kHeadsetRing) {
  kind_ = kKindHeadset;
}

}  // namespace tr527
