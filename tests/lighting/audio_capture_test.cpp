// The capture against a private sound server: tones played into its null sinks come back as
// spectrum peaks, and a change of the default output moves the capture.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <numbers>
#include <thread>
#include <vector>

#include "lighting/audio_capture.h"
#include "support/pulse_test_server.h"

namespace tr527 {
namespace {

using namespace std::chrono_literals;

// A listener that keeps every status and, for each spectrum frame, the bin of its largest value,
// but only when that value exceeds 200, so quiet frames add no peaks. Callbacks come from the
// capture's thread, so all state sits under lock_, and changed_ wakes WaitFor.
class Recorder : public AudioCaptureEvents {
 public:
  void OnSpectrumFrame(const SpectrumFrame& frame) override {
    // The search starts at bin 1, so bin 0, a constant offset in the samples, can never be the
    // peak.
    size_t peak = 1;
    for (size_t k = 1; k < frame.size(); ++k)
      if (frame[k] > frame[peak]) peak = k;
    std::lock_guard lock(lock_);
    if (frame[peak] > 200) peaks_.push_back(peak);
    ++frames_;
    changed_.notify_all();
  }
  void OnCaptureStatus(const CaptureStatus& status) override {
    std::lock_guard lock(lock_);
    statuses_.push_back(status);
    changed_.notify_all();
  }
  // Returns whether done() held before the timeout. Because done() runs with lock_ held, it must
  // not take the lock itself, which is why PeaksIn does not.
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, timeout, done);
  }
  // The predicates below run under the lock (inside WaitFor).
  bool LastIs(CaptureState state) { return !statuses_.empty() && statuses_.back().state == state; }
  // Only the latest status counts, so an earlier kRunning on another source does not satisfy a
  // wait for this one.
  bool Running(const std::string& source) {
    return !statuses_.empty() && statuses_.back().state == CaptureState::kRunning &&
           statuses_.back().source == source;
  }
  // Loud frames whose peak lies in [low, high].
  size_t PeaksIn(size_t low, size_t high) {
    size_t n = 0;
    for (size_t p : peaks_) n += p >= low && p <= high;
    return n;
  }
  void ClearPeaks() {
    std::lock_guard lock(lock_);
    peaks_.clear();
  }
  CaptureStatus Last() {
    std::lock_guard lock(lock_);
    // Before any status has been reported, this gives a default-constructed CaptureStatus.
    return statuses_.empty() ? CaptureStatus{} : statuses_.back();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<CaptureStatus> statuses_;
  std::vector<size_t> peaks_;
  int frames_ = 0;
};

// Plays `seconds` of a sine of `hz` into `sink` with pacat, from a raw file the test writes.
class TonePlayer {
 public:
  // Writes rate × seconds frames of a 16-bit sine with amplitude 300, repeating each sample in
  // every channel, then plays the file with pacat on its own thread against the private server.
  // For 48000 Hz and 0.3 s that is 14400 frames, or 28800 samples in stereo.
  TonePlayer(const test_support::PulseTestServer& server, const std::string& sink, int rate,
             int channels, double hz, double seconds) {
    const std::string file = server.Folder() + "/tone-" + sink + ".raw";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
      const int frames = static_cast<int>(rate * seconds);
      for (int i = 0; i < frames; ++i) {
        const auto v =
            static_cast<int16_t>(std::lround(300 * std::sin(2 * std::numbers::pi * hz * i / rate)));
        for (int c = 0; c < channels; ++c) std::fwrite(&v, sizeof v, 1, f);
      }
      std::fclose(f);
    }
    const std::string command = "PULSE_SERVER='" + server.Server() + "' pacat --device=" + sink +
                                " --format=s16le --rate=" + std::to_string(rate) +
                                " --channels=" + std::to_string(channels) + " '" + file + "'";
    // system() blocks until pacat exits, so the thread lives as long as the playback.
    thread_ = std::thread([command] { (void)std::system(command.c_str()); });
  }
  // Joining here makes each scoped TonePlayer block wait until its tone has finished playing.
  ~TonePlayer() { thread_.join(); }

 private:
  std::thread thread_;
};

class AudioCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // Two null sinks with different rates and channel counts let the test see the capture reopen
    // in the new format. Sink one is made the default before each test.
    if (!server_.Start({"module-null-sink sink_name=one rate=48000 channels=2",
                        "module-null-sink sink_name=two rate=44100 channels=1"},
                       &error))
      GTEST_SKIP() << "no private sound server: " << error;
    ASSERT_EQ(server_.Pactl("set-default-sink one"), 0);
  }
  test_support::PulseTestServer server_;
};

TEST_F(AudioCaptureTest, ToneShowsItsPeakAndTheCaptureFollowsTheDefaultOutput) {
  Recorder events;
  auto capture = MakePulseAudioCapture(server_.Server());
  ASSERT_TRUE(capture->Start(&events));
  // Start returns before the stream is open; the capture reports kRunning on the default sink's
  // monitor once it is.
  ASSERT_TRUE(events.WaitFor([&] { return events.Running("one.monitor"); }, 5s));
  EXPECT_EQ(events.Last().rate, 48000u);
  EXPECT_EQ(events.Last().channels, 2u);

  // Interleaved stereo of identical channels: 3000 Hz lands on bin 3000 × 1024 / 96000 = 32.
  {
    TonePlayer tone(server_, "one", 48000, 2, 3000, 0.3);
    // Ten loud frames within one bin of 32 are required, allowing for the tone spreading into
    // neighbouring bins.
    EXPECT_TRUE(events.WaitFor([&] { return events.PeaksIn(31, 33) >= 10; }, 5s));
  }

  ASSERT_EQ(server_.Pactl("set-default-sink two"), 0);
  ASSERT_TRUE(events.WaitFor([&] { return events.Running("two.monitor"); }, 5s));
  EXPECT_EQ(events.Last().rate, 44100u);
  EXPECT_EQ(events.Last().channels, 1u);
  // Clearing keeps the count below to frames of the second tone only.
  events.ClearPeaks();
  // Mono at 44.1 kHz: 3000 Hz is bin 69.7.
  {
    TonePlayer tone(server_, "two", 44100, 1, 3000, 0.3);
    // The true bin lies between 69 and 70, so the window covers both.
    EXPECT_TRUE(events.WaitFor([&] { return events.PeaksIn(69, 70) >= 10; }, 5s));
  }
  const auto before = std::chrono::steady_clock::now();
  capture->Stop();
  // Stop must return within half a second and leave kStopped as the last status.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
  EXPECT_EQ(events.Last().state, CaptureState::kStopped);
}

TEST_F(AudioCaptureTest, RemovedOutputMovesTheCaptureToTheNewDefault) {
  Recorder events;
  auto capture = MakePulseAudioCapture(server_.Server());
  ASSERT_TRUE(capture->Start(&events));
  ASSERT_TRUE(events.WaitFor([&] { return events.Running("one.monitor"); }, 5s));
  // Unloading by module name removes the loaded null sinks, and the same shell line loads a new
  // sink named three. The capture must land on three's monitor, following the server's new default
  // instead of holding on to a removed source. The shell's status is that of the last pactl.
  ASSERT_EQ(server_.Pactl("unload-module module-null-sink >/dev/null 2>&1; "
                          "PULSE_SERVER='" +
                          server_.Server() +
                          "' pactl load-module module-null-sink sink_name=three >/dev/null"),
            0);
  ASSERT_TRUE(events.WaitFor([&] { return events.Running("three.monitor"); }, 5s));
}

// Start succeeds even when no server can be reached; the failure arrives later as a kNoServer
// status, and Stop must still return promptly.
TEST(AudioCaptureNoServer, SaysSoAndStopsPromptly) {
  Recorder events;
  auto capture = MakePulseAudioCapture("unix:/nonexistent/tr527-no-server");
  ASSERT_TRUE(capture->Start(&events));
  ASSERT_TRUE(events.WaitFor([&] { return events.LastIs(CaptureState::kNoServer); }, 5s));
  const auto before = std::chrono::steady_clock::now();
  capture->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
}

}  // namespace
}  // namespace tr527
