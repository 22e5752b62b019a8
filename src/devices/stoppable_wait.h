#pragma once
// A worker's sleep that a stop request or a wake-up ends at once.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace tr527 {

class StoppableWait {
 public:
  // Sleeps up to `duration`; returns false when the stop was requested.
  template <typename Duration>
  bool WaitFor(std::stop_token stop, Duration duration) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, stop, duration, [this] { return woken_; });
    woken_ = false;
    return !stop.stop_requested();
  }
  // Sleeps until woken; returns false when the stop was requested.
  bool Wait(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, stop, [this] { return woken_; });
    woken_ = false;
    return !stop.stop_requested();
  }
  // Ends the current (or the next) sleep early.
  void Wake() {
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any cv_;
  bool woken_ = false;
};

}  // namespace tr527
