// Start-up of the keyboard on the simulator, from plug to its page showing the settings read
// from the device: the scan and the link opening (plug to command channel open), then the
// start (tables, profile, settings block, pages, light thread). Median of 20 plugs, on the
// cable and on the receiver. The 500 ms the start timer waits after the link opens is a
// fixed delay of the design and is left out of the figures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "devices/connection_manager.h"
#include "devices/device_scanner.h"
#include "sim/simulator.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
}

template <typename Pred>
bool WaitFor(Pred pred, Clock::duration limit) {
  const auto end = Clock::now() + limit;
  while (!pred()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(200us);
  }
  return true;
}

void BM_KeyboardPlugToPage(benchmark::State& state) {
  const bool receiver = state.range(0) != 0;
  for (auto _ : state) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tr527-bench-kbstart-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    setenv("TR527_VIRTUAL_BUS", (dir / "bus").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    {
      tr527::sim::Simulator sim((dir / "bus").string());
      tr527::ConnectionManager manager(nullptr, nullptr);
      manager.CreateDevices();
      tr527::CQuilletFamilyDevice* keyboard = manager.Device(1);
      tr527::DeviceScanner::Callbacks cb;
      cb.deliver = [&](bool arrived, int slot) {
        if (arrived)
          manager.OnDeviceArrived(slot, nullptr);
        else
          manager.OnDeviceRemoved(slot);
        return tr527::SlotEventResult::kHandled;
      };
      tr527::DeviceScanner scanner(manager.Slots(), manager.SlotsLock(), cb);
      scanner.Start();
      std::vector<double> open, start, total;
      for (int i = 0; i < 20; ++i) {
        const auto plugged = Clock::now();
        sim.Plug(tr527::sim::Family::kKeyboard,
                 receiver ? tr527::sim::LinkChoice::kReceiver : tr527::sim::LinkChoice::kCable);
        if (!WaitFor([&] { return keyboard->CommandChannel().IsOpen(); }, 3s)) break;
        const auto opened = Clock::now();
        std::atomic<bool> shown{false};
        // The start timer's work: the online check behind a receiver, then the start.
        keyboard->PostIo([keyboard, &shown] {
          if (!keyboard->CommandChannel().IsWireless() || keyboard->IsWirelessOnline())
            keyboard->StartDevice([&shown] { shown = true; });
        });
        if (!WaitFor([&] { return shown.load(); }, 5s)) break;
        const auto done = Clock::now();
        open.push_back(Ms(opened - plugged));
        start.push_back(Ms(done - opened));
        total.push_back(Ms(done - plugged));
        sim.Unplug(tr527::sim::Family::kKeyboard);
        WaitFor([&] { return !keyboard->CommandChannel().IsOpen(); }, 3s);
        std::this_thread::sleep_for(250ms);  // the scan frees the slots again
      }
      scanner.Stop();
      state.counters["starts"] = static_cast<double>(total.size());
      state.counters["plug_to_open_median_ms"] = Median(open);
      state.counters["start_to_page_median_ms"] = Median(start);
      state.counters["plug_to_page_median_ms"] = Median(total);
      state.counters["plug_to_page_max_ms"] =
          total.empty() ? 0 : *std::max_element(total.begin(), total.end());
    }
    std::filesystem::remove_all(dir);
  }
}
BENCHMARK(BM_KeyboardPlugToPage)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("receiver")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
