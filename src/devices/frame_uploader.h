#pragma once
// A device's light stream, on a thread of its own: the frame timer asks for a frame, the
// thread builds it from the LED buffer of that moment and sends it. Newest frame wins: a
// frame asked for while the previous upload runs replaces the waiting one; nothing queues.
// A failed upload pauses the stream (not the caller) before the next one.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace tr527 {

inline constexpr std::chrono::milliseconds kFailedUploadPause{200};

class FrameUploader {
 public:
  // Builds and sends one frame; false when the device did not take it.
  using Upload = std::function<bool()>;

  explicit FrameUploader(Upload upload) : upload_(std::move(upload)) {}
  ~FrameUploader() { Stop(); }
  FrameUploader(const FrameUploader&) = delete;
  FrameUploader& operator=(const FrameUploader&) = delete;

  // A frame is due. Never blocks on the device; the thread starts with the first request.
  void Request();
  // Cancels a pause and joins; an upload in progress ends when its transfer does (the
  // owner closes the links first). Nothing is uploaded after it.
  void Stop();

  struct Counts {
    uint64_t requested = 0;
    uint64_t uploaded = 0;  // uploads begun
    uint64_t replaced = 0;  // requests that found one waiting
    uint64_t failed = 0;
  };
  Counts GetCounts() const;

 private:
  void Run(std::stop_token stop);

  Upload upload_;
  mutable std::mutex mutex_;
  std::condition_variable_any cv_;
  bool pending_ = false;
  bool stopped_ = false;
  Counts counts_;
  std::jthread thread_;
};

}  // namespace tr527
