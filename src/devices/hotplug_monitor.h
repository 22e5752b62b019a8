#pragma once
// A file descriptor that becomes readable when HID interfaces come or go: a udev monitor
// of the hidraw subsystem, or an inotify watch of the virtual bus folder. The scan waits
// on it so a plugged device shows within milliseconds, not at the next 100 ms cycle.

#include <string>

struct udev;
struct udev_monitor;

namespace tr527 {

class HotplugMonitor {
 public:
  // Watches the virtual bus when `virtualBusFolder` is not empty, else udev.
  explicit HotplugMonitor(const std::string& virtualBusFolder);
  ~HotplugMonitor();
  HotplugMonitor(const HotplugMonitor&) = delete;
  HotplugMonitor& operator=(const HotplugMonitor&) = delete;

  // -1 when nothing could be watched (the scan then relies on its cycle alone).
  int Fd() const { return fd_; }
  // Consumes the pending events.
  void Drain();

 private:
  int fd_ = -1;
  bool inotify_ = false;
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
};

}  // namespace tr527
