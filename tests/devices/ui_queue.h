#pragma once
// The UI thread of the device tests: posted calls wait in a queue until the test runs them,
// like an event loop.

#include <functional>
#include <mutex>
#include <vector>

#include "devices/quillet_usb_device.h"

namespace tr527 {

class UiQueue {
 public:
  std::function<void(std::function<void()>)> Poster() {
    return [this](std::function<void()> fn) {
      std::lock_guard lock(m_);
      q_.push_back(std::move(fn));
    };
  }
  // Runs what is queued, and what that queues, until nothing is left.
  void Run() {
    while (RunOnce()) {
    }
  }
  // The same, letting the device's I/O worker finish its work before each round.
  void RunAll(CQuilletUSBDevice& d) {
    do {
      d.DrainIo();
    } while (RunOnce());
  }

 private:
  bool RunOnce() {
    std::vector<std::function<void()>> q;
    {
      std::lock_guard lock(m_);
      q.swap(q_);
    }
    for (auto& f : q) f();
    return !q.empty();
  }

  std::mutex m_;
  std::vector<std::function<void()>> q_;
};

}  // namespace tr527
