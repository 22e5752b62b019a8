#pragma once
// What a device model asks of the user interface: its page (pictures of keys and LEDs,
// function tabs), its device-bar entry (which owns the device's timers) and its power
// indicator. The Qt pages implement these; tests give fakes or nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tr527 {

// One child control as the page describes it.
struct PageControl {
  std::string className;  // "SelectPanel", "DeviceKeyButton", ...
  std::string name;       // control name
  std::string userData;
};

class DevicePageView {
 public:
  virtual ~DevicePageView() = default;
  // Direct children of the device container, in index order.
  virtual std::vector<PageControl> ContainerChildren() const = 0;
  // Children of container child `panel`, in index order.
  virtual std::vector<PageControl> PanelChildren(int panel) const = 0;
  // Key-panel child `child`: tint (0x00BBGGRR as the previews build it), brightness, on.
  virtual void SetLightColour(int child, uint32_t tint, uint8_t brightness, bool tintOn) = 0;
  virtual bool IsPanelChildVisible(int child) const = 0;
  // Key-panel child `child` takes clicks or not (pages without such a rule ignore it).
  virtual void SetPanelChildEnabled(int /*child*/, bool /*enabled*/) {}
  // Selects items of "device_function_switch" (outer) and "device_key_function_switch"
  // (inner); -1 leaves one unchanged. False when either tab control is missing.
  virtual bool SelectFunctionTabs(int outer, int inner) = 0;
  virtual void RepaintKeyPanel() = 0;
};

class DeviceBarEntry {
 public:
  // Failed wireless presence checks are counted up to this and start again at 0.
  static constexpr int kPresenceMissWrap = 20;

  virtual ~DeviceBarEntry() = default;
  // One-shot timers of the entry; arming an armed timer restarts it.
  virtual void ArmTimer(int id, int periodMs) = 0;
  virtual void KillTimer(int id) = 0;
  virtual bool IsSelected() const = 0;
  // Whether the entry is shown in the bar (the owner window shows and hides it).
  virtual bool IsVisible() const = 0;

  void CountPresenceMiss() { presenceMisses_ = (presenceMisses_ + 1) % kPresenceMissWrap; }
  void ResetPresenceMisses() { presenceMisses_ = 0; }
  int PresenceMisses() const { return presenceMisses_; }

 private:
  int presenceMisses_ = 0;
};

// Size of the power block a device reports (level, charge state, -, wireless, -, phone).
inline constexpr size_t kPowerBlockSize = 6;

class PowerIndicator {
 public:
  virtual ~PowerIndicator() = default;
  virtual void SetBatteryPowered(bool powered) = 0;
  // A power block as read from the device, byte 3 already the host's wireless mark.
  // UI thread.
  virtual void ShowPowerBlock(const uint8_t* block, size_t length) = 0;
};

}  // namespace tr527
