#include "devices/family_devices.h"

#include <algorithm>
#include <mutex>

#include "lighting/effect_engine.h"
#include "lighting/frame_builder.h"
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
  PostToUi([this, info] { SetDeviceInfo(info); });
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

void CQuilletRingDevice::RunOwnEffect(LightEffect effect, const LightSetting& setting) {
  switch (effect) {
    case LightEffect::kOwnFirst:
      return RingWave(ring_, setting, effects_, LedSpan());
    case LightEffect::kOwnSecond:
      return RingMirroredRun(setting, effects_, LedSpan());
    case LightEffect::kOwnThird:
      return RingChase(setting, effects_, LedSpan());
    default:
      return;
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

void CQuilletKeyboardDevice::StreamFrame() {
  if (!streamingEnabled_) return;
  PaintPreviews(true);
  if (NeedsStreamedFrames() && commandChannel_.IsOpen()) RequestFrameUpload();
}

void CQuilletKeyboardDevice::ReadDeviceState() {
  CQuilletFamilyDevice::ReadDeviceState();
  if (streamingEnabled_) commandChannel_.LightControlOn();  // result ignored
}

void CQuilletKeyboardDevice::RunOwnEffect(LightEffect effect, const LightSetting& setting) {
  if (effect == LightEffect::kKeyboardMode) RunKeyboardEffect(setting.SelectItem);
}

bool CQuilletKeyboardDevice::UploadFrame() {
  // The mode or the flag may have changed since the frame was asked for.
  if (!streamingEnabled_ || !NeedsStreamedFrames()) return true;
  KeyboardFrame frame;
  size_t length;
  {
    std::lock_guard lock(ledLock_);
    length = BuildKeyboardFrame(leds_, framePositions_, FrameLedCount(), frame);
  }
  if (length == 0) return true;
  return commandChannel_.LightFrame(frame.data(), length) == link::kCommandOk;
}

CQuilletMouseDevice::CQuilletMouseDevice()
    : CQuilletFamilyDevice(std::make_unique<CMouseProfiledata>()) {
  kind_ = kKindMouse;
}

void CQuilletMouseDevice::RunOwnEffect(LightEffect effect, const LightSetting& /*setting*/) {
  switch (effect) {
    case LightEffect::kOwnFirst:
      return MouseWave();
    case LightEffect::kOwnSecond:
      return MouseGroupRun();
    case LightEffect::kOwnThird:
      return MouseReactive();
    default:
      return;
  }
}
CQuilletMousePadDevice::CQuilletMousePadDevice()
    : CQuilletRingDevice(std::make_unique<CBasicProfiledata>(), kMousepadRing) {
  kind_ = kKindMousePad;
}
CQuilletHS6533Device::CQuilletHS6533Device()
    : CQuilletRingDevice(std::make_unique<CHs6533Profiledata>(), kHeadsetRing) {
  kind_ = kKindHeadset;
}

bool CQuilletHS6533Device::NeedsStreamedFrames() const {
  return streamingEnabled_ && commandChannel_.IsOpen();
}

void CQuilletHS6533Device::StreamFrame() {
  if (!streamingEnabled_) return;
  PaintPreviews(false);
  if (NeedsStreamedFrames()) RequestFrameUpload();
}

bool CQuilletHS6533Device::UploadFrame() {
  if (!NeedsStreamedFrames()) return true;
  HeadsetFrame reports;
  {
    std::lock_guard lock(ledLock_);
    BuildHeadsetFrame(leds_, reports);
  }
  link::HidDeviceLink& wired = commandChannel_.WiredLink();
  for (const HeadsetReport& report : reports) wired.SendOutputReport(report.data(), report.size());
  return true;
}

}  // namespace tr527
