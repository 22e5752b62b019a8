#pragma once
// The connection manager: owns the slot table and one device object per definition, and
// on the UI thread connects and disconnects them as the scan reports slots, switches
// two-link devices between cable and receiver, and keeps the device-bar entries shown or
// hidden. Link switches that poll the receiver run on a worker of their own.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "devices/device_catalogue.h"
#include "devices/device_hub.h"
#include "devices/family_devices.h"
#include "devices/serial_executor.h"

namespace tr527 {

class DeviceBarView {
 public:
  virtual ~DeviceBarView() = default;
  // Builds the entry of definition `index`; its timers drive the device (nullptr: none).
  virtual DeviceBarEntry* CreateEntry(int index, CQuilletFamilyDevice& device) = 0;
  virtual void SetEntryShown(int index, bool visible, bool selected) = 0;
  virtual void ShowNoDeviceHint(bool show) = 0;
  // Synchronised lighting is offered only while more than one entry is visible.
  virtual void SetSeveralVisible(bool several) = 0;
  virtual void CloseChildWindows() = 0;
  // A problem the user can fix (for instance the permissions of a device node): `detail`
  // names the node and the reason; the view shows its own translated advice.
  virtual void ReportProblem(const std::string& detail) = 0;
  // No device is left with an open problem.
  virtual void ClearProblem() = 0;
};

class ConnectionManager : public DeviceHub, public DeviceOwner {
 public:
  using UiPoster = std::function<void(std::function<void()>)>;

  ConnectionManager(DeviceBarView* view, UiPoster postToUi);
  ~ConnectionManager() override;

  SlotTable& Slots() { return slots_; }
  std::mutex& SlotsLock() { return slotsLock_; }

  // Creates the four device objects with their entries, in definition order.
  void CreateDevices();
  CQuilletFamilyDevice* Device(size_t index) {
    return index < devices_.size() ? devices_[index].get() : nullptr;
  }
  int CurrentEntry() const { return current_; }
  bool EntryVisible(int index) const;

  // DeviceHub.
  void SetStreamingEnabled(bool on) override;
  void SetPreviewEnabled(bool on) override;
  void SetPowerPollPaused(bool paused) override;
  void ShowFunctionPage(int page) override;
  bool ApplyTemporaryLightMode(int mode) override;
  void RestoreOwnLightMode() override;
  void FeedBandLevels(const int* levels, int count) override;
  bool AnyDeviceVisible() const override;
  bool OnDeviceArrived(int slot) override;
  void OnDeviceRemoved(int slot) override;

  // DeviceOwner (message 3331).
  void ShowHideEntry(int entryIndex, int lParam) override;

  // The pieces, public for tests.
  bool ConnectCommandRow(int slot);
  bool ConnectNotifyRow(int slot);
  void SwitchLink(int slot);
  void ShowDeviceEntry(int index, bool visible, bool select);
  void HideDeviceEntry(int index);
  // Selects a visible entry (the device bar's "device_select").
  void SelectEntry(int index);
  // Blocks until queued link switches have finished (tests, shutdown).
  void WaitForLinkWork() { linkWorker_.Drain(); }
  // Polls of CMD_QUERY_WIRELESS when switching to the receiver, and their pause.
  int wirelessPolls = 26;
  int wirelessPollPauseMs = 50;

 private:
  DeviceSlot SlotCopy(int slot) const;
  DeviceSlot IdentityRow(int slot) const;
  CQuilletFamilyDevice* DeviceFor(const DeviceSlot& identity);
  int EntryOf(const CQuilletUSBDevice& device) const;
  void UpdateHint();
  void ReportOpenFailure(int slot, const std::string& reason);
  void ForgetOpenFailure(int slot);

  DeviceBarView* view_;
  UiPoster postToUi_;
  SlotTable slots_;
  mutable std::mutex slotsLock_;
  std::array<std::unique_ptr<CQuilletFamilyDevice>, kDefinitionCount> devices_;
  std::array<DeviceBarEntry*, kDefinitionCount> entries_{};
  std::array<bool, kDefinitionCount> visible_{};
  int current_ = -1;
  std::map<int, std::string> reportedFailures_;
  LightSetting gameSaved_;
  int gameDevice_ = -1;  // entry whose own light mode a game event replaced
  SerialExecutor linkWorker_;
};

}  // namespace tr527
