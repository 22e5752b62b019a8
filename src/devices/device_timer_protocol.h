#pragma once
// The timers a device-bar entry runs for its device, on the UI thread:
//   1001 connection: wireless online check (an absent device hides its entry, counts a
//        presence miss and is asked again in 3000 ms), then StartDevice and the timers below
//   1000 frame: StreamFrame every 10 ms (wired) or 50 ms (wireless) while the channel is open
//        and the device wants frames (a visible preview, or a device showing streamed
//        frames); it stops otherwise and starts again when the device wants frames again
//   1002 OnDeviceSync, armed by a notification
//   1005 PollPower every 5000 ms while battery powered
//   1007 wireless presence every 3000 ms: a device that comes back is shown (and its power
//        polled), one that went away is hidden
// Everything that talks to the device runs on the device's I/O worker (PostIo); results
// come back to the UI thread through the poster, and only while the protocol exists.
// A silent device makes each task wait its time-outs: the periodic timers keep at most
// one task of their kind queued or running, so the queue cannot grow.

#include <atomic>
#include <functional>
#include <memory>

#include "devices/quillet_usb_device.h"

namespace tr527 {

class DeviceTimerProtocol {
 public:
  using UiPoster = std::function<void(std::function<void()>)>;

  static constexpr int kTimerFrame = 1000;
  static constexpr int kTimerConnect = 1001;
  static constexpr int kTimerSync = 1002;
  static constexpr int kTimerPower = 1005;
  static constexpr int kTimerWireless = 1007;

  DeviceTimerProtocol(CQuilletUSBDevice& device, DeviceBarEntry& timers, int entryIndex,
                      UiPoster postToUi);
  ~DeviceTimerProtocol();

  void OnTimer(int id);
  // Timer 1007 in `delayMs`, if the command channel is open.
  void StartPresenceTimer(int delayMs);
  // Blocks until queued device work has run (tests).
  void Drain() { device_.DrainIo(); }

 private:
  void StartUse();
  // Message 3331 to the owner window: 0 hides the entry, 1 shows it.
  void ShowHideEntry(int lParam);
  void PollPowerOnWorker();
  // Arms the frame timer unless it runs already or the device is not started.
  void StartFrameTimer(int delayMs);
  // Runs `io` on the device's worker, then `ui` on the UI thread with the I/O's answer.
  // With `inFlight`, nothing is posted while the previous task of that kind has not ended.
  void IoThenUi(std::function<bool(CQuilletUSBDevice&)> io, std::function<void(bool)> ui,
                std::shared_ptr<std::atomic<bool>> inFlight = nullptr);

  CQuilletUSBDevice& device_;
  DeviceBarEntry& timers_;
  int entry_;
  UiPoster postToUi_;
  bool started_ = false;  // StartDevice has run on the open channel
  bool frameTimerArmed_ = false;
  // Shared with the worker's tasks, which hold no pointer to the protocol.
  std::shared_ptr<std::atomic<bool>> powerInFlight_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> onlineInFlight_ = std::make_shared<std::atomic<bool>>(false);
  LifetimeGuard lifetime_;
};

}  // namespace tr527
