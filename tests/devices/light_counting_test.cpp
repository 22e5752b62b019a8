// How each family's light thread counts and when it runs the effect of its mode, driven
// pass by pass with a clock the test sets (a counted step is 2 ms of clock).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "devices/family_devices.h"
#include "devices/headset_device.h"
#include "devices/mouse_device.h"
#include "devices/mousepad_device.h"

namespace tr527 {
namespace {

// The keyboard's and the mouse's own effects, counted by mode.
class CountingKeyboard : public CQuilletKeyboardDevice {
 public:
  std::vector<int> modes;

 protected:
  void RunKeyboardEffect(int mode) override { modes.push_back(mode); }
};

class CountingMouse : public CQuilletMouseDevice {
 public:
  int wave = 0, groupRun = 0, reactive = 0;

 protected:
  void MouseWave() override { ++wave; }
  void MouseGroupRun() override { ++groupRun; }
  void MouseReactive() override { ++reactive; }
};

void Mode(CQuilletFamilyDevice& d, uint8_t mode, uint8_t speed) {
  LightSetting s;
  s.SelectItem = mode;
  s.Speed = speed;
  s.Light = 5;
  d.ShowLightSetting(s);
}

// Steps run in `passes` passes 2 ms apart.
uint64_t StepsIn(CQuilletUSBDevice& d, int passes, uint32_t& now) {
  const uint64_t before = d.EffectSteps();
  for (int i = 0; i < passes; ++i) d.RunLightPass(now += kLightTickMs);
  return d.EffectSteps() - before;
}

TEST(LightCounting, EachModeStepsAtItsRowsPace) {
  struct Row {
    const char* name;
    std::function<std::unique_ptr<CQuilletFamilyDevice>()> make;
    uint8_t mode;
    uint8_t speed;
    uint64_t stepsIn80;
  };
  auto pad = [] { return std::make_unique<CQuilletMousePadDevice>(); };
  auto headset = [] { return std::make_unique<CQuilletHS6533Device>(); };
  auto mouse = [] { return std::make_unique<CQuilletMouseDevice>(); };
  auto keyboard = [] { return std::make_unique<CQuilletKeyboardDevice>(); };
  const Row rows[] = {
      {"mousepad mirrored run, speed 0", pad, 7, 0, 10},
      {"mousepad mirrored run, speed 4", pad, 7, 4, 80},
      {"mousepad custom (mode 5)", pad, 5, 0, 80},
      {"headset chase, speed 2", headset, 6, 2, 20},
      {"headset custom (mode 9)", headset, 9, 0, 80},
      {"mouse group run, speed 0 (row 5)", mouse, 5, 0, 5},
      {"mouse four-colour breathing, speed 1 (row 2)", mouse, 7, 1, 13},
      {"mouse off (row 10)", mouse, 10, 3, 40},
      {"mouse custom (mode 11)", mouse, 11, 0, 80},
      {"keyboard mode 2, speed 0 (row 2)", keyboard, 2, 0, 6},
      {"keyboard mode 16, speed 4 (row 16)", keyboard, 16, 4, 26},
      {"keyboard mode 26, speed 1 (row 5)", keyboard, 26, 1, 16},
      {"keyboard mode 27, speed 2 (row 23)", keyboard, 27, 2, 26},
      {"keyboard mode 29, any speed", keyboard, 29, 0, 40},
      {"keyboard mode 19 (custom)", keyboard, 19, 0, 80},
      {"keyboard mode 31 (custom)", keyboard, 31, 0, 80},
  };
  for (const Row& row : rows) {
    auto d = row.make();
    d->SetLedCount(15);
    Mode(*d, row.mode, row.speed);
    uint32_t now = 0;
    EXPECT_EQ(StepsIn(*d, 80, now), row.stepsIn80) << row.name;
  }
}

TEST(LightCounting, KeyboardCountsClockAdvancesOfTwoMilliseconds) {
  CountingKeyboard kb;
  kb.SetLedCount(10);
  Mode(kb, 29, 0);
  // A pass 1 ms after the last counted one does not count; mode 29 runs at the second
  // counted advance.
  for (uint32_t now : {100u, 101u, 102u, 103u, 104u, 105u, 106u, 107u, 108u}) kb.RunLightPass(now);
  EXPECT_EQ(kb.modes, (std::vector<int>{29, 29}));  // counted at 100, 102, 104, 106, 108
}

TEST(LightCounting, AModeChangeKeepsTheCounter) {
  CQuilletMousePadDevice pad;
  pad.SetLedCount(15);
  Mode(pad, 7, 0);  // every 8 counted steps
  uint32_t now = 0;
  EXPECT_EQ(StepsIn(pad, 5, now), 0u);
  Mode(pad, 3, 0);  // static, also every 8
  EXPECT_EQ(StepsIn(pad, 2, now), 0u);
  EXPECT_EQ(StepsIn(pad, 1, now), 1u) << "the eighth counted step since the last run";
}

TEST(LightCounting, TheMousesOwnEffectsRunFromTheirModes) {
  CountingMouse mouse;
  mouse.SetLedCount(10);
  uint32_t now = 0;
  for (uint8_t mode : {0, 5, 6}) {
    Mode(mouse, mode, 4);
    StepsIn(mouse, 10, now);
  }
  EXPECT_EQ(mouse.wave, 10);
  EXPECT_EQ(mouse.groupRun, 5);  // row 5 at speed 4: every 2
  EXPECT_EQ(mouse.reactive, 10);
}

}  // namespace
}  // namespace tr527
