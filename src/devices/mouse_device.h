#pragma once
// The mouse: its sensor scale and key table, the map of its eleven buttons onto device key
// slots, the onboard settings block of the active slot, the sensitivity and pointer page
// logic, its two notification links and its own effects.
//
// Device I/O runs on the I/O worker (ReadDeviceState, OnDeviceSync, the block writes); the
// document, the page and the stage list belong to the UI thread.

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "devices/area_selection.h"
#include "devices/family_devices.h"
#include "devices/mouse_page_view.h"
#include "devices/mouse_settings_block.h"
#include "profiles/mouse_profiledata.h"

namespace tr527 {

inline constexpr uint8_t kMouseNoKeySlot = 170;
inline constexpr int kMouseKeys = 11;
// Function triple (type, code, param) of each of the mouse's keys as it leaves the factory.
inline constexpr std::array<std::array<uint8_t, 3>, kMouseKeys> kMouseFactoryKeys = {{
    {0x10, 0x01, 0x00},
    {0x10, 0x02, 0x00},
    {0x10, 0x04, 0x00},
    {0x10, 0x10, 0x00},
    {0x10, 0x08, 0x00},
    {0x13, 0x01, 0x00},
    {0x13, 0x02, 0x00},
    {0x13, 0x03, 0x00},
    {0xA0, 0x1B, 0x00},
    {0x16, 0x90, 0x01},
    {0x14, 0x78, 0x02},
}};

// Key number → device key slot for a key table of `slots` slots (kMouseNoKeySlot: none). A
// triple found in two slots maps to the lower one.
std::map<uint8_t, uint8_t> BuildMouseKeyMap(int slots, std::span<const uint8_t> keyTable);

// What ReadDeviceTables brought from the mouse.
struct MouseTables {
  std::array<uint8_t, link::kDeviceInfoSize> info{};
  std::array<uint8_t, link::kMaxTableSize> keyTable{};
};

class CQuilletMouseDevice : public CQuilletFamilyDevice {
 public:
  CQuilletMouseDevice();
  ~CQuilletMouseDevice() override { StopWorkers(); }
  void PollPower() override;
  int IsWirelessOnline() override { return WirelessDeviceAnswers(); }

  void SetMousePageView(MousePageView* view) { mouseView_ = view; }

  // The picture: the base's key and light buttons, then the buttons named "light_" + LED,
  // the second set of LED pictures ("light_0_" + LED) and the logo (user data "logo").
  void BindPage() override;
  // Previews: the light-0 pictures and the logo with their LEDs, then the base's.
  void StreamFrame() override;
  // The LED whose colour the logo shows; -1 none.
  void SetLogoLed(int led) { logoLed_.store(led); }
  int GetLogoLed() const { return logoLed_.load(); }
  // Key-panel child of each light-0 picture (-1 unbound) and of the logo (-1 none).
  const std::vector<int>& LightZeroButtons() const { return lightZeroButtons_; }
  int LogoButton() const { return logoButton_; }
  CMouseProfiledata& MouseDocument() { return static_cast<CMouseProfiledata&>(*document_); }

  // --- Device I/O (I/O worker) -------------------------------------------------------------
  // Information block and key table; the configuration is ended once begun, whatever fails.
  std::optional<MouseTables> ReadDeviceTables();
  // Active slot and its block; nothing when the mouse cannot be reached or a read fails.
  struct SettingsReading {
    uint8_t slot = 0;
    MouseBlock block{};
  };
  std::optional<SettingsReading> ReadDeviceSettings();
  // The block at slot × 128 between begin and end; false when the write failed or the
  // mouse behind its receiver is off.
  bool SendSettingsBlock(const MouseBlock& block, int slot);

  void ReadDeviceState() override;
  void CompleteStart() override;
  void OnDeviceSync() override;

  // --- UI thread ---------------------------------------------------------------------------
  // The tables into the model: key map, sensor scale, slider and edit ranges.
  void AdoptTables(const MouseTables& tables);
  // The mouse's own lighting and active stage into the device state and the document.
  void AdoptDeviceSettings(const SettingsReading& reading);
  int ReloadProfile() override;
  // A drag over the picture ended: when it covers every LED and the profile file reads as
  // JSON, the profile is reloaded, shown, written and applied. True when it was.
  bool OnAreaSelectionEnd(const std::vector<AreaPicture>& pictures);
  void ResetToFactoryProfile() override;
  void RefreshPages() override;
  // Builds the block from the document now and sends it on the I/O worker. 1 when queued;
  // the outcome is LastWriteResult once the worker ran it.
  int WriteSettingsBlock(int slot, int value) override;
  void SetScreenSize(uint16_t width, uint16_t height) {
    screenWidth_ = width;
    screenHeight_ = height;
  }
  MouseBlock BuildSettingsBlock(int slotValue);
  // 1 written, 0 failed, -1 none yet.
  int LastWriteResult() const override { return lastWrite_.load(); }

