#pragma once
// The device bar: one CDeviceOptionUI entry per device definition in
// "device_select_layout", shown while its device is connected, and one power widget per
// device in "device_power_switch". Each entry owns its device's timers
// (DeviceTimerProtocol).

#include <QMetaObject>
#include <array>
#include <memory>

#include "devices/connection_manager.h"
#include "devices/device_timer_protocol.h"

namespace tr527 {

namespace ui {
class CDeviceOptionUI;
class CMpDevicePowerUI;
}  // namespace ui

class CMainWnd;

// A device's page is on screen while the window shows it and its entry is the selected
// one; the device previews and steps its lighting only then (SetPageVisible).
class DeviceBar : public DeviceBarView {
 public:
  static constexpr const char* kEntryContainer = "device_select_layout";
  static constexpr const char* kPowerContainer = "device_power_switch";

  explicit DeviceBar(CMainWnd& window);
  ~DeviceBar() override;

  PowerIndicator* CreatePowerIndicator(int index, int kind) override;
  DeviceBarEntry* CreateEntry(int index, CQuilletFamilyDevice& device) override;
  void SetEntryShown(int index, bool visible, bool selected) override;
  void ShowNoDeviceHint(bool show) override;
  void SetSeveralVisible(bool several) override;
  void CloseChildWindows() override;
  void ReportProblem(const std::string& detail) override;
  void ClearProblem() override;

  ui::CDeviceOptionUI* Entry(int index) const;
  // The synchro option of `device`'s entry shows whether it takes part in synchronised
  // lighting.
  void ShowSynchroMember(const CQuilletFamilyDevice& device, bool member);
  ui::CMpDevicePowerUI* Power(int index) const;
  // Stops every entry's timers and device work (before the devices go).
  void Shutdown();

 private:
  void SetWindowShown(bool shown);
  void UpdatePageVisible(size_t index);
  // The selected entry's tab page and power page (the power container hidden when it
  // has none).
  void ShowPowerPage(ui::CDeviceOptionUI& entry);
  // With at most one synchro option selected among the visible entries, none stays so.
  void CheckSynchroChoice();

  CMainWnd& window_;
  QMetaObject::Connection shownConnection_;
  bool windowShown_ = false;
  std::array<CQuilletFamilyDevice*, kDefinitionCount> devices_{};
  std::array<bool, kDefinitionCount> selected_{};  // entry visible and selected
  std::array<ui::CDeviceOptionUI*, kDefinitionCount> entries_{};
  std::array<ui::CMpDevicePowerUI*, kDefinitionCount> powers_{};
  std::array<std::unique_ptr<DeviceTimerProtocol>, kDefinitionCount> protocols_;
};

}  // namespace tr527
