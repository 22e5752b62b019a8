#pragma once
// One worker thread that runs jobs by key, newest value wins: a job posted while an earlier job
// of the same key still waits replaces it (a slider dragged through twenty values runs the last
// one). Jobs of different keys run in the order their keys were first posted.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace tr527::audio {

class CoalescingWorker {
 public:
  CoalescingWorker() : thread_([this](std::stop_token stop) { Run(stop); }) {}
  ~CoalescingWorker() {
    thread_.request_stop();
    wake_.notify_all();
  }
  CoalescingWorker(const CoalescingWorker&) = delete;
  CoalescingWorker& operator=(const CoalescingWorker&) = delete;

  void Post(const std::string& key, std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      if (!jobs_.contains(key)) order_.push_back(key);
      jobs_[key] = std::move(job);
    }
    wake_.notify_all();
  }

  // Until every posted job has run (tests, and the exit that removes our filters).
  void Drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return order_.empty() && !running_; });
  }

 private:
  void Run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
      if (order_.empty()) {
        wake_.wait(lock, stop, [this] { return !order_.empty(); });
        continue;
      }
      const std::string key = order_.front();
      order_.pop_front();
      std::function<void()> job = std::move(jobs_[key]);
      jobs_.erase(key);
      running_ = true;
      lock.unlock();
      job();
      lock.lock();
      running_ = false;
      if (order_.empty()) idle_.notify_all();
    }
    order_.clear();
    jobs_.clear();
    idle_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::condition_variable_any idle_;
  std::deque<std::string> order_;
  std::map<std::string, std::function<void()>> jobs_;
  bool running_ = false;
  std::jthread thread_;  // last: starts after the members it uses exist
};

}  // namespace tr527::audio
