#pragma once
// Runs tasks one after another on a worker thread of its own, so a device's commands (which
// may wait seconds for a wireless reply) never block the thread that asks for them.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tr527 {

class SerialExecutor {
 public:
  SerialExecutor();
  // Stops after the task in progress; queued tasks are dropped.
  ~SerialExecutor();
  SerialExecutor(const SerialExecutor&) = delete;
  SerialExecutor& operator=(const SerialExecutor&) = delete;

  void Post(std::function<void()> task);
  // Blocks until every task posted before has run (tests, orderly shutdown).
  void Drain();
  size_t Pending() const;

 private:
  void Run(std::stop_token stop);

  mutable std::mutex mutex_;
  std::condition_variable_any wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> tasks_;
  bool running_ = false;
  std::jthread thread_;
};

}  // namespace tr527
