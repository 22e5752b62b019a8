// Our library against a private sound server: the headset's actions change the server's
// filters, default sink, voice source and microphone as the user asked, and nothing of ours
// outlives the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/headset_audio.h"
#include "audio/linux_conf_lib.h"
#include "audio/pulse_filters.h"
#include "audio/pulse_server.h"
#include "fake_views.h"
#include "profiles/hs6533_profiledata.h"
#include "support/pulse_test_server.h"

namespace tr527::audio {
namespace {

using test_support::PulseTestServer;

// Four modules: other_out is a plain sink, hs_out is a sink tagged with the headset's ids, and
// hs_mic is a source taken from hs_in's monitor and tagged the same way, standing in for the
// headset microphone.
class PulseFiltersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(
        server_.Start({"module-null-sink sink_name=other_out",
                       "module-null-sink sink_name=hs_out sink_properties='device.vendor.id=0c76 "
                       "device.product.id=1630'",
                       "module-null-sink sink_name=hs_in",
                       "module-remap-source source_name=hs_mic master=hs_in.monitor "
                       "source_properties='device.vendor.id=0c76 device.product.id=1630'"},
                      &error))
        << error;
    setenv("PULSE_SERVER", server_.Server().c_str(), 1);
  }
  // SetUp's setenv overwrites the value on every test, and this unset keeps it from leaking into
  // tests outside the fixture.
  void TearDown() override { unsetenv("PULSE_SERVER"); }

  // The short listing puts one module on each line with its arguments, so the checks below are
  // substring searches.
  std::string Modules() const { return server_.PactlOutput("list modules short"); }

  PulseTestServer server_;
};

TEST_F(PulseFiltersTest, HeadsetActionsChangeTheServer) {
  // A filter of an earlier run that ended without removing it.
  ASSERT_EQ(server_.Pactl("load-module module-null-sink sink_name=tr527_headset_eq_1 >/dev/null"),
            0);
  // The default starts as other_out, so the final check can show the library put it back.
  server_.Pactl("set-default-sink other_out");
  LinuxConfLib* lib = nullptr;
  auto bridge = std::make_unique<AudioSdkBridge>(
      [&lib]() -> std::unique_ptr<AudioConfLib> {
        // No mixer factory is given; this test drives the server only.
        auto made = LinuxConfLib::Create(nullptr);
        lib = made.get();
        return made;
      },
      nullptr);
  CHs6533Profiledata doc;
  HeadsetAudio audio(*bridge, doc, nullptr);
  test::FakeVoiceView voice;
  test::FakeMagicView magic;
  audio.SetViews(&voice, &magic);
  audio.InitAudio();
  ASSERT_NE(lib, nullptr);
  ASSERT_TRUE(audio.Available());
  EXPECT_FALSE(magic.unavailable);
  lib->Flush();
  EXPECT_EQ(Modules().find("tr527_headset_eq_1"), std::string::npos);

  audio.SelectEqPreset(1);
  lib->Flush();
  std::string modules = Modules();
  // Preset 1 must load the caps Eq10X2 filter on hs_out, with the ten band gains in order as its
  // control list.
  EXPECT_NE(modules.find("master=hs_out plugin=caps label=Eq10X2 control=7,11,2,-3,-1,4,9,12,9,5"),
            std::string::npos)
      << modules;
  // rfind at position 0 is a prefix test: the default sink must now be the equaliser's.
  EXPECT_EQ(server_.PactlOutput("get-default-sink").rfind("tr527_headset_eq", 0), 0u);

  // Band 9 is the last entry of the control list, so the 5 must become -6.
  voice.bands[9] = -6;
  audio.SetEqBand(9);
  lib->Flush();
  modules = Modules();
  EXPECT_NE(modules.find("control=7,11,2,-3,-1,4,9,12,9,-6"), std::string::npos) << modules;
  // The filter carrying the old values must be gone, not merely joined by the new one.
  EXPECT_EQ(server_.PactlOutput("list sinks short").find("control=7,11,2,-3,-1,4,9,12,9,5"),
            std::string::npos);

  // The fake view's switch is read by ToggleVoiceChanger; voice 2 is expected to load a pitchScale
  // filter with control 1.5.
  magic.on = true;
  audio.ToggleVoiceChanger();
  audio.SelectVoice(2);
  lib->Flush();
  EXPECT_NE(server_.PactlOutput("list sources short").find(kVoiceSource), std::string::npos);
  EXPECT_NE(Modules().find("label=pitchScale control=1.5"), std::string::npos) << Modules();
  magic.on = false;
  // With the switch off, the voice source must leave the server.
  audio.ToggleVoiceChanger();
  lib->Flush();
  EXPECT_EQ(server_.PactlOutput("list sources short").find(kVoiceSource), std::string::npos);

  // A mic level of 37 must become a 37% volume on hs_mic, and the first mute toggle from unmuted
  // must leave it muted.
  voice.micLevel = 37;
  audio.SetMicVolume();
  audio.ToggleMicMute();
  lib->Flush();
  const std::string volume = server_.PactlOutput("get-source-volume hs_mic");
  EXPECT_NE(volume.find("37%"), std::string::npos) << volume;
  EXPECT_NE(server_.PactlOutput("get-source-mute hs_mic").find("yes"), std::string::npos);

  // Destroying the bridge destroys the library, which must unload every tr527_ module and restore
  // other_out as the default sink.
  bridge.reset();  // the library goes, and our filters with it
  EXPECT_EQ(Modules().find("tr527_"), std::string::npos) << Modules();
  EXPECT_EQ(server_.PactlOutput("get-default-sink"), "other_out\n");
}

