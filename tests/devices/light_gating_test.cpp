// The light thread runs only while somebody consumes the LED buffer: a visible preview, or
// a device that shows the host's frames. Otherwise it sleeps until a flag changes.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "devices/family_devices.h"
#include "devices/headset_device.h"

namespace tr527 {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct GateRow {
  const char* name;
  int kind;  // 0: a bare device
  uint8_t mode;
  int preview;    // SetPreviewEnabled (window active or hovered)
  bool page;      // SetPageVisible (window shown, device selected)
  int streaming;  // SetStreamingEnabled (light-control flag, suspend)
  bool steps;
  // How the test turns a resting thread back on: 'p' preview, 'v' page, 's' streaming.
  char resume;
  bool closed = false;  // the command channel is closed (device gone)
};

const GateRow kRows[] = {
    {"preview on screen", 0, 2, 1, true, 1, true, 0},
    {"window not active", 0, 2, 0, true, 1, false, 'p'},
    {"window hidden or other device", 0, 2, 1, false, 1, false, 'v'},
    {"light control off", 0, 2, 1, true, 0, false, 's'},
    {"keyboard mode 29 unseen", kKindKeyboard, 29, 0, false, 1, true, 0},
    {"keyboard mode 30 unseen", kKindKeyboard, 30, 0, false, 1, true, 0},
    {"keyboard mode 28, window not active", kKindKeyboard, 28, 0, true, 1, false, 'p'},
    {"keyboard mode 29, light control off", kKindKeyboard, 29, 1, true, 0, false, 0},
    {"headset unseen: it streams while connected", kKindHeadset, 2, 0, false, 1, true, 0},
    {"headset, streaming off", kKindHeadset, 2, 0, false, 0, false, 's'},
    {"channel closed", 0, 2, 1, true, 1, false, 0, true},
};

std::unique_ptr<CQuilletUSBDevice> MakeGated(const GateRow& row) {
  std::unique_ptr<CQuilletUSBDevice> d;
  if (row.kind == kKindKeyboard)
    d = std::make_unique<CQuilletKeyboardDevice>();
  else if (row.kind == kKindHeadset)
    d = std::make_unique<CQuilletHS6533Device>();
  else
    d = std::make_unique<CQuilletUSBDevice>();
  d->SetLedCount(10);
  LightSetting s;
  s.SelectItem = row.mode;
  s.Speed = 4;  // breathing steps on every 2 ms tick
  s.Light = 5;
  d->SetLightSetting(s);
  d->SetPreviewEnabled(row.preview);
  d->SetPageVisible(row.page);
  if (!row.streaming) d->SetStreamingEnabled(0);
  d->CommandChannel().SetOpen(!row.closed);
  return d;
}

TEST(LightGating, StepsOnlyForAVisiblePreviewOrStreamedFramesAndResumesAtOnce) {
  std::vector<std::unique_ptr<CQuilletUSBDevice>> devices;
  for (const GateRow& row : kRows) devices.push_back(MakeGated(row));
  for (auto& d : devices) d->StartLightThread();
  std::this_thread::sleep_for(300ms);
  for (size_t i = 0; i < devices.size(); ++i) {
    const GateRow& row = kRows[i];
    const CQuilletUSBDevice& d = *devices[i];
    if (row.steps) {
      EXPECT_GT(d.EffectSteps(), 50u) << row.name;
    } else {
      EXPECT_EQ(d.EffectSteps(), 0u) << row.name;
      // The start and at most one wake-up from the flags set before it.
      EXPECT_LE(d.LightWakeups(), 2u) << row.name;
    }
  }

  for (size_t i = 0; i < devices.size(); ++i) {
    const GateRow& row = kRows[i];
    CQuilletUSBDevice& d = *devices[i];
    if (!row.resume) continue;
    const auto start = Clock::now();
    if (row.resume == 'p') d.SetPreviewEnabled(1);
    if (row.resume == 'v') d.SetPageVisible(true);
    if (row.resume == 's') d.SetStreamingEnabled(1);
    while (d.EffectSteps() == 0 && Clock::now() - start < 1s) std::this_thread::sleep_for(1ms);
    const auto waited = Clock::now() - start;
    EXPECT_GT(d.EffectSteps(), 0u) << row.name;
    EXPECT_LT(waited, 100ms) << row.name;
  }
  for (auto& d : devices) d->StopWorkers();
}

TEST(LightGating, KeyboardLeavingAHostDrawnModeStopsStepping) {
  CQuilletKeyboardDevice kb;
  kb.SetLedCount(10);
  LightSetting s;
  s.SelectItem = 30;
  kb.SetLightSetting(s);
  kb.SetPreviewEnabled(0);
  kb.CommandChannel().SetOpen(true);
  kb.StartLightThread();
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  while (kb.EffectSteps() == 0 && Clock::now() - start < 2s) std::this_thread::sleep_for(1ms);
  EXPECT_GT(kb.EffectSteps(), 0u);
  s.SelectItem = 2;  // the keyboard runs this mode itself
  kb.SetLightSetting(s);
  // A pass in progress may still finish (late on a loaded machine): wait for a quiet 50 ms.
  uint64_t steps = kb.EffectSteps();
  start = Clock::now();
  for (auto quiet = Clock::now(); Clock::now() - quiet < 50ms && Clock::now() - start < 2s;) {
    std::this_thread::sleep_for(5ms);
    if (kb.EffectSteps() != steps) {
      steps = kb.EffectSteps();
      quiet = Clock::now();
    }
  }
  const uint64_t wakeups = kb.LightWakeups();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(kb.EffectSteps(), steps);
  EXPECT_EQ(kb.LightWakeups(), wakeups);
  kb.StopWorkers();
}

}  // namespace
}  // namespace tr527
