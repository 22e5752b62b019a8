#pragma once
// The four device families. Each sets its kind and opens and closes its notification
// link; their own settings, effects and pages extend these classes.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "devices/key_upload.h"
#include "devices/keyboard_options.h"
#include "devices/keyboard_settings_block.h"
#include "devices/keyboard_tables.h"
#include "devices/quillet_usb_device.h"
#include "devices/stoppable_wait.h"
#include "lighting/keyboard_effect_state.h"
#include "lighting/keyboard_key_colours.h"
#include "lighting/ring_effects.h"
#include "macros/device_images.h"
#include "profiles/basic_profiledata.h"
#include "profiles/keyboard_profiledata.h"

namespace tr527 {

class CQuilletFamilyDevice : public CQuilletUSBDevice {
 public:
  ~CQuilletFamilyDevice() override { StopWorkers(); }
  // Opens the notification channel's wired link (wired kind) or wireless link (receiver
  // kind) for reading and starts its reader. False when the link cannot be opened.
  virtual bool ConnectNotifyLink(const std::string& path, int kind);
  virtual void DisconnectNotifyLink(int kind);
  bool NotifyLinkOpen(int kind);

  // The shapes every family shares; the families' own reads, writes and pages build on them.
  // Reads the information block (I/O worker); its copy reaches the UI thread before
  // CompleteStart loads the profile, refreshes the lists and starts the light.
  void ReadDeviceState() override;
  void CompleteStart() override;
  void ResolveProfilePaths() override;
  // Loads the active profile (the factory profile while no profile is chosen) and applies it,
  // then tells the reload listener (the profile bar shows the profile in use).
  int ReloadProfile() override;
  void SetProfileReloadListener(std::function<void()> listener) {
    profileReloadListener_ = std::move(listener);
  }
  // Lighting of the document into the device state (the configuration file and the custom
  // effect it names included); resets the effect state on a new mode.
  int ApplyProfile() override;
  void ResetToFactoryProfile() override;
  void RefreshPages() override {
    LoadLibraries();
    RefreshLightPage();
  }
  void SaveProfile() override;
  std::string GetProfileName() const override { return document_->GetProfilePath(); }
  // The user's choice: into the document (saved with it) and into the device state.
  void SetLightSetting(const LightSetting& setting) override;
  // Into the device state only, for lighting that is not the user's (game events).
  void ShowLightSetting(const LightSetting& setting);
  // The device's copy, then the document's (saved with it).
  void SetAudioLightSetting(const AudioLightSetting& setting) override;
  // The document and the libraries belong to the UI thread.
  CBasicProfiledata& Document() { return *document_; }
  const std::array<uint8_t, link::kDeviceInfoSize>& DeviceInfo() const { return deviceInfo_; }
  // The last power block a poll read (UI thread): level, charge state, wireless mark …
  const std::optional<std::array<uint8_t, kPowerBlockSize>>& LastPowerBlock() const {
    return lastPowerBlock_;
  }

  // ---- Keys and macros (family_keys.cpp; keyboard and mouse) ---------------------------------
  // Key number and device key slot of every key that has a slot, ascending.
  macros::KeySlots KeySlotList() const;
  // The key table as the device reported it at the start, 3 bytes per slot.
  const std::vector<uint8_t>& DeviceKeyTable() const { return deviceKeyTable_; }
  // The device's macro folder (its user folder).
  std::string MacroFolder() const;
  std::vector<KeyRecord> KeyList() { return document_->GetKeyList(); }
  // Replaces key `index` of the document's key list and saves the profile; false for an
  // index outside the list.
  bool StoreKey(int index, const KeyRecord& key);
  // The upload sequence: the macros the keys use, then the key table, then the profile is
  // saved. The device I/O runs on the I/O worker; `done` hears the outcome on the UI thread.
  // False (and no call) while an upload runs or when the device has no keys.
  bool UploadKeys(std::function<void(const KeyUploadResult&)> done);
  bool UploadRunning() const { return uploadRunning_; }
  // Keys on macros the library no longer holds get their default back.
  void RepairMacroAssignments() override;
  // After macro `deleted` left the library: every profile file of the device and the loaded
  // document get their keys renumbered; true when the active profile's keys changed.
  bool RenumberMacroKeys(int deleted);

