/*
 * Runs device detection on its own thread. Each cycle, while a slot is free, it enumerates HID
 * interfaces and probes those whose path ids match a free slot. It then claims the slot whose
 * catalogue row fits the probed ids and usage, and delivers the claims in slot order. A claim the
 * UI cannot open is freed again and its path held back for retryBackoff. Every cycle then frees
 * connected slots whose interface node has gone, taking slotsLock_ for each table access but never
 * around probing, stat calls or callbacks.
 */
#include "devices/device_scanner.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

#include "base/debug_channel.h"
#include "devices/hotplug_monitor.h"
#include "link/hid_device_link.h"
#include "link/hid_interfaces.h"

namespace tr527 {
namespace {

constexpr int kCycleMs = 100;

// The scan's own link lives for the whole process.
link::HidDeviceLink& ScanLink() {
  static link::HidDeviceLink l;
  return l;
}

}  // namespace

DeviceScanner::DeviceScanner(SlotTable& slots, std::mutex& slotsLock, Callbacks callbacks)
    : slots_(slots), slotsLock_(slotsLock), callbacks_(std::move(callbacks)) {
  // The eventfd lets Stop wake the thread from its poll at once rather than after up to 100 ms.
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

DeviceScanner::~DeviceScanner() {
  Stop();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void DeviceScanner::Start() {
  // A second Start while the thread runs does nothing.
  if (thread_.joinable()) return;
  thread_ = std::jthread([this](std::stop_token stop) { Loop(stop); });
}

void DeviceScanner::Stop() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  const uint64_t one = 1;
  // The stop is requested first and the loop then woken, so it sees the request when it next
  // checks instead of sleeping on.
  [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
  thread_.join();
}

bool DeviceScanner::PathPresent(const std::string& path) {
  // A path with a '#' part is checked without it; a directory counts as present only when it holds
  // a socket entry.
  const size_t hash = path.rfind('#');
  const std::string node = hash == std::string::npos ? path : path.substr(0, hash);
  struct stat st {};
  if (::stat(node.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return ::stat((node + "/socket").c_str(), &st) == 0;
  return true;
}

bool DeviceScanner::AnySlotFree() {
  std::lock_guard lock(slotsLock_);
  for (const DeviceSlot& s : slots_)
    if (s.IsFree()) return true;
  return false;
}

void DeviceScanner::RunCycle() {
  cycles_.fetch_add(1, std::memory_order_relaxed);
  const SlotTable catalogue = DeviceCatalogue();
  const auto now = std::chrono::steady_clock::now();
  // Enumeration runs only while some slot is free, so a full table costs only the removal checks
  // below.
  if (AnySlotFree()) {
    link::HidDeviceLink& scan = ScanLink();
    std::vector<int> claims;
    enumerations_.fetch_add(1, std::memory_order_relaxed);
    if (!scan.EnumerateInterfaces()) {
      // Tried again next cycle: a passing failure must not end detection for good.
      DebugOutput("HID enumeration failed; retrying");
    } else {
      while (const char* p = scan.NextInterfacePath()) {
        const std::string path = p;
        if (const auto b = backoff_.find(path); b != backoff_.end()) {
          // A path in back-off is skipped until its time passes, then forgotten.
          if (now < b->second) continue;
          backoff_.erase(b);
        }
        const uint16_t vid = static_cast<uint16_t>(link::ParsePathNumber(path, "vid_"));
        const uint16_t pid = static_cast<uint16_t>(link::ParsePathNumber(path, "pid_"));
        const uint16_t mi = static_cast<uint16_t>(link::ParsePathNumber(path, "&mi_"));
        const uint16_t col = static_cast<uint16_t>(link::ParsePathNumber(path, "&col"));
        bool candidate = false;
        {
          std::lock_guard lock(slotsLock_);
          // A cheap filter on the ids parsed from the path, done before paying for an open.
          for (const DeviceSlot& s : slots_) {
            if (s.vendorId == vid && s.productId == pid && s.collectionNumber == col &&
                s.interfaceNumber == mi && s.IsFree()) {
              candidate = true;
              break;
            }
          }
        }
        if (!candidate) continue;
        link::HidDeviceLink probe;
        if (!probe.Open(path, true, false)) continue;
        const uint16_t realVid = probe.Attributes().vendorId;
        const uint16_t realPid = probe.Attributes().productId;
        const uint16_t page = probe.Caps().usagePage;
        const uint16_t usage = probe.Caps().usage;
        probe.Close();
        int claimed = -1;
        {
          std::lock_guard lock(slotsLock_);
          const DeviceSlot* row = nullptr;
          for (const DeviceSlot& c : catalogue) {
            if (c.vendorId == realVid && c.productId == realPid && c.collectionNumber == col &&
                c.interfaceNumber == mi && c.usagePage == page && c.usage == usage) {
              row = &c;
              break;
            }
          }
          // Leaving the block releases the lock, so this skips an interface that no catalogue row
          // describes.
          if (!row) continue;
          for (size_t i = 0; i < slots_.size(); ++i) {
            DeviceSlot& s = slots_[i];
            // Takes the first free slot of that identity and marks it connected with this path.
            if (s.SameIdentity(*row) && s.IsFree()) {
              s.connected = 1;
              s.path = path;
              claimed = static_cast<int>(i);
              break;
            }
          }
        }
        if (claimed >= 0) claims.push_back(claimed);
      }
    }
    // Delivered in slot order, so a device's command row comes before its notification row
    // whatever order the system lists the collections in.
    std::sort(claims.begin(), claims.end());
    for (const int claimed : claims) {
      if (!callbacks_.deliver) break;
      const SlotEventResult result = callbacks_.deliver(true, claimed);
      // The scan is stopping, so the cycle ends at once.
      if (result == SlotEventResult::kAbandoned) return;
      if (result == SlotEventResult::kRetryLater) {
        std::lock_guard lock(slotsLock_);
        DeviceSlot& slot = slots_[static_cast<size_t>(claimed)];
        // With the default 1000 ms, the path is not probed again until a cycle at least a second
        // later, and the slot is free for another interface.
        backoff_[slot.path] = std::chrono::steady_clock::now() + retryBackoff;
        slot.connected = 0;
        slot.path.clear();
      }
    }
    // firstPassDone fires once, after the first cycle that tried to enumerate, even if enumeration
    // failed.
    if (!firstPassPosted_) {
      firstPassPosted_ = true;
      if (callbacks_.firstPassDone) callbacks_.firstPassDone();
    }
    scan.ReleaseInterfacePaths();
  }
  for (size_t i = 0; i < slots_.size(); ++i) {
    // The path is copied under the lock and checked outside it, so stat never runs while the lock
    // is held.
    std::string path;
    {
      std::lock_guard lock(slotsLock_);
      if (!slots_[i].connected) continue;
      path = slots_[i].path;
    }
    if (PathPresent(path)) continue;
    {
      std::lock_guard lock(slotsLock_);
      slots_[i].connected = 0;
      slots_[i].path.clear();
    }
    if (callbacks_.deliver &&
        callbacks_.deliver(false, static_cast<int>(i)) == SlotEventResult::kAbandoned)
      return;
  }
}

void DeviceScanner::Loop(std::stop_token stop) {
  HotplugMonitor hotplug(link::VirtualBusFolder());
  while (!stop.stop_requested()) {
    RunCycle();
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    // Thread CPU time in microseconds: 2 s and 500000000 ns give 2500000.
    cpuMicroseconds_ =
        static_cast<uint64_t>(cpu.tv_sec) * 1000000u + static_cast<uint64_t>(cpu.tv_nsec) / 1000u;
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {hotplug.Fd(), POLLIN, 0}};
    // Waits up to 100 ms for a stop wake or a hot-plug event; without a hot-plug descriptor only
    // the wake is watched.
    const int n = ::poll(fds, hotplug.Fd() >= 0 ? 2 : 1, kCycleMs);
    if (n > 0 && (fds[0].revents & POLLIN)) {
      uint64_t v;
      [[maybe_unused]] const ssize_t r = ::read(wakeFd_, &v, sizeof v);
    }
    // A hot-plug event only cuts the wait short; the next RunCycle does the detection.
    if (n > 0 && hotplug.Fd() >= 0 && (fds[1].revents & POLLIN)) hotplug.Drain();
  }
  DebugOutput("抓取设备线程设定退出");
}

}  // namespace tr527
