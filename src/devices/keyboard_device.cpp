// The keyboard device's own part: its tables and settings block on the device, the start,
// the sync after a device event, the options and the notification events. The effects and
// per-key colours live in family_devices.cpp and src/lighting/keyboard_*.

#include <algorithm>

#include "base/debug_channel.h"
#include "devices/family_devices.h"

namespace tr527 {

namespace {
// Modes the dispatch knows; a device code that names none leaves the mode as it was.
constexpr uint8_t kHighestMode = 30;
}  // namespace

// One flag is shared by every keyboard object. The 0x402 notification sets it, and the next sync
// on the UI thread consumes it.
std::atomic<bool>& CQuilletKeyboardDevice::ProfileChangeFlag() {
  static std::atomic<bool> flag{false};
  return flag;
}

// Reads the channel, since ReadDeviceTables runs on the I/O worker, and hands the results to the
// UI thread, which alone changes the maps, the light frame and startSettings_.
void CQuilletKeyboardDevice::ReadDeviceState() {
  KeyboardTables tables = ReadDeviceTables(commandChannel_);
  commandChannel_.SetSyncLightingMember(false);
  auto settings = ReadSettingsFromDevice();
  // The keyboard takes frames only after CMD_LIGHT_CONTROL_ON, and the flag may have been
  // set before it arrived.
  if (streamingEnabled_) commandChannel_.LightControlOn();  // result ignored
  // The tables are moved into the closure. The settings are copied even when empty, so
  // CompleteStart sees nullopt after a failed read.
  PostToUi([this, tables = std::move(tables), settings] {
    ApplyDeviceTables(tables);
    startSettings_ = settings;
  });
}

void CQuilletKeyboardDevice::ApplyDeviceTables(const KeyboardTables& tables) {
  if (tables.infoRead) SetDeviceInfo(tables.info);
  // A refused table size or a failed read leaves the maps as they were.
  if (!tables.tablesRead) return;
  keyMaps_ = BuildKeyMaps(tables);
  deviceKeyTable_ = tables.keyTable;
  // keyMap_ is rebuilt from scratch. It holds only the page keys that found a device slot, each
  // mapped to its slot.
  keyMap_.clear();
  for (size_t j = 0; j < keyMaps_.keySlots.size(); ++j) {
    if (keyMaps_.keySlots[j] != kNoKeySlot) keyMap_[static_cast<uint8_t>(j)] = keyMaps_.keySlots[j];
  }
  SetFramePositions(keyMaps_.framePositions);
  SetKeySlots(keyMaps_.keySlots);
}

// The libraries must load first, because decoding the block translates its mode byte through their
// default light values. The profile is loaded next, so the device's block is laid over it. The
// read block is applied once and then dropped.
void CQuilletKeyboardDevice::CompleteStart() {
  // The mode codes of the default lights translate the block's mode byte.
  LoadLibraries();
  ReloadProfile();
  if (startSettings_) ApplyDeviceSettings(startSettings_->first, startSettings_->second);
  startSettings_.reset();
  RefreshPages();
  StartLightThread();
}

// Reads the active slot byte at address 0, then that slot's 34-byte block. It returns nullopt when
// the channel is closed, when either read fails, or when the slot is above 15.
std::optional<std::pair<uint8_t, SettingsBlock>> CQuilletKeyboardDevice::ReadSettingsFromDevice() {
  if (!commandChannel_.IsOpen()) return std::nullopt;
  uint8_t slot = 0;
  if (commandChannel_.ReadSettings(&slot, 1, 0) != link::kCommandOk) return std::nullopt;
  if (slot > kMaxKeyboardSlot) {
    DebugPrintf("keyboard: active slot %u out of range", slot);
    return std::nullopt;
  }
  SettingsBlock block{};
  if (commandChannel_.ReadSettings(block.data(), block.size(), SettingsBlockAddress(slot)) !=
      link::kCommandOk)
    return std::nullopt;
  return std::make_pair(slot, block);
}

// Decodes the block into the cache and the light record, copies the record into the light setting,
// takes the keyboard flags from the cache, and stores everything in the document and the saved
// profile. It always returns 1.
int CQuilletKeyboardDevice::ApplyDeviceSettings(uint8_t slot, const SettingsBlock& raw) {
  previousLightRecord_ = lightRecord_;
  const DecodedSettingsBlock decoded =
      DecodeSettingsBlock(raw, slot, libraries_.defaultLightValues);
  blockCache_ = decoded.cache;
  lightRecord_ = decoded.record;
  LightSetting s = GetLightSetting();
  const uint8_t previousMode = s.SelectItem;
  // 254: the device shows the host's frames, so the host's mode stays.
  if (lightRecord_.mode == kHostFramesModeCode || lightRecord_.mode > kHighestMode) {
    lightRecord_.mode = s.SelectItem;
  } else {
    s.SelectItem = lightRecord_.mode;
  }
  s.Light = lightRecord_.brightness;
  s.Speed = lightRecord_.speed;
  s.Fx = lightRecord_.direction;
  s.MultiColor = lightRecord_.multicolour;
  s.Red = lightRecord_.red;
  s.Green = lightRecord_.green;
  s.Blue = lightRecord_.blue;
  s.ZZCCLedMode = lightRecord_.zzccLedMode;
  s.CustomGroup = lightRecord_.customGroup;
  CQuilletUSBDevice::SetLightSetting(s);
  PrepareKeyboardEffects(previousMode, true);
  // These are the cache bytes EncodeSettingsBlock writes: byte 19 holds WFlag, byte 20 Key6Flag
  // and byte 21 WinFlag.
  keyboardSettings_.Key6Flag = blockCache_[20];
  keyboardSettings_.WinFlag = blockCache_[21];
  keyboardSettings_.WFlag = blockCache_[19];
  KeyboardDocument().SetKeyboardSystemSettings(keyboardSettings_);
  document_->SetLightInfo(s);
  SaveProfile();
  return 1;
}

void CQuilletKeyboardDevice::OnDeviceSync() {
  commandChannel_.SetSyncLightingMember(false);
  auto settings = ReadSettingsFromDevice();
  PostToUi([this, settings] {
    // The exchange clears the flag in the same step, so one 0x402 reloads the profile once, before
    // the device's block is laid over it.
    if (ProfileChangeFlag().exchange(false)) ReloadProfile();
    // A failed read changes nothing.
    if (settings) ApplyDeviceSettings(settings->first, settings->second);
    RefreshPages();
  });
}

int CQuilletKeyboardDevice::ReloadProfile() {
  // The base reload comes first, then the options are taken from the reloaded document, so
  // keyboardSettings_ follows the new profile.
  CQuilletFamilyDevice::ReloadProfile();
  keyboardSettings_ = KeyboardDocument().GetKeyboardSystemSettings();
  return 1;
}

void CQuilletKeyboardDevice::ResetToFactoryProfile() {
  // The default profile replaces the document, is applied and saved as the current profile.
  // Nothing is written to the device here.
  ResolveProfilePaths();
  document_->LoadDeviceData(document_->GetDefaultProfilePath());
  ApplyProfile();
  keyboardSettings_ = KeyboardDocument().GetKeyboardSystemSettings();
  SaveProfile();
  RefreshPages();
}

void CQuilletKeyboardDevice::RefreshPages() {
  LoadLibraries();
  RefreshLightPage();
  if (lightView_) lightView_->SelectGroup(KeyboardDocument().GetCustomGroupIndex());
  if (optionsView_) ShowKeyboardOptions(*optionsView_, keyboardSettings_);
}

namespace {
constexpr size_t kFunctionKeyButton = 110;  // the Fn key's picture
}

void CQuilletKeyboardDevice::ShowFunctionPage(int page) {
  CQuilletFamilyDevice::ShowFunctionPage(page);
  // Only pages 1 and 2 affect the Fn key picture: page 1 enables it and page 2 disables it. A
  // missing view or too short a button list leaves it unchanged.
  if (!view_ || (page != 1 && page != 2) || keyButtons_.size() <= kFunctionKeyButton) return;
  const int child = keyButtons_[kFunctionKeyButton];
  if (child >= 0) view_->SetPanelChildEnabled(child, page == 1);
}

void CQuilletKeyboardDevice::SetAudioLightSetting(const AudioLightSetting& setting) {
  CQuilletFamilyDevice::SetAudioLightSetting(setting);
  {
    // The light thread reads keyboardEffects_ under ledLock_, so the music setting is replaced
    // under the same lock.
    std::lock_guard lock(ledLock_);  // the light thread's copy
    keyboardEffects_.music.audio = setting;
  }
  document_->SetAudioLightInfo(setting);
}

// Builds the block on the UI thread from the cache and the document, then sends it on the I/O
// worker. It returns 1 once the send is queued, or 0 for a closed channel or a slot outside 0–15.
// The outcome lands in lastWrite_, and a failure also reaches the listener on the UI thread.
// `value` becomes block byte 0.
int CQuilletKeyboardDevice::WriteSettingsBlock(int slot, int value) {
  if (!commandChannel_.IsOpen() || slot < 0 || slot > kMaxKeyboardSlot) return 0;
  CKeyboardProfiledata& document = KeyboardDocument();
  const SettingsBlock block =
      EncodeSettingsBlock(blockCache_, value, document.GetLightInfo(),
                          document.GetKeyboardSystemSettings(), libraries_.defaultLightValues);
  PostIo([this, block, slot] {
    const int result = SendSettingsBlock(block, slot);
    lastWrite_ = result == link::kCommandOk ? 1 : 0;
    if (result == link::kCommandOk) return;
    PostToUi([this, result] {
      DebugPrintf("keyboard: settings block not written (%d)", result);
      if (settingsWriteListener_) settingsWriteListener_(result);
    });
  });
  return 1;
}

// ConfigEnd is sent even after a failed write. The first result of the three that is not OK is
// returned.
int CQuilletKeyboardDevice::SendSettingsBlock(const SettingsBlock& block, int slot) {
  if (slot < 0 || slot > kMaxKeyboardSlot || !commandChannel_.IsOpen()) return 0;
  const int begin = commandChannel_.ConfigBegin();
  const int write =
      commandChannel_.WriteSettings(block.data(), block.size(), SettingsBlockAddress(slot));
  const int end = commandChannel_.ConfigEnd();
  for (int r : {begin, write, end}) {
    if (r != link::kCommandOk) return r;
  }
  return link::kCommandOk;
}

void CQuilletKeyboardDevice::SetKeyboardSettings(const KeyboardSystemSettings& settings) {
  keyboardSettings_ = settings;
  KeyboardDocument().SetKeyboardSystemSettings(settings);
}

bool CQuilletKeyboardDevice::ChangeOption(const std::string& control, int value) {
  // Works on a copy, so a control that is not a keyboard option changes nothing and sends nothing.
  KeyboardSystemSettings s = keyboardSettings_;
  if (!ChangeKeyboardOption(s, control, value)) return false;
  SetKeyboardSettings(s);
  SaveProfile();
  WriteSettingsBlock(0, 0);
  return true;
}

void CQuilletKeyboardDevice::OnLinkNotification(int slot, uint16_t code) {
  // The high byte picks the kind of notification. Key events (0x05xx, 0x06xx) count only from the
  // reader in slot 0. 0x402 sets the reload flag and arms timer 1002 with 50. Unmatched codes go
  // to OnNotification.
  const bool wiredReader = slot == 0;
  const int high = code >> 8;
  if (code == 0x402) {
    ProfileChangeFlag().store(true);
    PostToUi([this] {
      if (entry_) entry_->ArmTimer(1002, 50);
    });
  } else if (high == 0x05 && wiredReader) {
    // The low byte is the key. For example, 0x0512 gives KeyEvent(0x12, 1), and 0x0612 gives
    // KeyEvent(0x12, 2).
    KeyEvent(code - 0x500, 1);
  } else if (high == 0x06 && wiredReader) {
    KeyEvent(code - 0x600, 2);
  } else if (high == 0x10 || high == 0x11) {
    if (!commandChannel_.IsOpen()) return;
    // For example, code 0x1123 makes slot 3 active and, only because its high byte is 0x11, stores
    // 2 in cache byte 17.
    const auto active = static_cast<uint8_t>(code & 0xF);
    const auto second = static_cast<uint8_t>((code >> 4) & 0xF);
    // The record, the cache and the pages belong to the UI thread.
    PostToUi([this, active, second, high] {
      lightRecord_.slot = active;
      if (high == 0x11) blockCache_[17] = second;
      RefreshPages();
    });
  } else {
    OnNotification(code);
  }
}

}  // namespace tr527
