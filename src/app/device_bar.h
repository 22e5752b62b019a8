#pragma once
// The device bar: one entry per device definition in "device_list", shown while its
// device is connected. Each entry owns its device's timers (DeviceTimerProtocol).

#include <QHash>
#include <QPushButton>
#include <array>
#include <functional>
#include <memory>

#include "devices/connection_manager.h"
#include "devices/device_timer_protocol.h"

class QLabel;
class QTimer;

namespace tr527 {

class CMainWnd;

class DeviceEntryButton : public QPushButton, public DeviceBarEntry {
  Q_OBJECT
 public:
  DeviceEntryButton(int index, QWidget* parent);
  ~DeviceEntryButton() override;
  void SetProtocol(DeviceTimerProtocol* protocol) { protocol_ = protocol; }
  int Index() const { return index_; }

  void ArmTimer(int id, int periodMs) override;
  void KillTimer(int id) override;
  bool IsSelected() const override { return isChecked(); }

 private:
  int index_;
  DeviceTimerProtocol* protocol_ = nullptr;
  QHash<int, QTimer*> timers_;
};

// A device's page is on screen while the window shows it and its entry is the selected
// one; the device previews and steps its lighting only then (SetPageVisible).
class DeviceBar : public DeviceBarView {
 public:
  explicit DeviceBar(CMainWnd& window);
  ~DeviceBar() override;

  DeviceBarEntry* CreateEntry(int index, CQuilletFamilyDevice& device) override;
  void SetEntryShown(int index, bool visible, bool selected) override;
  void ShowNoDeviceHint(bool show) override;
  void SetSeveralVisible(bool) override {}
  void CloseChildWindows() override;
  void ReportProblem(const std::string& detail) override;
  void ClearProblem() override;

  DeviceEntryButton* Entry(int index) const;
  // Stops every entry's timers and device work (before the devices go).
  void Shutdown();

 private:
  void SetWindowShown(bool shown);
  void UpdatePageVisible(size_t index);

  CMainWnd& window_;
  QMetaObject::Connection shownConnection_;
  bool windowShown_ = false;
  std::array<CQuilletFamilyDevice*, kDefinitionCount> devices_{};
  std::array<bool, kDefinitionCount> selected_{};  // entry visible and selected
  std::array<DeviceEntryButton*, kDefinitionCount> entries_{};
  std::array<std::unique_ptr<DeviceTimerProtocol>, kDefinitionCount> protocols_;
};

}  // namespace tr527
