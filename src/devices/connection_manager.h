#pragma once
// The connection manager: owns the slot table and one device object per definition, and
// keeps each device's command link on the link its slots call for (cable first, then
// receiver, else closed), its notification links open while their rows are claimed, and
// the device-bar entries shown or hidden. Link work runs in order on a worker of its own;
// the UI thread never waits for a link or takes a link's I/O lock.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "devices/device_catalogue.h"
#include "devices/family_devices.h"
#include "devices/lifetime_guard.h"
#include "devices/serial_executor.h"
#include "devices/stoppable_wait.h"

namespace tr527 {

class DeviceBarView {
 public:
  virtual ~DeviceBarView() = default;
  // Builds the power widget of definition `index` (a device of `kind`) in the power
  // container, before the device is set up (nullptr: none).
  virtual PowerIndicator* CreatePowerIndicator(int index, int kind) = 0;
  // Builds the entry of definition `index`; its timers drive the device (nullptr: none).
  virtual DeviceBarEntry* CreateEntry(int index, CQuilletFamilyDevice& device) = 0;
  virtual void SetEntryShown(int index, bool visible, bool selected) = 0;
  virtual void ShowNoDeviceHint(bool show) = 0;
  // Synchronised lighting is offered only while more than one entry is visible (with
  // fewer, the devices have left it already).
  virtual void SetSeveralVisible(bool several) = 0;
  virtual void CloseChildWindows() = 0;
  // A problem the user can fix (for instance the permissions of a device node): `detail`
  // names the node and the reason; the view shows its own translated advice.
  virtual void ReportProblem(const std::string& detail) = 0;
  // No device is left with an open problem.
  virtual void ClearProblem() = 0;
};

class ConnectionManager : public DeviceOwner {
 public:
  using UiPoster = std::function<void(std::function<void()>)>;
  // Told on the UI thread whether the command link of an arriving slot could be opened.
  using ArrivalDone = std::function<void(bool opened)>;

  ConnectionManager(DeviceBarView* view, UiPoster postToUi);
  ~ConnectionManager() override;  // Shutdown()

  // Ends all link work and every device's workers, within a few milliseconds whatever the
  // devices do: cancels the command links' waits, drops queued link work, joins. UI thread.
  void Shutdown();

  SlotTable& Slots() { return slots_; }
  std::mutex& SlotsLock() { return slotsLock_; }

  // Creates the four device objects with their entries, in definition order.
  void CreateDevices();
  CQuilletFamilyDevice* Device(size_t index) {
    return index < devices_.size() ? devices_[index].get() : nullptr;
  }
  int CurrentEntry() const { return current_; }
  bool EntryVisible(int index) const;
  bool AnyDeviceVisible() const;

  // A slot the scan has claimed (arrival) or freed (removal); UI thread.
  void OnDeviceArrived(int slot, ArrivalDone done);
  void OnDeviceRemoved(int slot);

  // DeviceOwner (message 3331).
  void ShowHideEntry(int entryIndex, int lParam) override;

  void ShowDeviceEntry(int index, bool visible, bool select);
  void HideDeviceEntry(int index);
  // Selects a visible entry (the device bar's "device_select").
  void SelectEntry(int index);
  // Blocks until queued link work has run (tests).
  void WaitForLinkWork();
  // Polls of CMD_QUERY_WIRELESS when switching to the receiver, and their pause.
  int wirelessPolls = 26;
  int wirelessPollPauseMs = 50;

 private:
  enum class Link { kNone, kWired, kWireless };
  struct Target {
    Link link = Link::kNone;
    std::string path;
    int slot = -1;
    bool operator==(const Target& o) const { return link == o.link && path == o.path; }
  };
  // Arrivals waiting for the next link pass of one device.
  struct Pending {
    bool queued = false;
    std::vector<std::pair<int, ArrivalDone>> arrivals;
  };

  DeviceSlot SlotCopy(int slot) const;
  int DeviceIndexOf(int slot) const;
  void ConnectNotifyRow(int slot);
  // Queues a link pass for device `index` unless one is queued already: the pass reads
  // the slots when it runs, so one pass serves every event before it.
  void QueueLinkPass(size_t index, int slot, ArrivalDone done);
  // Link worker: brings the device's command link to what its slots call for now.
  void LinkPass(size_t index, std::stop_token stop);
  Target WantedLink(size_t index) const;
  Target CurrentLink(CQuilletFamilyDevice& device) const;
  bool WaitForReceiver(CQuilletFamilyDevice& device, std::stop_token stop);
  // Runs `ui` and then tells the arrivals (all but `failedSlot` opened) on the UI thread.
  void FinishPass(int failedSlot, std::vector<std::pair<int, ArrivalDone>> arrivals,
                  std::function<void()> ui);
  void UpdateHint();
  void ReportOpenFailure(const std::string& path, int slot, const std::string& reason);
  void ForgetOpenFailure(int slot);

  DeviceBarView* view_;
  UiPoster postToUi_;
  SlotTable slots_;
  mutable std::mutex slotsLock_;
  std::array<std::unique_ptr<CQuilletFamilyDevice>, kDefinitionCount> devices_;
  std::array<DeviceBarEntry*, kDefinitionCount> entries_{};
  // Command rows of each device: cable (or only) row, receiver row (-1: none).
  std::array<std::pair<int, int>, kDefinitionCount> commandRows_{};
  std::array<bool, kDefinitionCount> visible_{};
  int current_ = -1;
  std::map<int, std::string> reportedFailures_;

  std::mutex pendingLock_;
  std::array<Pending, kDefinitionCount> pending_;
  std::stop_source linkStop_;
  StoppableWait linkWait_;
  LifetimeGuard lifetime_;
  std::unique_ptr<SerialExecutor> linkWorker_ = std::make_unique<SerialExecutor>();
};

}  // namespace tr527
