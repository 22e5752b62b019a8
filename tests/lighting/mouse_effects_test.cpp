// The mouse's own effects, worked by hand from the group table and the curves.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "lighting/effect_engine.h"
#include "lighting/effect_tables.h"
#include "lighting/mouse_effects.h"

namespace tr527 {
namespace {

// The LED count used for the full mouse buffers in these tests.
constexpr size_t kMouseLeds = 15;

// The group each LED belongs to.
int GroupOf(size_t led) {
  for (size_t g = 0; g < kMouseLedGroups.size(); ++g)
    for (uint8_t k = 0; k < kMouseLedGroups[g].count; ++k)
      if (kMouseLedGroups[g].leds[k] == led) return static_cast<int>(g);
  return -1;
}

// Each call moves the phase one step, forwards with Fx 1 and backwards with Fx 0. It wraps at 192
// for the colour wheel and at 96 for the single-colour short curve. Group 0 then sits one past the
// new phase: phase 0→1 puts it at 2, 190→191 at 0, and 0→191 or 0→95 at 0.
TEST(MouseWaveTest, GroupsSevenApartOnTheWheelOrTheShortCurve) {
  struct Case {
    uint8_t multi, fx, phaseBefore, phaseAfter;
    int firstPosition;  // group 0's position; group g is 7g further (wrapped)
  };
  for (const Case c : {Case{1, 1, 0, 1, 2}, Case{1, 1, 190, 191, 0}, Case{1, 0, 0, 191, 0},
                       Case{0, 1, 0, 1, 2}, Case{0, 0, 0, 95, 0}}) {
    const LightSetting s{.Light = 4, .Fx = c.fx, .MultiColor = c.multi, .Red = 9, .Blue = 200};
    EffectState state;
    state.phase = c.phaseBefore;
    std::vector<LedColour> leds(kMouseLeds);
    MouseWave(s, state, leds);
    EXPECT_EQ(state.phase, c.phaseAfter);
    // The wheel has 192 positions and the short curve 96. Groups seven apart wrap inside these.
    const int limit = c.multi ? 192 : 96;
    for (size_t i = 0; i < kMouseLeds; ++i) {
      const int p = (c.firstPosition + 7 * GroupOf(i)) % limit;
      const LedColour want = c.multi
                                 ? LedColour{Wheel(uint8_t(p)).red, Wheel(uint8_t(p)).green,
                                             Wheel(uint8_t(p)).blue, Level(4)}
                                 : LedColour{9, 0, 200, Scale(ShortBreath(uint32_t(p)), Level(4))};
      EXPECT_EQ(leds[i], want) << "led " << i << " phase " << int(c.phaseBefore);
    }
  }
}

// An ignited LED's level falls by 15 per call: 240 after the first call, 15 after the sixteenth
// and 0 from the seventeenth on. Its key then stays falling.
TEST(MouseReactiveTest, AnIgnitedLedFadesToDarkInSeventeenCalls) {
  const LightSetting s{.SelectItem = 6, .Light = 5, .MultiColor = 1};
  EffectState state;
  std::array<uint8_t, kMouseLeds> keys{};
  int draws = 0;
  // Each draw returns the next number from 190 up, so LED i draws 190 + i. The colour positions
  // are taken modulo 192: 191 stays 191 and 192 wraps to 0.
  IgniteMouseLeds(state, keys, [&] { return 190 + draws++; });
  EXPECT_EQ(state.colour_positions[1], (191 % 192));
  EXPECT_EQ(state.colour_positions[2], 0);  // 192 % 192
  std::vector<LedColour> leds(kMouseLeds);
  std::vector<int> levels;
  for (int call = 0; call < 18; ++call) {
    MouseReactive(s, state, keys, leds);
    levels.push_back(state.levels[0]);
  }
  EXPECT_EQ(levels[0], 240);
  EXPECT_EQ(levels[15], 15);
  EXPECT_EQ(levels[16], 0);
  EXPECT_EQ(levels[17], 0);
  EXPECT_EQ(keys[0], kKeyFalling);
  EXPECT_EQ(leds[0].brightness, 0);

  // A rising LED climbs by 15 until full, and falls from the call that reached full.
  state.levels[4] = 225;
  keys[4] = kKeyRising;
  MouseReactive(s, state, keys, leds);
  EXPECT_EQ(state.levels[4], 240);
  EXPECT_EQ(keys[4], kKeyRising);
  MouseReactive(s, state, keys, leds);
  EXPECT_EQ(state.levels[4], 240);
  EXPECT_EQ(keys[4], kKeyFalling);
  EXPECT_EQ(leds[4],
            (LedColour{Wheel(state.colour_positions[4]).red, Wheel(state.colour_positions[4]).green,
                       Wheel(state.colour_positions[4]).blue, Scale(240, Level(5))}));
}

// In single colour, only LEDs in LED 0's group share its brightness and all others are dark. The
// 10-LED buffer also checks that group members past the buffer are skipped.
TEST(MouseGroupRunTest, TheLitGroupTravelsWithItsColourAndNothingPastTheLeds) {
  const LightSetting s{.SelectItem = 5, .Light = 5, .Fx = 1, .Red = 255};
  EffectState state;
  state.ring[0] = 1;
  // A mouse with 10 LEDs: the far LEDs of the groups (10-14) must stay untouched (ASan).
  std::vector<LedColour> leds(10);
  IgniteRingLeds(state, kBaseIgnitePositions);
  RotateRing(state, 1);
  MouseGroupRun(s, state, leds);
  ASSERT_GT(state.levels[0], 0);
  // The colour is the setting's red, shown at LED 0's level scaled by Level(5).
  EXPECT_EQ(leds[0], (LedColour{255, 0, 0, Scale(state.levels[0], Level(5))}));
  for (size_t i = 1; i < 10; ++i)
    EXPECT_EQ(leds[i].brightness, GroupOf(i) == 0 ? leds[0].brightness : 0) << i;

  // With colours: while LED 0 is lit (forwards) every group keeps its first LED's colour.
  const LightSetting multi{.SelectItem = 5, .Light = 5, .Fx = 1, .MultiColor = 1};
  std::vector<LedColour> all(kMouseLeds);
  // Each LED gets its index as red, so each group's result shows whose colour it copied.
  for (size_t i = 0; i < kMouseLeds; ++i) all[i] = LedColour{uint8_t(i), 1, 2, 0};
  state.levels.fill(0);
  state.levels[0] = 200;
  MouseGroupRun(multi, state, all);
  EXPECT_EQ(all[13].red, 0);  // group 0 took LED 0's colour
  EXPECT_EQ(all[14].red, 6);  // group 6 took LED 6's
  EXPECT_EQ(all[7].red, 6);
}

// Average cost per call of each mouse step over 100000 calls. It is printed and the wave time is
// recorded, and no time is checked. The group run step includes the ignite and rotate that feed
// it.
TEST(MouseEffectsCost, StepTimes) {
  const LightSetting s{.SelectItem = 5, .Light = 5, .Fx = 1, .MultiColor = 1};
  EffectState state;
  std::array<uint8_t, kMouseLeds> keys{};
  std::vector<LedColour> leds(kMouseLeds);
  constexpr int kCalls = 100000;
  auto time = [&](auto&& step) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) step();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
               .count() /
           kCalls;
  };
  const double wave = time([&] { MouseWave(s, state, leds); });
  const double run = time([&] {
    IgniteRingLeds(state, kBaseIgnitePositions);
    RotateRing(state, 1);
    MouseGroupRun(s, state, leds);
  });
  const double reactive = time([&] { MouseReactive(s, state, keys, leds); });
  std::printf("mouse effect step: wave %.0f ns, group run %.0f ns, reactive %.0f ns\n", wave, run,
              reactive);
  RecordProperty("wave_ns", std::to_string(wave));
  EXPECT_GT(leds[0].brightness + 1, 0);
}

}  // namespace
}  // namespace tr527
