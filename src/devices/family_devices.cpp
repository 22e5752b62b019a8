/*
 * Implements the device models the families share. A family device owns its profile document and
 * notification links. A ring device adds ring LED effects. A keyboard adds streamed frames,
 * per-key colours and music feeds. Loading a profile resolves its paths, loads the document, then
 * runs ApplyProfile, which shows the light setting and reloads the light list, the configuration
 * and the custom effect steps. LED state is guarded by ledLock_ against the light thread. Device
 * I/O is queued with PostIo, and its results return through PostToUi. In keyboard mode 20, leds_,
 * the document's custom colours and the device's key colours are kept in step.
 */
#include "devices/family_devices.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "lighting/effect_engine.h"
#include "lighting/frame_builder.h"
#include "lighting/keyboard_effects.h"
#include "lighting/keyboard_key_colours.h"
#include "lighting/keyboard_music_styles.h"
#include "profiles/hs6533_profiledata.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/profile_paths.h"

namespace tr527 {

// Receiver kinds use the wireless link and notify thread 1; other kinds use the wired link and
// thread 0.
bool CQuilletFamilyDevice::ConnectNotifyLink(const std::string& path, int kind) {
  const bool wireless = IsReceiverKind(kind);
  const int slot = wireless ? 1 : 0;
  link::HidDeviceLink& l = wireless ? notifyChannel_.WirelessLink() : notifyChannel_.WiredLink();
  // The old reader is stopped before the link is reopened; if the open fails, it stays stopped and
  // false is returned.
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
  // The channel counts as open while either of its links is.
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
  // Only a successful read is posted, with the info copied into the task for the UI thread.
  PostToUi([this, info] { SetDeviceInfo(info); });
}

void CQuilletFamilyDevice::CompleteStart() {
  ReloadProfile();
  RefreshPages();
  // The light thread starts last, on settings the profile and pages already hold.
  StartLightThread();
}

void CQuilletFamilyDevice::ResolveProfilePaths() {
  // The factory path is always set; user paths are set only once a profile is chosen.
  document_->SetDefaultProfilePath(GetFactoryProfilePath(deviceFolder_));
  if (!profileId_.empty())
    tr527::ResolveProfilePaths(*document_, deviceFolder_, profileId_, configurationName_);
}

int CQuilletFamilyDevice::ReloadProfile() {
  ResolveProfilePaths();
  // Without a profile id, the factory file is loaded.
  document_->LoadDeviceData(profileId_.empty() ? document_->GetDefaultProfilePath()
                                               : document_->GetProfilePath());
  ApplyProfile();
  if (profileReloadListener_) profileReloadListener_();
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

void CQuilletFamilyDevice::SetAudioLightSetting(const AudioLightSetting& setting) {
  CQuilletUSBDevice::SetAudioLightSetting(setting);
  document_->SetAudioLightInfo(setting);
}

void CQuilletFamilyDevice::ShowLightSetting(const LightSetting& setting) {
  // Compared before the base setter replaces the stored setting; only a changed SelectItem resets
  // the mode state, and it does so under ledLock_.
  const bool newMode = GetLightSetting().SelectItem != setting.SelectItem;
  CQuilletUSBDevice::SetLightSetting(setting);
  if (newMode) {
    std::lock_guard lock(ledLock_);
    OnModeChanged();
  }
  OnLightSettingShown(setting);
}

void CQuilletFamilyDevice::ResetToFactoryProfile() {
  ResolveProfilePaths();
  document_->LoadDeviceData(document_->GetDefaultProfilePath());
  ApplyProfile();
  // With a chosen profile, the factory data then overwrites the user file.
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
  // Ignites at most kRingSize LEDs, even when ledCount_ is larger.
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
      // Any effect other than the three ring ones does nothing here.
      return;
  }
}

CQuilletKeyboardDevice::CQuilletKeyboardDevice()
    : CQuilletFamilyDevice(std::make_unique<CKeyboardProfiledata>()) {
  kind_ = kKindKeyboard;
  // Every key slot starts at 255, the value that SetKeySlots also leaves past the copied part.
  keySlots_.fill(255);
}

CQuilletKeyboardDevice::~CQuilletKeyboardDevice() {
  // A key-colour pause on the I/O worker ends at once, so the join below is prompt.
  ioPauseStop_.request_stop();
  StopWorkers();
}
bool CQuilletKeyboardDevice::NeedsStreamedFrames() const {
  const uint8_t mode = GetLightSetting().SelectItem;
  // Modes 29 and 30 are the ones whose frames are uploaded to the device.
  return mode == 29 || mode == 30;
}

void CQuilletKeyboardDevice::StreamFrame() {
  // With streaming off, neither previews nor uploads happen.
  if (!streamingEnabled_) return;
  PaintPreviews(true);
  // Previews are painted on every frame; an upload is requested only in a streamed mode on an open
  // channel.
  if (NeedsStreamedFrames() && commandChannel_.IsOpen()) RequestFrameUpload();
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
    // Built under ledLock_, so the light thread cannot change leds_ halfway through.
    length = BuildKeyboardFrame(leds_, framePositions_, FrameLedCount(), frame);
  }
  // An empty frame counts as success without any I/O.
  if (length == 0) return true;
  return commandChannel_.LightFrame(frame.data(), length) == link::kCommandOk;
}

