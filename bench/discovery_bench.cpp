// The scan and the device workers at rest: CPU time and wake-ups per second, and how soon
// a plugged device is delivered. Durations: TR527_BENCH_SECONDS (default 30 for the idle scan).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "devices/device_scanner.h"
#include "devices/quillet_usb_device.h"
#include "sim/simulator.h"

namespace {

using namespace std::chrono_literals;
using tr527::DeviceScanner;
using tr527::SlotEventResult;

// Reads the run length from TR527_BENCH_SECONDS, or returns the fallback when it is unset. A
// non-numeric value parses as 0 and is raised to 1, so "0" or "abc" gives 1 second, while "45"
// gives 45.
int Seconds(int fallback) {
  const char* v = std::getenv("TR527_BENCH_SECONDS");
  return v ? std::max(1, std::atoi(v)) : fallback;
}

// The folder name carries the process id, so two runs at once get separate buses. Leftovers from
// an earlier run are removed first, and TR527_VIRTUAL_BUS is pointed at the folder before any
// simulator or scanner is built in the iteration.
std::string FreshBus(const char* name) {
  const auto dir = std::filesystem::temp_directory_path() /
                   (std::string("tr527-bench-") + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  setenv("TR527_VIRTUAL_BUS", dir.c_str(), 1);
  return dir.string();
}

// Plugs every family on both links and lets the scan settle. It then measures only a later window,
// so the counters show the scan at rest and not the claiming of the devices.
void BM_IdleScanAllDevicesPlugged(benchmark::State& state) {
  for (auto _ : state) {
    const std::string bus = FreshBus("idle");
    tr527::sim::Simulator sim(bus);
    for (auto f : tr527::sim::kAllFamilies) sim.Plug(f, tr527::sim::LinkChoice::kBoth);
    tr527::SlotTable slots = tr527::DeviceCatalogue();
    std::mutex lock;
    std::atomic<int> arrived{0};
    DeviceScanner scanner(slots, lock,
                          {[&](bool a, int) {
                             if (a) ++arrived;
                             return SlotEventResult::kHandled;
                           },
                           nullptr});
    scanner.Start();
    // This one-second wait is outside the window. The scan's first cycles, which find and claim
    // the devices, add to neither the cycle count nor the CPU difference.
    std::this_thread::sleep_for(1s);
    const uint64_t cycles0 = scanner.Cycles(), cpu0 = scanner.CpuMicroseconds();
    const int seconds = Seconds(30);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const uint64_t cycles1 = scanner.Cycles(), cpu1 = scanner.CpuMicroseconds();
    scanner.Stop();
    state.counters["slots_claimed"] = arrived.load();
    // Both rates are differences over the window divided by its length. For example, 1500 µs of
    // scan CPU over 30 s gives 50 µs/s.
    state.counters["scan_cpu_us_per_s"] = static_cast<double>(cpu1 - cpu0) / seconds;
    state.counters["scan_wakeups_per_s"] = static_cast<double>(cycles1 - cycles0) / seconds;
    std::filesystem::remove_all(bus);
  }
}
BENCHMARK(BM_IdleScanAllDevicesPlugged)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PlugToArrived(benchmark::State& state) {
  for (auto _ : state) {
    const std::string bus = FreshBus("plug");
    tr527::sim::Simulator sim(bus);
    tr527::SlotTable slots = tr527::DeviceCatalogue();
    std::mutex lock;
    std::atomic<int64_t> arrivedAt{0};
    DeviceScanner scanner(slots, lock,
                          {[&](bool a, int slot) {
                             if (a && slot == 8)
                               arrivedAt =
                                   std::chrono::steady_clock::now().time_since_epoch().count();
                             return SlotEventResult::kHandled;
                           },
                           nullptr});
    scanner.Start();
    std::vector<double> ms;
    for (int i = 0; i < 20; ++i) {
      // The stamp is cleared before each plug, so a stamp left from the previous round cannot end
      // this round's wait early.
      arrivedAt = 0;
      const auto plugged = std::chrono::steady_clock::now();
      sim.Plug(tr527::sim::Family::kMousepad, tr527::sim::LinkChoice::kCable);
      // Polls every 200 µs for at most 2 s, so each sample may read up to about 0.2 ms late.
      while (arrivedAt == 0 && std::chrono::steady_clock::now() - plugged < 2s)
        std::this_thread::sleep_for(200us);
      // Turns the stored tick count back into a time_point, then takes its distance from the plug
      // time in milliseconds.
      ms.push_back(std::chrono::duration<double, std::milli>(
                       std::chrono::steady_clock::time_point(
                           std::chrono::steady_clock::duration(arrivedAt.load())) -
                       plugged)
                       .count());
      sim.Unplug(tr527::sim::Family::kMousepad);
      std::this_thread::sleep_for(250ms);  // the scan frees the slots again
    }
    scanner.Stop();
    std::sort(ms.begin(), ms.end());
    // Exactly 20 samples are always pushed. After sorting, indexes 9 and 10 are the two middle
    // values, and their mean is the median.
    state.counters["plug_to_arrived_median_ms"] = (ms[9] + ms[10]) / 2;
    state.counters["plug_to_arrived_max_ms"] = ms.back();
    std::filesystem::remove_all(bus);
  }
}
BENCHMARK(BM_PlugToArrived)->Iterations(1)->Unit(benchmark::kSecond);

// Wake-ups of one device's light thread: channel closed (idle device), breathing with its
// preview off screen (window hidden, another device selected), and breathing at speed 0
// and 4 on screen.
void BM_LightThreadWakeups(benchmark::State& state) {
  // A speed of -1 selects the closed-channel case. It is mapped to Speed 0 below, so only the
  // channel state differs from the {0, 1} case.
  const int speed = static_cast<int>(state.range(0));  // -1: channel closed
  const bool onScreen = state.range(1) != 0;
  for (auto _ : state) {
    tr527::CQuilletUSBDevice d;
    d.SetLedCount(170);
    tr527::LightSetting s;
    s.SelectItem = 2;
    s.Speed = static_cast<uint8_t>(speed < 0 ? 0 : speed);
    s.Light = 5;
    d.SetLightSetting(s);
    d.SetPageVisible(onScreen);
    d.CommandChannel().SetOpen(speed >= 0);
    d.StartLightThread();
    // Capped at 5 s. With the default of 30 s, each case runs 5 s.
    const int seconds = std::min(Seconds(30), 5);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // Both counters are read before StopWorkers, so the wake-ups of shutting down are not
    // included.
    const double wakeups = static_cast<double>(d.LightWakeups()) / seconds;
    const double steps = static_cast<double>(d.EffectSteps()) / seconds;
    d.StopWorkers();
    state.counters["wakeups_per_s"] = wakeups;
    state.counters["effect_steps_per_s"] = steps;
  }
}
// Four cases: closed channel; speed 0 hidden; speed 0 shown; speed 4 shown.
BENCHMARK(BM_LightThreadWakeups)
    ->Args({-1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({4, 1})
    ->ArgNames({"speed", "on_screen"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// How soon a resting light thread steps again once its preview comes on screen.
void BM_LightThreadResume(benchmark::State& state) {
  for (auto _ : state) {
    tr527::CQuilletUSBDevice d;
    d.SetLedCount(170);
    tr527::LightSetting s;
    s.SelectItem = 2;
    s.Speed = 4;
    d.SetLightSetting(s);
    d.SetPageVisible(false);
    d.CommandChannel().SetOpen(true);
    d.StartLightThread();
    std::vector<double> us;
    for (int i = 0; i < 50; ++i) {
      // Each of the 50 rounds hides the preview and waits 20 ms so the thread can come to rest. It
      // then shows the preview and spins with yield until the step count moves; the time to that
      // first step is the sample.
      d.SetPageVisible(false);
      std::this_thread::sleep_for(20ms);
      const uint64_t before = d.EffectSteps();
      const auto shown = std::chrono::steady_clock::now();
      d.SetPageVisible(true);
      while (d.EffectSteps() == before) std::this_thread::yield();
      us.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - shown)
              .count());
    }
    d.StopWorkers();
    std::sort(us.begin(), us.end());
    // With 50 sorted samples, index 25 is the upper of the two middle values.
    state.counters["resume_median_us"] = us[us.size() / 2];
    state.counters["resume_max_us"] = us.back();
  }
}
BENCHMARK(BM_LightThreadResume)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