TEST_F(PulseFiltersTest, NoServerMeansNoLibrary) {
  // Overrides SetUp's address with a socket that cannot exist; Create must give up within 500 ms
  // and return null.
  setenv("PULSE_SERVER", "unix:/nonexistent/tr527-no-server", 1);
  EXPECT_EQ(LinuxConfLib::Create(nullptr, std::chrono::milliseconds(500)), nullptr);
}

// Hand-run measurements (DISABLED_), figures printed:
//   tr527_audio_tests --gtest_also_run_disabled_tests --gtest_filter='*Measure*'

double Ms(std::chrono::steady_clock::duration d) {
  // Converts to milliseconds as a double, keeping the fractions below 1 ms.
  return std::chrono::duration<double, std::milli>(d).count();
}

// From the page's call for a moved band slider to the server holding a filter with the new
// value: a second connection asks the server for its modules until one carries it.
TEST_F(PulseFiltersTest, DISABLED_MeasureEqSliderToServer) {
  LinuxConfLib* lib = nullptr;
  auto bridge = std::make_unique<AudioSdkBridge>(
      [&lib]() -> std::unique_ptr<AudioConfLib> {
        auto made = LinuxConfLib::Create(nullptr);
        lib = made.get();
        return made;
      },
      nullptr);
  CHs6533Profiledata doc;
  HeadsetAudio audio(*bridge, doc, nullptr);
  test::FakeVoiceView voice;
  test::FakeMagicView magic;
  audio.SetViews(&voice, &magic);
  audio.InitAudio();
  ASSERT_TRUE(lib && audio.Available());
  // Preset 5's first nine bands are 0, as the wanted strings below assume.
  audio.SelectEqPreset(5);
  lib->Flush();
  // A separate connection polls the modules, so the check does not go through the library under
  // test.
  const std::unique_ptr<PulseServer> observer = PulseServer::Connect(std::chrono::seconds(2));
  ASSERT_NE(observer, nullptr);

  std::vector<double> calls, served;
  for (int i = 0; i < 20; ++i) {
    // Alternates -6 (i = 0) and 6, so every move differs from the previous value and needs a new
    // filter.
    const int value = i % 2 ? 6 : -6;
    const std::string wanted = "control=0,0,0,0,0,0,0,0,0," + std::to_string(value);
    voice.bands[9] = value;
    const auto t0 = std::chrono::steady_clock::now();
    audio.SetEqBand(9);
    const auto t1 = std::chrono::steady_clock::now();
    bool seen = false;
    // Polls without sleeping for up to 5 s from t0, so the served time is limited only by how fast
    // the server answers.
    while (!seen && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5)) {
      for (const PulseModule& m : observer->Modules()) {
        const size_t at = m.argument.find(wanted);
        // The wanted text must end the argument, so a longer value that merely begins with it does
        // not count.
        seen = seen || (at != std::string::npos && at + wanted.size() == m.argument.size());
      }
    }
    const auto t2 = std::chrono::steady_clock::now();
    ASSERT_TRUE(seen) << wanted;
    // calls is how long SetEqBand itself took; served runs until the server holds the new filter.
    calls.push_back(Ms(t1 - t0));
    served.push_back(Ms(t2 - t0));
    lib->Flush();  // the old filter gone before the next move
  }
  std::sort(calls.begin(), calls.end());
  std::sort(served.begin(), served.end());
  // With 20 sorted values the median is the mean of the 10th and 11th, indices 9 and 10; this
  // holds only for the loop's count of 20.
  auto median = [](const std::vector<double>& v) { return (v[9] + v[10]) / 2; };
  printf("equaliser band moved -> filter with the new value in the server, 20 moves:\n");
  printf("  median %.2f ms  min %.2f  max %.2f\n", median(served), served.front(), served.back());
  printf("  the page's call itself: median %.3f ms  max %.3f ms\n", median(calls), calls.back());
}