// ---- Keyboard effects and per-key colours ---------------------------------------------------

void CQuilletKeyboardDevice::RunKeyboardEffect(int mode) {
  // The light thread's own copy of the setting: the UI thread may replace it meanwhile.
  const LightSetting setting = GetLightSetting();
  RunKeyboardMode(mode, {setting, effects_, keyboardEffects_, LedSpan()}, Now());
}

void CQuilletKeyboardDevice::OnModeChanged() {
  // All effect state is cleared before the new mode prepares its own.
  tr527::ResetKeyboardEffects(effects_, keyboardEffects_);
  tr527::PrepareKeyboardMode(GetLightSetting().SelectItem, effects_, keyboardEffects_);
}

void CQuilletKeyboardDevice::SetKeySlots(std::span<const uint8_t> slots) {
  std::lock_guard lock(ledLock_);
  keySlots_.fill(255);
  // A table longer than keySlots_ is cut; a shorter one leaves the rest at 255.
  std::copy_n(slots.begin(), std::min(slots.size(), keySlots_.size()), keySlots_.begin());
}

void CQuilletKeyboardDevice::KeyEvent(int slot, int kind) {
  // Only event kinds 1 and 2 reach the effects, and a slot with no mapped LED is dropped below.
  if (kind != 1 && kind != 2) return;
  std::lock_guard lock(ledLock_);
  const int led = PageKeyOfSlot(keySlots_, slot);
  if (led < 0) return;
  tr527::KeyEventByMode(GetLightSetting(), effects_, keyboardEffects_, led, kind);
}

void CQuilletKeyboardDevice::KeyEventByMode(int led, int kind) {
  std::lock_guard lock(ledLock_);
  tr527::KeyEventByMode(GetLightSetting(), effects_, keyboardEffects_, led, kind);
}

void CQuilletKeyboardDevice::PrepareKeyboardEffects(uint8_t previousMode, bool fromDevice) {
  const uint8_t mode = GetLightSetting().SelectItem;
  // Mode 20 is prepared again even when unchanged, before its colours are read from the device or
  // the document.
  if (mode != previousMode || mode == 20) {
    std::lock_guard lock(ledLock_);
    OnModeChanged();
  }
  if (mode == 20) {
    // With fromDevice, the device's stored key colours are read; otherwise the document's group is
    // loaded.
    if (fromDevice) {
      ReadKeyColours();
    } else {
      LoadCustomColours();
    }
  }
}

int CQuilletKeyboardDevice::ApplyProfile() {
  const uint8_t previous = GetLightSetting().SelectItem;
  CQuilletFamilyDevice::ApplyProfile();  // a new mode is prepared on the way
  const uint8_t mode = GetLightSetting().SelectItem;
  // The base ApplyProfile prepares only a changed mode, so an unchanged mode 20 is reset here.
  if (mode == previous && mode == 20) {
    std::lock_guard lock(ledLock_);
    OnModeChanged();
  }
  if (mode == 20) LoadCustomColours();
  std::lock_guard lock(ledLock_);
  // Mode 24 restarts with zeroed colour positions; every mode restarts at phase 0 with the
  // profile's audio light setting.
  if (mode == 24) effects_.colour_positions.fill(0);
  effects_.phase = 0;
  keyboardEffects_.music.audio = audioLight_;
  return 1;
}

