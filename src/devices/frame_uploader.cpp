/*
 * FrameUploader runs one worker thread. Request marks a frame pending and either wakes the thread
 * or starts it lazily. Run clears the flag and uploads with the mutex released, so requests never
 * wait on the device. Stop moves the thread out under the lock and joins it outside the lock, so
 * Run can still take the mutex to finish.
 */
#include "devices/frame_uploader.h"

namespace tr527 {

void FrameUploader::Request() {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    ++counts_.requested;
    if (pending_) ++counts_.replaced;
    pending_ = true;
    if (!thread_.joinable()) {
      // The new thread finds pending_ already set at its first wait, so no notify is needed.
      thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
      return;
    }
  }
  cv_.notify_one();
}

void FrameUploader::Stop() {
  std::jthread thread;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    pending_ = false;
    thread = std::move(thread_);
  }
  if (thread.joinable()) {
    thread.request_stop();  // wakes the condition wait
    thread.join();
  }
}

FrameUploader::Counts FrameUploader::GetCounts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

void FrameUploader::Run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (true) {
    if (!cv_.wait(lock, stop, [this] { return pending_; })) return;
    pending_ = false;
    ++counts_.uploaded;
    lock.unlock();
    const bool ok = upload_();
    lock.lock();
    if (ok) continue;
    ++counts_.failed;
    // A frame asked for meanwhile waits out the pause and goes then, built anew.
    cv_.wait_for(lock, stop, kFailedUploadPause, [] { return false; });
    if (stop.stop_requested()) return;
  }
}

}  // namespace tr527