// Time on a CPU of all threads of `pid`, in ns (the scheduler's own count: finer than the
// clock ticks of /proc/<pid>/stat, which a 10 s run at well under 1 % would hardly move).
double CpuNs(pid_t pid) {
  // Sums the first field of each thread's schedstat, its time on a CPU in ns.
  double ns = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream in(task.path() / "schedstat");
    double run = 0;
    // A thread that ends during the scan leaves an unreadable file, and it is skipped.
    if (in >> run) ns += run;
  }
  return ns;
}

// The sound server's CPU while it plays 10 s of a 48 kHz stereo signal into the headset's
// sink, once straight and once through the equaliser filter.
TEST(EqFilterCost, DISABLED_MeasureServerCpuAt48kStereo) {
  PulseTestServer server;
  std::string error;
  ASSERT_TRUE(server.Start({"module-null-sink sink_name=hs_out rate=48000 channels=2 "
                            "sink_properties='device.vendor.id=0c76 device.product.id=1630'"},
                           &error))
      << error;
  setenv("PULSE_SERVER", server.Server().c_str(), 1);
  // 48000 × 10 = 480000 frames of two 16-bit samples, so 1,920,000 bytes of raw signal.
  constexpr int kRate = 48000, kSeconds = 10;
  const std::string file = server.Folder() + "/signal.raw";
  {
    // 100 Hz, 1 kHz and 6 kHz together, a quarter scale each, left and right apart.
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < kRate * kSeconds; ++i) {
      const double t = double(i) / kRate;
      // Each sine is scaled by 0.25, so the sum stays within ±0.75 and times 32767 fits an int16.
      const double v = 0.25 * (std::sin(2 * M_PI * 100 * t) + std::sin(2 * M_PI * 1000 * t) +
                               std::sin(2 * M_PI * 6000 * t));
      const int16_t left = static_cast<int16_t>(32767 * v);
      // The right channel is the left one negated, so the two channels carry different samples.
      const int16_t right = static_cast<int16_t>(-32767 * v);
      out.write(reinterpret_cast<const char*>(&left), 2);
      out.write(reinterpret_cast<const char*>(&right), 2);
    }
  }
  // The share of one core is CPU ns / 1e9 / wall seconds × 100; for example 0.2 s of CPU over 10 s
  // is 2 %.
  auto play = [&](const std::string& sink) {
    const double before = CpuNs(server.Pid());
    const auto t0 = std::chrono::steady_clock::now();
    // pacat plays the whole file before it returns, so the wall time is about the signal's 10 s.
    const int rc = std::system(
        ("PULSE_SERVER='" + server.Server() +
         "' pacat --raw --rate=48000 --channels=2 --format=s16le --device=" + sink + " < " + file)
            .c_str());
    const double seconds = Ms(std::chrono::steady_clock::now() - t0) / 1000;
    const double ns = CpuNs(server.Pid()) - before;
    EXPECT_EQ(rc, 0);
    return std::pair{100.0 * ns / 1e9 / seconds, seconds};
  };
  const auto [plain, plainSeconds] = play("hs_out");
  const std::unique_ptr<PulseServer> connection = PulseServer::Connect(std::chrono::seconds(2));
  ASSERT_NE(connection, nullptr);
  PulseFilters filters(*connection, "hs_out", "");
  // Applying the equaliser makes its sink the default, which is how the filter's sink name is
  // found below.
  ASSERT_TRUE(filters.ApplyEqualiser(true, {7, 11, 2, -3, -1, 4, 9, 12, 9, 5}));
  const std::optional<std::string> eqSink = connection->DefaultSink();
  ASSERT_TRUE(eqSink && eqSink->rfind(kEqSinkPrefix, 0) == 0);
  const auto [filtered, filteredSeconds] = play(*eqSink);
  // Removes the filter before the figures are printed, so the server is left as it started.
  filters.RemoveOurFilters();
  printf("sound server CPU, %d s of 48 kHz stereo (share of one core):\n", kSeconds);
  printf("  straight into the headset sink   %.2f %%  (%.1f s)\n", plain, plainSeconds);
  printf("  through the equaliser filter     %.2f %%  (%.1f s)\n", filtered, filteredSeconds);
  printf("  the filter's own cost            %.2f %%\n", filtered - plain);
  unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace tr527::audio