void CQuilletKeyboardDevice::FeedSpectrum(const int* values, int count) {
  const uint8_t mode = GetLightSetting().SelectItem;
  std::lock_guard lock(ledLock_);
  FeedMusicSpectrum(keyboardEffects_, mode, values, count, ProcessBeatAccumulator());
}

void CQuilletKeyboardDevice::FeedBandLevels(const int* values, int count) {
  std::lock_guard lock(ledLock_);
  FeedMusicBandLevels(keyboardEffects_, values, count);
}

void CQuilletKeyboardDevice::SetLightSetting(const LightSetting& setting) {
  const uint8_t previous = GetLightSetting().SelectItem;
  CQuilletFamilyDevice::SetLightSetting(setting);
  // Colours load only when switching into mode 20 from another mode.
  if (setting.SelectItem == 20 && previous != 20) LoadCustomColours();
}

KeyboardEffectState CQuilletKeyboardDevice::KeyboardEffects() const {
  std::lock_guard lock(ledLock_);
  return keyboardEffects_;
}

CKeyboardProfiledata& CQuilletKeyboardDevice::KeyboardDocument() {
  // The cast relies on document_ holding a CKeyboardProfiledata, which is what the constructor
  // passes.
  return static_cast<CKeyboardProfiledata&>(*document_);
}

void CQuilletKeyboardDevice::SendKeyColours(const KeyColourTable& table, uint8_t group,
                                            bool pauseOnFailure) {
  // The byte count comes from the frame LED count at the time of the call, not when the task runs.
  const size_t count = KeyColourByteCount(static_cast<uint8_t>(FrameLedCount()));
  // The table is copied into the task, so later changes to leds_ do not reach this write.
  PostIo([this, table, group, count, pauseOnFailure] {
    const int result =
        commandChannel_.WriteKeyColours(table.data(), count, group, kKeyColourBlockSize);
    // After a failed write, the worker pauses for up to 200 ms when asked to; the destructor's
    // stop request ends the pause at once.
    if (result != link::kCommandOk && pauseOnFailure)
      ioPause_.WaitFor(ioPauseStop_.get_token(), std::chrono::milliseconds(200));
  });
}

void CQuilletKeyboardDevice::WriteKeyColours() {
  const LightSetting setting = GetLightSetting();
  // Key colours are written only in mode 20.
  if (setting.SelectItem != 20) return;
  KeyColourTable table;
  {
    std::lock_guard lock(ledLock_);
    table = BuildKeyColourTable(leds_, framePositions_, false);
  }
  SendKeyColours(table, setting.CustomGroup, true);
}

void CQuilletKeyboardDevice::WriteScaledKeyColours() {
  const LightSetting setting = GetLightSetting();
  // Takes the document's colours for the current group over ledCount_ LEDs and builds the table
  // with the scaled flag set, unlike WriteKeyColours.
  const auto colours = KeyboardDocument().GetCustomLightColors(setting.CustomGroup, ledCount_);
  KeyColourTable table;
  {
    std::lock_guard lock(ledLock_);
    FromCustomColours(colours, LedSpan());
    table = BuildKeyColourTable(leds_, framePositions_, true);
  }
  SendKeyColours(table, setting.CustomGroup, true);
}

void CQuilletKeyboardDevice::ReadKeyColours() {
  const uint8_t group = GetLightSetting().CustomGroup;
  const size_t count = KeyColourByteCount(static_cast<uint8_t>(FrameLedCount()));
  // The read runs on the I/O worker, and the colours are applied on the UI thread.
  PostIo([this, group, count] {
    KeyColourTable table{};
    // A failed read leaves the buffer, the document and the device as they were.
    if (commandChannel_.ReadKeyColours(table.data(), count, group, kKeyColourBlockSize) !=
        link::kCommandOk)
      return;
    PostToUi([this, table, group] {
      std::vector<CustomLightColour> colours;
      {
        std::lock_guard lock(ledLock_);
        // The device's table becomes leds_ and then the document's group; leds_ is then reloaded
        // from what the document stores and written back, so the LEDs, the document and the device
        // agree.
        ApplyKeyColourTable(table, framePositions_, LedSpan());
        colours = ToCustomColours(leds_);
      }
      CKeyboardProfiledata& document = KeyboardDocument();
      document.SetCustomLightColors(colours, group);
      const auto stored = document.GetCustomLightColors(group, ledCount_);
      {
        std::lock_guard lock(ledLock_);
        FromCustomColours(stored, LedSpan());
      }
      WriteKeyColours();
    });
  });
}

