#pragma once
// Capture of what the computer plays: the monitor source of the sound server's default
// output, 16-bit at the output's rate and channel count, in 10 ms fragments. Each packet
// becomes a spectrum frame on the capture's own thread, which the sound server wakes;
// a change of the default output restarts the capture on the new one. AudioCapture is the
// seam; MakePulseAudioCapture the libpulse form, FakeAudioCapture the tests'.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "lighting/frequency_analysis.h"

namespace tr527 {

enum class CaptureState {
  kStopped,
  kConnecting,
  kRunning,   // capturing `source`
  kNoServer,  // no sound server answers
  kNoOutput,  // the server has no default output
};

struct CaptureStatus {
  CaptureState state = CaptureState::kStopped;
  std::string source;  // the monitor source while running
  uint32_t rate = 0;
  uint32_t channels = 0;
};

class AudioCaptureEvents {
 public:
  virtual ~AudioCaptureEvents() = default;
  // Both on the capture thread: copy what you keep; do not block.
  virtual void OnSpectrumFrame(const SpectrumFrame& frame) = 0;
  virtual void OnCaptureStatus(const CaptureStatus& status) = 0;
};

class AudioCapture {
 public:
  virtual ~AudioCapture() = default;
  // Starts the capture thread (nothing when it runs). `events` must outlive Stop.
  virtual bool Start(AudioCaptureEvents* events) = 0;
  // Cancels and joins the thread; no event arrives afterwards.
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
};

// `server`: a sound server address ("unix:/path"); empty for the user's default.
std::unique_ptr<AudioCapture> MakePulseAudioCapture(std::string server = {});

class FakeAudioCapture : public AudioCapture {
 public:
  bool Start(AudioCaptureEvents* events) override {
    std::lock_guard lock(lock_);
    events_ = events;
    ++starts_;
    return true;
  }
  void Stop() override {
    std::lock_guard lock(lock_);
    events_ = nullptr;
  }
  bool Running() const override {
    std::lock_guard lock(lock_);
    return events_ != nullptr;
  }
  int Starts() const {
    std::lock_guard lock(lock_);
    return starts_;
  }
  void Emit(const SpectrumFrame& frame) {
    std::lock_guard lock(lock_);
    if (events_) events_->OnSpectrumFrame(frame);
  }
  void EmitStatus(const CaptureStatus& status) {
    std::lock_guard lock(lock_);
    if (events_) events_->OnCaptureStatus(status);
  }

 private:
  mutable std::mutex lock_;
  AudioCaptureEvents* events_ = nullptr;
  int starts_ = 0;
};

}  // namespace tr527
