/*
 * Opens the descriptor the device scan waits on: an inotify watch on the virtual bus folder when
 * one is given, else a udev netlink monitor filtered to hidraw. Drain reads away whatever woke the
 * scan, so the descriptor stays quiet until the next change. The destructor closes only the
 * inotify descriptor itself, because the udev one belongs to the monitor.
 */
#include "devices/hotplug_monitor.h"

#include <libudev.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>

#include "base/debug_channel.h"

namespace tr527 {

HotplugMonitor::HotplugMonitor(const std::string& virtualBusFolder) {
  if (!virtualBusFolder.empty()) {
    // Non-blocking, so that Drain's read loop stops when the queue is empty instead of waiting.
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 && inotify_add_watch(fd_, virtualBusFolder.c_str(),
                                      IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
    // This is set even when the watch failed, so a virtual bus never falls back to udev, and Fd()
    // is then -1.
    inotify_ = true;
    return;
  }
  udev_ = udev_new();
  if (!udev_) return;
  monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (!monitor_ ||
      udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor_) < 0) {
    DebugOutput("no udev monitor: devices are found by the 100 ms scan alone");
    if (monitor_) udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    return;
  }
  // The monitor owns this descriptor, and udev_monitor_unref in the destructor releases it.
  fd_ = udev_monitor_get_fd(monitor_);
}

HotplugMonitor::~HotplugMonitor() {
  if (inotify_ && fd_ >= 0) ::close(fd_);
  if (monitor_) udev_monitor_unref(monitor_);
  if (udev_) udev_unref(udev_);
}

void HotplugMonitor::Drain() {
  if (fd_ < 0) return;
  if (inotify_) {
    std::array<char, 4096> buffer;
    // Each read takes as many whole events as fit. The loop ends on EAGAIN, when nothing is left,
    // or on an error.
    while (::read(fd_, buffer.data(), buffer.size()) > 0) {
    }
    return;
  }
  while (udev_device* d = udev_monitor_receive_device(monitor_)) udev_device_unref(d);
}

}  // namespace tr527
