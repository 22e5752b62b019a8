#pragma once
// The timers a device-bar entry runs for its device, on the UI thread:
//   1001 connection: wireless online check, then StartDevice and the timers below
//   1000 frame: StreamFrame every 10 ms (wired) or 50 ms (wireless) while the channel is open
//   1002 OnDeviceSync, armed by a notification
//   1005 PollPower every 5000 ms while battery powered
//   1007 wireless online check every 3000 ms
// Everything that talks to the device runs on the device's own I/O worker; results come
// back to the UI thread through the poster.

#include <functional>
#include <memory>

#include "devices/quillet_usb_device.h"
#include "devices/serial_executor.h"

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
  // Blocks until queued device work has run (tests).
  void Drain() { io_->Drain(); }

 private:
  void StartUse();
  void Post(std::function<void()> fn);

  CQuilletUSBDevice& device_;
  DeviceBarEntry& timers_;
  int entry_;
  UiPoster postToUi_;
  std::shared_ptr<bool> alive_;
  std::unique_ptr<SerialExecutor> io_;
};

}  // namespace tr527
