/*
 * Checks PlayCustomEffect, which on each call advances a list of user-defined lighting steps by
 * the clock value it is given and paints the current step into a row of LEDs. Player bundles the
 * step list, the player state carried between calls, a device setting and five LEDs preset to
 * kBefore, so each test only picks the steps and the times of its calls. The list's index and the
 * state's step_start, phase and flash fields are read back to see which step ran and when.
 */
#include <gtest/gtest.h>

#include <vector>

#include "lighting/custom_effect_player.h"
#include "lighting/effect_tables.h"

namespace tr527 {
namespace {

// No step paints this colour, so LEDs that a step leaves alone can be told apart from painted
// ones.
const LedColour kBefore{9, 8, 7, 6};

struct Player {
  EffectStepList list;
  CustomPlayerState state;
  // Speed 4 paces flash steps at 200 ms.
  LightSetting setting{.Speed = 4};
  std::vector<LedColour> leds = std::vector<LedColour>(5, kBefore);

  explicit Player(std::vector<LedEffectStep> steps) { ReplaceEffectSteps(list, std::move(steps)); }
  void Play(uint32_t now) { PlayCustomEffect(list, state, setting, leds, now); }
};

TEST(CustomEffectPlayerTest, EmptyEffectPaintsDark) {
  Player p({});
  p.Play(1000);
  for (const LedColour& led : p.leds) EXPECT_EQ(led, (LedColour{0, 0, 0, 0}));
}

// With Time 0 the step ends on every call, and the one-step list comes back to it with step_start
// set to the current time.
TEST(CustomEffectPlayerTest, TimeZeroRestartsTheOnlyStepEveryCall) {
  Player p({LedEffectStep{.mode = kStepStatic, .brightness = 5, .Time = 0}});
  for (uint32_t now = 500; now < 505; ++now) {
    p.Play(now);
    EXPECT_EQ(p.list.index, 0);
    EXPECT_EQ(p.state.step_start, now);
  }
}

TEST(CustomEffectPlayerTest, StepsAdvanceAfterTheirTimeAndWrap) {
  Player p({LedEffectStep{.mode = kStepPause, .Time = 10},
            LedEffectStep{.mode = kStepPause, .Time = 20}});
  p.Play(100);  // first call: the step starts now
  // A step ends only when now − step_start exceeds its Time. At 110 the elapsed 10 keeps step 0;
  // at 111 step 1 starts; at 131 its 20 ms keep it; at 132 the list wraps back to step 0.
  p.Play(110);
  EXPECT_EQ(p.list.index, 0);  // 10 ms is not more than Time
  p.Play(111);
  EXPECT_EQ(p.list.index, 1);
  p.Play(131);
  EXPECT_EQ(p.list.index, 1);
  p.Play(132);
  EXPECT_EQ(p.list.index, 0);
}

TEST(CustomEffectPlayerTest, NegativeTimeCountsAsZero) {
  Player p({LedEffectStep{.mode = kStepPause, .Time = -5},
            LedEffectStep{.mode = kStepPause, .Time = 0}});
  // −5 counts as 0, so one millisecond after the first call is already past the first step.
  p.Play(100);
  p.Play(101);
  EXPECT_EQ(p.list.index, 1);
}

TEST(CustomEffectPlayerTest, PauseStepLeavesLeds) {
  Player p({LedEffectStep{.mode = kStepPause, .brightness = 5, .red = 255, .Time = 1000}});
  for (uint32_t now = 0; now < 20; ++now) p.Play(now);
  for (const LedColour& led : p.leds) EXPECT_EQ(led, kBefore);
}

TEST(CustomEffectPlayerTest, StepsRunWhenTheirSpeedRowIsDue) {
  struct Case {
    uint8_t mode;
    uint8_t speed;
    int calls_per_step;
  };
  const Case cases[] = {
      {kStepBreathing, 0, 8}, {kStepStatic, 1, 6},
      {kStepWave, 3, 2},      {kStepSpectrum, 1, 5},  // the keyboard's second row
      {kStepSpectrum, 99, 1},
  };
  for (const Case& c : cases) {
    // Time 100000 keeps the single step running, so only the phase moves. It must change on
    // exactly every n-th call, where n depends on the step's mode and speed; speed 99 advances on
    // every call.
    Player p({LedEffectStep{.mode = c.mode, .brightness = 5, .speed = c.speed, .Time = 100000}});
    std::vector<int> steps;  // calls at which the step advanced its phase
    for (int call = 1; call <= 3 * c.calls_per_step; ++call) {
      const int32_t before = p.state.phase;
      p.Play(static_cast<uint32_t>(call));
      if (p.state.phase != before) steps.push_back(call);
    }
    const int n = c.calls_per_step;
    EXPECT_EQ(steps, (std::vector<int>{n, 2 * n, 3 * n})) << int(c.mode) << "/" << int(c.speed);
  }
}

TEST(CustomEffectPlayerTest, PhaseLeftByWiderStepRestartsInsteadOfOverrunning) {
  Player p({LedEffectStep{.mode = kStepBreathing, .brightness = 5, .speed = 5, .Time = 1000}});
  // The phase left at 150 is out of breathing's range and restarts at 0, which paints brightness
  // 0.
  p.state.phase = 150;  // left by a wave or spectrum step
  p.Play(0);
  EXPECT_EQ(p.state.phase, 0);
  EXPECT_EQ(p.leds[0].brightness, 0);
}

// Positions past the short curve wrap modulo 96 in both directions.
TEST(CustomEffectPlayerTest, WaveWithoutMultiColourWrapsShortCurve) {
  struct Case {
    uint8_t direction;
    int32_t phase;
    int first_position;
  };
  const Case cases[] = {
      {0, 100, 18},  // phase 101: p = 102, then 114 -> 18
      {0, 189, 11},  // phase 190: p = 191, then 203 -> 11
      {1, 100, 7},   // p = 192 - 101 = 91, then 103 -> 7
  };
  for (const Case& c : cases) {
    Player p({LedEffectStep{.mode = kStepWave,
                            .brightness = 5,
                            .speed = 5,
                            .direction = c.direction,
                            .red = 255,
                            .Time = 1000}});
    p.state.phase = c.phase;
    p.Play(0);
    // LED 0 shows the step's red at the short curve's value at first_position, scaled by 255 >> 8;
    // LED 1 sits 12 positions further on, wrapping at 96.
    EXPECT_EQ(p.leds[0],
              (LedColour{255, 0, 0,
                         static_cast<uint8_t>(255 * kShortBreathCurve[c.first_position] >> 8)}))
        << int(c.direction);
    EXPECT_EQ(p.leds[1].brightness,
              static_cast<uint8_t>(255 * kShortBreathCurve[(c.first_position + 12) % 96] >> 8));
  }
}

TEST(CustomEffectPlayerTest, FlashStepPacedByDeviceSpeed) {
  Player p({LedEffectStep{
      .mode = kStepFlash, .brightness = 5, .speed = 0, .multicolour = 1, .Time = 100000}});
  p.setting.Speed = 4;  // 200 ms
  p.state.flash_time = 1000;
  // 1199 is 199 ms after flash_time, still inside the 200 ms period; at 1200 the flash turns on
  // with a wheel index 14 past the phase, and brightness 5 lights LEDs at 255.
  p.Play(1199);
  EXPECT_EQ(p.state.flash_state, 0);
  EXPECT_EQ(p.leds[0].brightness, 0);
  p.Play(1200);
  EXPECT_EQ(p.state.flash_state, 1);
  EXPECT_EQ(p.state.flash_colour, p.state.phase + 14);
  const Rgb colour = Wheel(p.state.flash_colour);
  EXPECT_EQ(p.leds[4], (LedColour{colour.red, colour.green, colour.blue, 255}));
}

TEST(CustomEffectPlayerTest, StepIndexFromOutsideRangeRestarts) {
  Player p(
      {LedEffectStep{.mode = kStepStatic, .brightness = 1, .speed = 5, .red = 3, .Time = 1000}});
  // Index 7 is past the one-step list, so the player starts over at step 0. Brightness 1 paints at
  // 55, and the step's red 3 passes through.
  p.list.index = 7;
  p.Play(0);
  EXPECT_EQ(p.list.index, 0);
  EXPECT_EQ(p.leds[0], (LedColour{3, 0, 0, 55}));
}

}  // namespace
}  // namespace tr527