 protected:
  explicit CQuilletFamilyDevice(std::unique_ptr<CBasicProfiledata> document);
  std::vector<uint8_t> deviceKeyTable_;  // UI thread
  virtual void OnModeChanged() { ClearEffectState(); }
  // After the device state took a light setting (the user's or a game's).
  virtual void OnLightSettingShown(const LightSetting& /*setting*/) {}
  // Reads the power block (I/O worker) and shows it on the UI thread.
  void PollPowerBlock(bool askWireless);
  // 1 when the channel is open, wireless, and the device answers CMD_QUERY_WIRELESS.
  int WirelessDeviceAnswers();

  std::unique_ptr<CBasicProfiledata> document_;

 private:
  bool uploadRunning_ = false;
  std::optional<std::array<uint8_t, kPowerBlockSize>> lastPowerBlock_;  // UI thread
  std::function<void()> profileReloadListener_;                         // UI thread
};

// Mousepad and headset: their LEDs run the ring effects in modes 0, 6 and 7.
class CQuilletRingDevice : public CQuilletFamilyDevice {
 public:
  ~CQuilletRingDevice() override { StopWorkers(); }
  // Without the wireless question: they have no receiver.
  void PollPower() override;

 protected:
  CQuilletRingDevice(std::unique_ptr<CBasicProfiledata> document, RingFamily ring);
  // Wave, mirrored run and chase.
  void RunOwnEffect(LightEffect effect, const LightSetting& setting) override;
  void IgniteRingLeds() override;
  void OnModeChanged() override { StartRingEffect(effects_); }

 private:
  RingFamily ring_;
};

class CQuilletKeyboardDevice : public CQuilletFamilyDevice {
 public:
  CQuilletKeyboardDevice();
  ~CQuilletKeyboardDevice() override;
  // Modes 29 and 30 are drawn by the host: the keyboard shows the frames it is sent.
  bool NeedsStreamedFrames() const override;
  // Previews (dark unless on function page 1); in modes 29 and 30 a frame for the stream.
  void StreamFrame() override;
  // The light-control flag may have been set before this keyboard arrived: the keyboard
  // takes frames only after CMD_LIGHT_CONTROL_ON, so its start sends it while the flag is set.
  void ReadDeviceState() override;
  void PollPower() override;
  int IsWirelessOnline() override { return WirelessDeviceAnswers(); }

  // ---- Keyboard device: tables, settings block, options, notifications ---------------------
  // Profile, the settings read at the start, pages, light thread (UI thread).
  void CompleteStart() override;
  // On the I/O worker (timer 1002): the settings block again; document and pages follow on
  // the UI thread. After a 0x402 event the profile is reloaded first.
  void OnDeviceSync() override;
  int ReloadProfile() override;
  void ResetToFactoryProfile() override;
  void RefreshPages() override;
  // The base's tabs, then the function key's picture: usable on page 1, not on page 2.
  void ShowFunctionPage(int page) override;
  // The device's copy, then the document's (saved with it).
  void SetAudioLightSetting(const AudioLightSetting& setting) override;
  // Music input (UI thread): the samples of the music styles, the colour of mode 30.
  void FeedSpectrum(const int* values, int count) override;
  void FeedBandLevels(const int* values, int count) override;
  // Builds the block of the document's settings and writes it on the I/O worker. 0 when the
  // channel is closed; a write that fails later reaches the settings-write listener.
  int WriteSettingsBlock(int slot, int value) override;
  int LastWriteResult() const override { return lastWrite_.load(); }
  // CMD_CONFIG_BEGIN, CMD_WRITE_SETTINGS (34 bytes at slot × 33), CMD_CONFIG_END; the first
  // failing result, else 1 (I/O worker).
  int SendSettingsBlock(const SettingsBlock& block, int slot);
  // The active slot and its block from the device (I/O worker); nothing when a read fails
  // or the slot is out of range.
  std::optional<std::pair<uint8_t, SettingsBlock>> ReadSettingsFromDevice();
  // The rest of ReadDeviceSettings on the UI thread: decode, light setting, keyboard
  // settings, document saved. Returns 1.
  int ApplyDeviceSettings(uint8_t slot, const SettingsBlock& raw);
  // The tables read at the start: information block, key maps, frame positions.
  void ApplyDeviceTables(const KeyboardTables& tables);
  // An option control changed (UI thread): settings, profile saved, block written.
  bool ChangeOption(const std::string& control, int value);
  KeyboardSystemSettings GetKeyboardSettings() const { return keyboardSettings_; }
  void SetKeyboardSettings(const KeyboardSystemSettings& settings);
  void SetOptionsView(KeyboardOptionsView* view) { optionsView_ = view; }
  // Called on the UI thread with the result of a settings write that failed.
  void SetSettingsWriteListener(std::function<void(int)> listener) {
    settingsWriteListener_ = std::move(listener);
  }
  const KeyboardLightRecord& LightRecord() const { return lightRecord_; }
  const SettingsBlock& BlockCache() const { return blockCache_; }
  const KeyMaps& Maps() const { return keyMaps_; }
  // Set by a 0x402 event of either keyboard thread; one flag for the process.
  static std::atomic<bool>& ProfileChangeFlag();
  // ---- end of keyboard device --------------------------------------------------------------

