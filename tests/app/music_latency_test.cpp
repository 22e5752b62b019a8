// Hand-run measurement (DISABLED_): how long a tone takes from the sound server to the
// keyboard's LEDs, through the whole app: capture of the default output's monitor, spectrum,
// bands on the UI thread, the keyboard in mode 29 and its streamed frames on the simulator.
//   tr527_app_tests --gtest_also_run_disabled_tests --gtest_filter='*MeasureToneToKeyboard*'
#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "app/music_lighting.h"
#include "support/pulse_test_server.h"
#include "support/simulated_app.h"

namespace tr527 {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Matches the null sink's rate=48000 in the server set-up.
constexpr uint32_t kRate = 48000;
// 480 frames; at two channels of 16-bit samples that is 1920 bytes, the chunkBytes below.
constexpr size_t kChunkFrames = kRate / 100;  // 10 ms

// One entry per tone, written by the player thread under the lock.
struct Onset {
  Clock::time_point at;   // the first tone chunk was in the stream's buffer
  pa_usec_t latency = 0;  // the playback stream's latency the server reported then
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Starts a private sound server whose null sink is the default output, points the app at it, plugs
// a simulated keyboard in light mode 29 and waits until music capture runs. A player thread writes
// silence and tone bursts. Each tone's onset is then matched to the simulator's frame arrivals, to
// find the first frame that differs from the quiet one before it.
TEST(MusicLatency, DISABLED_MeasureToneToKeyboardFrame) {
  test_support::PulseTestServer server;
  std::string error;
  ASSERT_TRUE(server.Start({"module-null-sink sink_name=speakers rate=48000 channels=2"}, &error))
      << error;
  ASSERT_EQ(server.Pactl("set-default-sink speakers"), 0);
  // Set before the app starts, so capture connects to this server.
  qputenv("PULSE_SERVER", QByteArray::fromStdString(server.Server()));
  test_support::SimulatedApp::LoadSkin();
  test_support::SimulatedApp app;
  app.SetUp();
  app.Start();
  app.PlugKeyboard();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  CQuilletFamilyDevice* keyboard = app.Keyboard();
  LightSetting mode29 = keyboard->GetLightSetting();
  mode29.SelectItem = 29;
  keyboard->SetLightSetting(mode29);
  MusicLighting* music = app.Window().Music();
  ASSERT_NE(music, nullptr);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return music->Status().state == CaptureState::kRunning; }, 5000));
  sim::SimDevice& device = app.Sim().device(sim::Family::kKeyboard);

  const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 2};
  // Four bytes per frame: two channels of two bytes.
  const uint32_t chunkBytes = static_cast<uint32_t>(kChunkFrames * 4);
  // Two chunks ahead: the server's own buffering stays small and is quoted apart.
  const pa_buffer_attr attr{static_cast<uint32_t>(-1), 2 * chunkBytes, static_cast<uint32_t>(-1),
                            static_cast<uint32_t>(-1), static_cast<uint32_t>(-1)};
  int paError = 0;
  pa_simple* out = pa_simple_new(server.Server().c_str(), "tr527-latency", PA_STREAM_PLAYBACK,
                                 nullptr, "tone", &format, nullptr, &attr, &paError);
  ASSERT_NE(out, nullptr) << pa_strerror(paError);

  // Interleaved stereo, two samples per frame.
  std::vector<int16_t> silence(kChunkFrames * 2, 0);
  std::vector<int16_t> tone(kChunkFrames * 2);
  for (size_t i = 0; i < kChunkFrames; ++i) {
    // 1 kHz, half scale: a whole number of periods per chunk, so chunks join smoothly.
    const auto v = static_cast<int16_t>(
        16000 * std::sin(2 * std::numbers::pi * 1000.0 * double(i) / double(kRate)));
    // The same sample goes to both channels.
    tone[2 * i] = tone[2 * i + 1] = v;
  }
  constexpr int kTrials = 20;
  std::mutex lock;
  std::vector<Onset> onsets;
  std::atomic<bool> done{false};
  std::thread player([&] {
    auto play = [&](const std::vector<int16_t>& chunk, int count) {
      for (int i = 0; i < count; ++i) pa_simple_write(out, chunk.data(), chunkBytes, nullptr);
    };
    // One second of silence, 100 chunks of 10 ms, lets capture and the keyboard settle into a
    // quiet frame.
    play(silence, 100);
    // Each trial writes 20 tone chunks, 200 ms to match kToneMs, then 500 ms of silence. The onset
    // time is taken right after the first tone chunk, with the latency the server reports at that
    // moment.
    for (int t = 0; t < kTrials; ++t) {
      play(tone, 1);
      Onset o{Clock::now(), pa_simple_get_latency(out, nullptr)};
      {
        std::lock_guard g(lock);
        onsets.push_back(o);
      }
      play(tone, 19);
      play(silence, 50);
    }
    pa_simple_drain(out, nullptr);
    done = true;
  });
  while (!done) QTest::qWait(20);
  player.join();
  pa_simple_free(out);
  const std::string sources = server.PactlOutput("list sources");

  const std::vector<sim::FrameArrival> frames = device.FrameArrivals();
  ASSERT_FALSE(frames.empty());
  constexpr double kToneMs = 200;
  std::vector<double> total, beyond, onsetTotal, onsetBeyond;
  int unsteady = 0;
  for (const Onset& o : onsets) {
    auto first = std::find_if(frames.begin(), frames.end(),
                              [&](const sim::FrameArrival& f) { return f.at >= o.at; });
    // A tone is skipped when no frame came after it or no frame came before it to compare with.
    if (first == frames.begin() || first == frames.end()) continue;
    const std::vector<uint8_t>& quiet = std::prev(first)->frame;
    // Counts onsets where the two frames just before still differed, so the lights had not
    // settled.
    if (std::prev(first) != frames.begin() && std::prev(first, 2)->frame != quiet) ++unsteady;
    auto lit = std::find_if(first, frames.end(),
                            [&](const sim::FrameArrival& f) { return f.frame != quiet; });
    if (lit == frames.end()) continue;
    total.push_back(Ms(lit->at - o.at));
    // The server reports latency in microseconds, so dividing by 1000 gives the milliseconds
    // subtracted here.
    beyond.push_back(total.back() - double(o.latency) / 1000.0);
    // A change later than the tone's length after its buffering shows the tone's end, not
    // its onset: the onset's band difference was too small by the third frame fed.
    if (beyond.back() < kToneMs) {
      onsetTotal.push_back(total.back());
      onsetBeyond.push_back(beyond.back());
    }
  }
  // Every onset must have found a changed frame; skipped tones leave total shorter.
  ASSERT_EQ(total.size(), onsets.size()) << "a tone the keyboard never showed";
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // With 20 values this is the mean of the 10th and 11th after sorting.
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  auto p95 = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // The value at rank ceil(0.95·n): for 20 values, the 19th.
    return v[static_cast<size_t>(std::ceil(0.95 * double(v.size()))) - 1];
  };
  std::vector<double> buffering;
  for (const Onset& o : onsets) buffering.push_back(double(o.latency) / 1000.0);
  std::ifstream loadavg("/proc/loadavg");
  std::string load;
  std::getline(loadavg, load);
  printf("tone onset -> first keyboard frame showing it, %zu tones (load average %s):\n",
         total.size(), load.c_str());
  printf("  total               median %.1f ms  p95 %.1f ms  min %.1f  max %.1f\n", median(total),
         p95(total), *std::min_element(total.begin(), total.end()),
         *std::max_element(total.begin(), total.end()));
  printf("  playback buffering  median %.1f ms (the stream's latency the server reported)\n",
         median(buffering));
  printf("  beyond it           median %.1f ms  p95 %.1f ms\n", median(beyond), p95(beyond));
  if (!onsetTotal.empty()) {
    printf(
        "  shown while the tone played: %zu of %zu; of those: total median %.1f ms  p95 %.1f ms,"
        " beyond the buffering median %.1f ms  p95 %.1f ms\n",
        onsetTotal.size(), total.size(), median(onsetTotal), p95(onsetTotal), median(onsetBeyond),
        p95(onsetBeyond));
  }
  printf("  silent frames that still changed just before an onset: %d\n", unsteady);
  printf("  each tone (ms):");
  for (double t : total) printf(" %.0f", t);
  printf("\n");
  // Prints the monitor source's latency line only when the listing holds both the name and a later
  // Latency line.
  const size_t monitor = sources.find("Name: speakers.monitor");
  const size_t line = sources.find("Latency:", monitor);
  if (monitor != std::string::npos && line != std::string::npos)
    printf("  monitor source: %s\n", sources.substr(line, sources.find('\n', line) - line).c_str());
  // The app is torn down before the variable is cleared, so nothing reconnects without it.
  app.TearDown();
  qunsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace tr527
