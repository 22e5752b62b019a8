// The light stream as a user runs it: a keyboard in a host-drawn mode at 100 frames per
// second over its cable (126 LEDs, 7 chunks a frame) and a headset with its twelve light
// reports a frame, each for TR527_STREAM_SECONDS (default 10) with the window hidden. The
// simulated device runs in a child process, so the CPU time and the wake-ups counted are
// the host side's alone: its light thread, its stream thread and a stand-in for the UI
// thread's frame timer. Figures: CPU as a share of one core, wake-ups per second (context
// switches of all threads), frames that arrived, and the latency from the effect step
// that painted a frame to its arrival at the simulator (median, 99th percentile).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devices/family_devices.h"
#include "devices/headset_device.h"
#include "lighting/frame_builder.h"
#include "link/hid_path.h"
#include "sim/simulator.h"

namespace tr527 {
namespace {

using Clock = std::chrono::steady_clock;
using sim::Family;
using sim::LinkKind;

constexpr int kKeyboardLeds = 126;
constexpr size_t kMaxSteps = 1 << 16;

double StreamSeconds() {
  const char* s = std::getenv("TR527_STREAM_SECONDS");
  const double v = s ? std::atof(s) : 10.0;
  return v > 0 ? v : 10.0;
}

int64_t Nanoseconds(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// What the simulated device saw: complete keyboard frames (arrival time and the first
// three bytes) and the headset's light reports.
struct Arrival {
  int64_t at = 0;
  uint8_t bytes[3] = {};
};
struct SimResult {
  std::vector<Arrival> frames;
  uint32_t headsetReports = 0;
  uint32_t badLightReports = 0;
};

bool WriteAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t n) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// One simulated device on a private bus, in a child process forked while this process has
// no other thread. It serves until Finish closes its control pipe, then reports.
class SimChild {
 public:
  explicit SimChild(Family family) : family_(family) {
    char folder[] = "/tmp/tr527-stream-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    root_ = folder;
    bus_ = root_ + "/bus";
    int control[2], results[2];
    if (pipe(control) != 0 || pipe(results) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(control[1]);
      close(results[0]);
      Serve(control[0], results[1]);
      _exit(0);
    }
    close(control[0]);
    close(results[1]);
    control_ = control[1];
    results_ = results[0];
    char ready = 0;
    ok_ = ReadAll(results_, &ready, 1) && ready == 'r';
  }
  ~SimChild() {
    if (control_ >= 0) close(control_);
    if (results_ >= 0) close(results_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  bool ok() const { return ok_; }

  // The path of the device's command collection (the headset has only one).
  std::string CommandPath() const {
    const sim::FamilyTraits& t = sim::Traits(family_);
    link::HidPathParts parts;
    parts.vendorId = t.vendorId;
    parts.productId = t.cableProduct;
    parts.interfaceNumber = t.interfaceNumber;
    parts.collection = t.headsetInterface ? 0 : 4;
    return link::MakeInterfacePath(bus_ + "/" + t.busName, parts);
  }

  SimResult Finish() {
    SimResult r;
    close(control_);
    control_ = -1;
    uint32_t n = 0;
    if (!ReadAll(results_, &n, sizeof n)) return r;
    r.frames.resize(n);
    if (n > 0 && !ReadAll(results_, r.frames.data(), n * sizeof(Arrival))) r.frames.clear();
    ReadAll(results_, &r.headsetReports, sizeof r.headsetReports);
    ReadAll(results_, &r.badLightReports, sizeof r.badLightReports);
    return r;
  }

 private:
  void Serve(int control, int results) {
    std::vector<Arrival> frames;
    sim::FirmwareCounters counters;
    {
      sim::Simulator simulator(bus_);
      const bool plugged = simulator.Plug(family_, sim::LinkChoice::kCable);
      WriteAll(results, plugged ? "r" : "x", 1);
      char c;
      while (read(control, &c, 1) > 0) {
      }
      sim::SimDevice& d = simulator.device(family_);
      for (const sim::FrameArrival& a : d.FrameArrivals()) {
        Arrival out;
        out.at = Nanoseconds(a.at);
        std::copy_n(a.frame.begin(), std::min<size_t>(3, a.frame.size()), out.bytes);
        frames.push_back(out);
      }
      counters = d.Counters();
    }
    const uint32_t n = static_cast<uint32_t>(frames.size());
    WriteAll(results, &n, sizeof n);
    if (n > 0) WriteAll(results, frames.data(), n * sizeof(Arrival));
    WriteAll(results, &counters.headsetReports, sizeof counters.headsetReports);
    WriteAll(results, &counters.badLightReports, sizeof counters.badLightReports);
  }

  Family family_;
  std::string root_;
  std::string bus_;
  pid_t pid_ = -1;
  int control_ = -1;
  int results_ = -1;
  bool ok_ = false;
};

// A keyboard whose host-drawn effect paints a step number into every LED, so that each
// frame tells which step it shows. A value v is sent as v x 255 >> 8 = v - 1.
class SteppedKeyboard : public CQuilletKeyboardDevice {
 public:
  SteppedKeyboard() : stepAt_(kMaxSteps, 0) {}
  int64_t StepAt(uint32_t step) const { return step < stepAt_.size() ? stepAt_[step] : 0; }
  static uint32_t StepOf(const uint8_t* frame) {
    return frame[1] + 255u * frame[0] + 255u * 255u * frame[2];  // red, green, blue digits
  }

 protected:
  void RunKeyboardEffect(int /*mode*/) override {
    const uint32_t step = ++steps_;
    if (step < stepAt_.size()) stepAt_[step] = Nanoseconds(Clock::now());
    const LedColour c{static_cast<uint8_t>(step % 255 + 1),
                      static_cast<uint8_t>(step / 255 % 255 + 1),
                      static_cast<uint8_t>(step / 255 / 255 % 255 + 1), 255};
    for (LedColour& led : LedSpan()) led = c;
  }

 private:
  uint32_t steps_ = 0;  // light thread only
  std::vector<int64_t> stepAt_;
};

struct Usage {
  double cpuSeconds = 0;
  long switches = 0;
};

Usage ProcessUsage() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  Usage r;
  r.cpuSeconds = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                 static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  r.switches = u.ru_nvcsw + u.ru_nivcsw;
  return r;
}

// With TR527_STREAM_THREADS set: each thread's CPU time (ns, from schedstat) and context
// switches so far, on stderr, to see where the time goes.
void PrintThreads(const char* label, double seconds) {
  if (!std::getenv("TR527_STREAM_THREADS")) return;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream sched(task.path() / "schedstat");
    uint64_t ns = 0;
    sched >> ns;
    std::ifstream status(task.path() / "status");
    std::string line;
    long switches = 0;
    while (std::getline(status, line)) {
      if (line.find("ctxt_switches:") != std::string::npos)
        switches += std::atol(line.substr(line.find(':') + 1).c_str());
    }
    std::cerr << label << " thread " << task.path().filename().string() << ": "
              << 100.0 * static_cast<double>(ns) / 1e9 / seconds << " % of a core, "
              << static_cast<double>(switches) / seconds << " switches/s\n";
  }
}

// Calls StreamFrame every `periodMs` for `seconds`, as the frame timer does on the UI
// thread, and reports the process's CPU and wake-ups meanwhile.
void StreamFor(CQuilletUSBDevice& device, int periodMs, double seconds, benchmark::State& state) {
  const Usage before = ProcessUsage();
  const auto start = Clock::now();
  std::thread timer([&] {
    auto next = start;
    const auto end = start + std::chrono::duration<double>(seconds);
    while ((next += std::chrono::milliseconds(periodMs)) < end) {
      std::this_thread::sleep_until(next);
      device.StreamFrame();
    }
  });
  timer.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  PrintThreads(device.GetKind() == kKindHeadset ? "headset" : "keyboard", elapsed);
  const Usage after = ProcessUsage();
  state.SetIterationTime(elapsed);
  state.counters["cpu_pct_of_core"] = 100.0 * (after.cpuSeconds - before.cpuSeconds) / elapsed;
  state.counters["wakeups_per_s"] = static_cast<double>(after.switches - before.switches) / elapsed;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  return v[i];
}

void BM_KeyboardStreamingWired(benchmark::State& state) {
  const double seconds = StreamSeconds();
  for (auto _ : state) {
    SimChild child(Family::kKeyboard);
    if (!child.ok()) {
      state.SkipWithError("simulator did not start");
      return;
    }
    SimResult result;
    {
      SteppedKeyboard kb;
      kb.SetLedCount(kKeyboardLeds);
      auto& ch = kb.CommandChannel();
      if (ch.WiredLink().Open(child.CommandPath(), true, true) != 1) {
        state.SkipWithError("cannot open the keyboard");
        return;
      }
      ch.SetWirelessMode(1);
      ch.SetOpen(true);
      kb.ReadDeviceState();  // information block, light control
      std::vector<uint8_t> positions(kKeyboardLeds);
      for (int i = 0; i < kKeyboardLeds; ++i) positions[i] = static_cast<uint8_t>(i);
      kb.SetFramePositions(positions);
      LightSetting s;
      s.SelectItem = 29;
      kb.ShowLightSetting(s);
      kb.SetPageVisible(false);  // the window is hidden
      kb.StartLightThread();
      StreamFor(kb, 10, seconds, state);
      const FrameUploader::Counts counts = kb.StreamCounts();
      kb.StopWorkers();
      result = child.Finish();
      state.counters["frames_requested"] = static_cast<double>(counts.requested);
      state.counters["frames_replaced"] = static_cast<double>(counts.replaced);
      state.counters["uploads_failed"] = static_cast<double>(counts.failed);
      std::vector<double> latencies;
      for (const Arrival& a : result.frames) {
        const int64_t step = kb.StepAt(SteppedKeyboard::StepOf(a.bytes));
        if (step > 0 && a.at >= step) latencies.push_back(static_cast<double>(a.at - step) / 1e6);
      }
      state.counters["frames_arrived"] = static_cast<double>(result.frames.size());
      state.counters["latency_p50_ms"] = Percentile(latencies, 0.5);
      state.counters["latency_p99_ms"] = Percentile(latencies, 0.99);
    }
  }
}
BENCHMARK(BM_KeyboardStreamingWired)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_HeadsetStreaming(benchmark::State& state) {
  const double seconds = StreamSeconds();
  for (auto _ : state) {
    SimChild child(Family::kHeadset);
    if (!child.ok()) {
      state.SkipWithError("simulator did not start");
      return;
    }
    {
      CQuilletHS6533Device headset;
      headset.SetLedCount(15);
      auto& ch = headset.CommandChannel();
      if (ch.WiredLink().Open(child.CommandPath(), true, true) != 1) {
        state.SkipWithError("cannot open the headset");
        return;
      }
      ch.SetOpen(true);
      LightSetting s;
      s.SelectItem = 0;  // wave
      s.Speed = 2;
      s.Light = 5;
      headset.ShowLightSetting(s);
      headset.SetPageVisible(false);
      headset.StartLightThread();
      StreamFor(headset, 10, seconds, state);
      headset.StopWorkers();
    }
    const SimResult result = child.Finish();
    state.counters["reports_arrived"] = result.headsetReports;
    state.counters["reports_refused"] = result.badLightReports;
  }
}
BENCHMARK(BM_HeadsetStreaming)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Building one frame, without sending it.
void BM_BuildKeyboardFrame(benchmark::State& state) {
  std::vector<LedColour> leds(kKeyboardLeds, LedColour{200, 100, 50, 128});
  std::vector<uint8_t> positions(kKeyboardLeds);
  for (int i = 0; i < kKeyboardLeds; ++i) positions[i] = static_cast<uint8_t>(i);
  KeyboardFrame frame;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BuildKeyboardFrame(leds, positions, kKeyboardLeds, frame));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BuildKeyboardFrame);

void BM_BuildHeadsetFrame(benchmark::State& state) {
  std::vector<LedColour> leds(15, LedColour{255, 128, 1, 200});
  HeadsetFrame reports;
  for (auto _ : state) {
    BuildHeadsetFrame(leds, reports);
    benchmark::DoNotOptimize(reports.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BuildHeadsetFrame);

}  // namespace
}  // namespace tr527