  // ---- Keyboard effects and per-key colours -------------------------------------------------
  // The device key slot of each page key (255: none); BuildKeyMaps hands it over.
  void SetKeySlots(std::span<const uint8_t> slots);
  // A key event of the wired notification thread (kind 1 pressed, 2 released): the page key
  // on that slot reacts in the key-reactive modes. Safe on any thread.
  void KeyEvent(int slot, int kind);
  void KeyEventByMode(int led, int kind);
  // After the light setting changed mode (or is 20): reset and the mode's preparation; in
  // mode 20 the per-key colours come from the device (fromDevice) or the document.
  void PrepareKeyboardEffects(uint8_t previousMode, bool fromDevice);
  int ApplyProfile() override;
  void SetLightSetting(const LightSetting& setting) override;
  // The per-key colour table of the light setting's colour group. The writes and the read
  // run on the I/O worker; their results reach the document on the UI thread.
  void WriteKeyColours();
  void WriteScaledKeyColours();
  void ReadKeyColours();
  void LoadCustomColours();
  void ReloadCustomColours();
  void SetCustomGroup(int group);
  void FillCustomColours(bool on);
  void PaintKeyColour(int led);
  // The colour group the lighting page has selected (-1: none).
  void SetLightingPageGroup(int group) { lightingPageGroup_ = group; }
  // A copy, taken under the LED lock (tests).
  KeyboardEffectState KeyboardEffects() const;
  // ---- end of keyboard effects --------------------------------------------------------------

 protected:
  const char* LightThreadExitText() const override { return "KB灯光线程设定退出"; }
  LightFamily DispatchFamily() const override { return LightFamily::kKeyboard; }
  void RunOwnEffect(LightEffect effect, const LightSetting& setting) override;
  // The keyboard's effect of a mode (1-30 but 19), under the LED lock.
  virtual void RunKeyboardEffect(int mode);
  // The 512-byte frame by frame position, the first 3n bytes with CMD_LIGHT_FRAME.
  bool UploadFrame() override;

  // ---- Keyboard device ------------------------------------------------------------------------
  void OnLinkNotification(int slot, uint16_t code) override;

  // ---- Keyboard effects and per-key colours -------------------------------------------------
  // Reset and preparation of the new mode (LED lock held).
  void OnModeChanged() override;

 private:
  // Sends a per-key colour table on the I/O worker; pauses 200 ms after a failure if asked.
  void SendKeyColours(const KeyColourTable& table, uint8_t group, bool pauseOnFailure);
  CKeyboardProfiledata& KeyboardDocument();

  KeyboardEffectState keyboardEffects_;     // under ledLock_
  std::array<uint8_t, kMaxLeds> keySlots_;  // under ledLock_
  int lightingPageGroup_ = -1;              // UI thread
  std::stop_source ioPauseStop_;
  StoppableWait ioPause_;
  // ---- end of keyboard effects --------------------------------------------------------------

  // ---- Keyboard device (UI thread unless noted) -----------------------------------------------
  KeyMaps keyMaps_ = EmptyKeyMaps();
  KeyboardLightRecord lightRecord_;
  KeyboardLightRecord previousLightRecord_;
  SettingsBlock blockCache_{};
  KeyboardSystemSettings keyboardSettings_;
  // The block read by the start on the I/O worker, decoded by CompleteStart.
  std::optional<std::pair<uint8_t, SettingsBlock>> startSettings_;
  KeyboardOptionsView* optionsView_ = nullptr;
  std::function<void(int)> settingsWriteListener_;
  std::atomic<int> lastWrite_{-1};  // written by the I/O worker
};

// The mouse and the mousepad: mouse_device.h, mousepad_device.h; the headset: headset_device.h.

}  // namespace tr527