void CQuilletKeyboardDevice::LoadCustomColours() {
  // A reload that the lighting page shows.
  const int group = KeyboardDocument().GetCustomGroupIndex();
  // The document's current group is shown on the lighting page and remembered for later edits.
  if (lightView_) lightView_->SelectGroup(group);
  lightingPageGroup_ = group;
  ReloadCustomColours();
}

void CQuilletKeyboardDevice::ReloadCustomColours() {
  CKeyboardProfiledata& document = KeyboardDocument();
  const auto colours = document.GetCustomLightColors(document.GetCustomGroupIndex(), ledCount_);
  {
    std::lock_guard lock(ledLock_);
    FromCustomColours(colours, LedSpan());
  }
  WriteKeyColours();
}

void CQuilletKeyboardDevice::SetCustomGroup(int group) {
  // Groups outside 0 to kMaxCustomGroups-1 are ignored.
  if (group < 0 || group >= CKeyboardProfiledata::kMaxCustomGroups) return;
  if (lightView_) lightView_->SelectGroup(group);
  lightingPageGroup_ = group;
  KeyboardDocument().SetCustomGroupIndex(group);
  LightSetting setting = GetLightSetting();
  setting.CustomGroup = static_cast<uint8_t>(group);
  // Calls the CQuilletUSBDevice setter directly, bypassing the family and keyboard SetLightSetting
  // with their document write and mode handling.
  CQuilletUSBDevice::SetLightSetting(setting);
  SaveProfile();
}

void CQuilletKeyboardDevice::FillCustomColours(bool on) {
  const LightSetting setting = GetLightSetting();
  // Off fills with a zero Rgb, and each LED keeps its brightness.
  const Rgb colour = on ? UserColour(setting) : Rgb{};
  std::vector<CustomLightColour> colours;
  {
    std::lock_guard lock(ledLock_);
    for (LedColour& led : leds_)
      led = LedColour{colour.red, colour.green, colour.blue, led.brightness};
    colours = ToCustomColours(leds_);
  }
  WriteKeyColours();
  // The document is written only while a lighting-page group is set, that is, not -1.
  if (lightingPageGroup_ != -1) {
    KeyboardDocument().SetCustomLightColors(colours, lightingPageGroup_);
    SaveProfile();
  }
}

void CQuilletKeyboardDevice::PaintKeyColour(int led) {
  const LightSetting setting = GetLightSetting();
  // Only mode 20 takes paint, and only for an LED index from 0 to ledCount_-1.
  if (setting.SelectItem != 20 || led < 0 || led >= ledCount_) return;
  std::vector<CustomLightColour> colours;
  KeyColourTable table;
  {
    std::lock_guard lock(ledLock_);
    // A second bound, against leds_ itself, checked under the lock.
    if (static_cast<size_t>(led) >= leds_.size()) return;
    LedColour& l = leds_[static_cast<size_t>(led)];
    l = LedColour{setting.Red, setting.Green, setting.Blue, l.brightness};
    colours = ToCustomColours(leds_);
    table = BuildKeyColourTable(leds_, framePositions_, false);
  }
  // Without a lighting-page group, the LED changes locally but nothing is saved or sent.
  if (lightingPageGroup_ == -1) return;
  KeyboardDocument().SetCustomLightColors(colours, lightingPageGroup_);
  SaveProfile();
  // No pause on failure here, so a failed write while painting does not hold the worker back.
  SendKeyColours(table, setting.CustomGroup, false);
}

// ---- end of keyboard effects ----------------------------------------------------------------

}  // namespace tr527
