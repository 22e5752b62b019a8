#pragma once
// The scan: every 100 ms (and at once on hot-plug) it claims a catalogue slot for each
// supported interface that shows up and frees the slots whose interface has gone, telling
// the UI thread each time and waiting until it has handled the news.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "devices/device_catalogue.h"

namespace tr527 {

enum class SlotEventResult {
  kHandled,
  // The command link could not be opened: the slot is freed again and the path retried
  // after a back-off.
  kRetryLater,
  // Delivery was abandoned because the scan is stopping.
  kAbandoned,
};

class DeviceScanner {
 public:
  struct Callbacks {
    // Runs on the UI thread; the scan waits for it.
    std::function<SlotEventResult(bool arrived, int slot)> deliver;
    // Posted once, after the first pass.
    std::function<void()> firstPassDone;
  };

  DeviceScanner(SlotTable& slots, std::mutex& slotsLock, Callbacks callbacks);
  ~DeviceScanner();  // Stop()

  void Start();
  // Cancels the wait and joins; prompt even while a cycle is delivering.
  void Stop();
  // One cycle (the thread runs this; tests call it directly).
  void RunCycle();

  uint64_t Cycles() const { return cycles_.load(); }
  uint64_t Enumerations() const { return enumerations_.load(); }
  // CPU time the scan thread has used so far (measurements).
  uint64_t CpuMicroseconds() const { return cpuMicroseconds_.load(); }
  std::chrono::milliseconds retryBackoff{1000};

  // True while the interface node of `path` exists.
  static bool PathPresent(const std::string& path);

 private:
  void Loop(std::stop_token stop);
  bool AnySlotFree();

  SlotTable& slots_;
  std::mutex& slotsLock_;
  Callbacks callbacks_;
  bool firstPassPosted_ = false;
  std::map<std::string, std::chrono::steady_clock::time_point> backoff_;
  std::atomic<uint64_t> cycles_{0};
  std::atomic<uint64_t> enumerations_{0};
  std::atomic<uint64_t> cpuMicroseconds_{0};
  int wakeFd_ = -1;
  std::jthread thread_;
};

}  // namespace tr527