  const SensorScale& Scale() const { return scale_; }
  const std::map<uint8_t, uint8_t>& KeyMap() const { return keyMap_; }
  uint8_t ActiveSlot() const { return activeSlot_.load(); }
  MouseBlock BlockCache() const;

  std::vector<DpiStage> GetStageList() const { return stages_; }
  void SetStageList(const std::vector<DpiStage>& stages);
  MouseSystemSettings GetMouseSettings() const { return mouseSettings_; }
  void SetMouseSettings(const MouseSystemSettings& settings);

  // Sensitivity page.
  void SelectStage(int k);
  void ShowStageValue(int k, int steps);
  void ShowStageEnabled(int k, bool enabled);
  int ReadStageSlider(int k) const;
  bool ReadStageEnabled(int k) const;
  int StepsFromEdit(int k) const;
  uint32_t GetStageColour(int k) const;
  void SetStageColour(int k, uint32_t argb);
  void ShowPollingRate(int v);
  void ShowScrollSettings(bool page, int lines);
  // Shows settings tab n (the first when n is not a tab) and marks its option.
  void ShowSettingsTab(int n);

  // Page actions (the page routes its notifications here); "write" saves the profile and
  // writes the block of slot 0.
  void OnStageEnableChanged(int k);
  void OnStageSelected(int k);
  void OnStageSliderChanged(int k);
  void OnStageSliderMoving(int k);
  void OnStageEditDone(int k);
  void OnStageColourChosen(int k, uint32_t argb);
  void OnPollingRateChosen(int v);
  void OnPointerSettingsChanged(const MouseSystemSettings& pointer);
  // Stage k set to `dpi` from outside the page (rounded down to the scale's steps), shown,
  // saved and written. False, with nothing changed, for a stage or value outside the scale.
  bool SetStageDpi(int k, int dpi);
  // The DPI range the scale offers (minimum, maximum).
  std::pair<int, int> DpiRange() const;

  // Reactive mode: a button press lights every LED (notification thread).
  void IgniteAllLeds();
  std::array<uint8_t, kMaxLeds> KeyStates() const;

  // Recoil patterns: the image of the four gun files of the user folder, sent on the I/O
  // worker; `done` gets a ShootUploadResult on the UI thread. False while one is running.
  bool UploadShootPatterns(std::function<void(int)> done = {});
  bool ShootUploadRunning() const { return shootUploadRunning_; }
  // What the mouse's area holds (0 before its information block was read).
  size_t ShootAreaBytes() const;

 protected:
  LightFamily DispatchFamily() const override { return LightFamily::kMouse; }
  void RunOwnEffect(LightEffect effect, const LightSetting& setting) override;
  void OnModeChanged() override;
  void OnLinkNotification(int slot, uint16_t code) override;
  virtual void MouseWave();
  virtual void MouseGroupRun();
  virtual void MouseReactive();

 private:
  bool WirelessUnreachable();
  void SlotEvent(uint16_t code);
  void LoadStageState();
  void WriteAfterChange();
  static std::string Name(const char* prefix, int k) { return prefix + std::to_string(k); }
  DpiStage& StageAt(std::vector<DpiStage>& list, int k);

  MousePageView* mouseView_ = nullptr;
  std::vector<int> lightZeroButtons_;
  int logoButton_ = -1;
  std::atomic<int> logoLed_{-1};
  SensorScale scale_;
  std::array<uint8_t, link::kMaxTableSize> keyTable_{};
  std::atomic<uint8_t> activeSlot_{0};
  mutable std::mutex blockLock_;  // the cache is touched by the notification threads
  MouseBlock blockCache_{};
  std::vector<DpiStage> stages_;
  MouseSystemSettings mouseSettings_;
  uint16_t screenWidth_ = 0;
  uint16_t screenHeight_ = 0;
  std::optional<SettingsReading> startReading_;
  std::atomic<int> lastWrite_{-1};
  bool shootUploadRunning_ = false;  // UI thread
  // Under ledLock_, with the effect state.
  std::array<uint8_t, kMaxLeds> keyStates_{};
  std::minstd_rand random_{0x527};
};

}  // namespace tr527
