/*
 * Runs posted tasks in order on one worker thread. Post queues a task under the mutex and wakes
 * Run, which pops it and runs it with the lock released, so Post and Pending stay usable
 * meanwhile. Drain waits until the queue is empty and nothing is running.
 */
#include "devices/serial_executor.h"

namespace tr527 {

SerialExecutor::SerialExecutor() : thread_([this](std::stop_token stop) { Run(stop); }) {}

SerialExecutor::~SerialExecutor() {
  thread_.request_stop();
  thread_.join();
}

void SerialExecutor::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void SerialExecutor::Drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return tasks_.empty() && !running_; });
}

size_t SerialExecutor::Pending() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

void SerialExecutor::Run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (true) {
    // After a stop request this wait still returns true while tasks remain, so the loop ends only
    // once stopped with an empty queue.
    if (!wake_.wait(lock, stop, [this] { return !tasks_.empty(); })) break;
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    running_ = true;
    lock.unlock();
    task();
    lock.lock();
    running_ = false;
    if (tasks_.empty()) idle_.notify_all();
  }
  tasks_.clear();
  running_ = false;
  idle_.notify_all();
}

}  // namespace tr527
