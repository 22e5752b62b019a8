#pragma once
// The tool's UI thread: what the devices post back waits here until the main thread runs
// it. Waiting sleeps until something is posted or the time is up.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace tr527::ctl {

class UiQueue {
 public:
  std::function<void(std::function<void()>)> Poster() {
    return [this](std::function<void()> fn) {
      {
        std::lock_guard lock(m_);
        q_.push_back(std::move(fn));
      }
      cv_.notify_one();
    };
  }
  // Runs posted calls until `done()` holds (true) or `deadline` passes (false).
  template <typename Pred>
  bool RunUntil(Pred done, std::chrono::steady_clock::time_point deadline) {
    while (!done()) {
      std::function<void()> fn;
      {
        std::unique_lock lock(m_);
        if (!cv_.wait_until(lock, deadline, [this] { return !q_.empty(); })) return done();
        fn = std::move(q_.front());
        q_.pop_front();
      }
      fn();
    }
    return true;
  }
  // Runs what is queued now, without waiting.
  void RunPending() {
    RunUntil(
        [this] {
          std::lock_guard lock(m_);
          return q_.empty();
        },
        std::chrono::steady_clock::now());
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> q_;
};

}  // namespace tr527::ctl
