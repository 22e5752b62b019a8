/*
 * Checks the one-call effect functions of the lighting engine, each of which reads a LightSetting,
 * moves an EffectState on by one tick and writes into a vector of LEDs. Tests drive them in loops
 * and compare against sequences worked out by hand: phase stepping, breathing and flash colour
 * walks, four-colour restarts, static brightness, per-LED level decay and ring rotation.
 * EffectState carries everything between calls, so each case starts from a fresh or hand-set
 * state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "lighting/effect_engine.h"

namespace tr527 {
namespace {

TEST(StepPhaseTest, Table) {
  struct Case {
    uint8_t forward, limit, value, delta, expected;
  };
  // forward 1 counts up and 0 counts down. Leaving the range wraps: 127 up gives 0, 0 down gives
  // 127, and 1 down by 3 with limit 96 gives 93. A value already outside the range, such as 150,
  // restarts at 0 going up and at 127 going down.
  const Case cases[] = {
      {0, 128, 0, 1, 127}, {1, 128, 127, 1, 0}, {0, 96, 1, 3, 93},     {1, 192, 10, 1, 11},
      {0, 192, 10, 1, 9},  {1, 128, 150, 1, 0}, {0, 128, 150, 1, 127},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StepPhase(c.forward, c.limit, c.value, c.delta), c.expected)
        << int(c.forward) << " " << int(c.limit) << " " << int(c.value) << " " << int(c.delta);
  }
}

TEST(EffectBreathingTest, MultiColourIndexRunsThirteenColours) {
  const LightSetting setting{.Light = 5, .Fx = 1, .MultiColor = 1};
  EffectState state;
  std::vector<LedColour> leds(3);
  std::vector<int> indices;
  // The phase returns to 0 once every 128 calls, so 14 × 128 calls record 14 colour indices,
  // moving by 16 from 16 to 192 and then to 0: thirteen colours. On every call LED 2 must equal
  // the wheel colour at brightness 255 × curve[phase] >> 8.
  for (int call = 0; call < 14 * 128; ++call) {
    EffectBreathing(setting, state, leds);
    if (state.phase == 0) indices.push_back(state.colour_index);
    const Rgb wheel = Wheel(state.colour_index);
    ASSERT_EQ(leds[2], (LedColour{wheel.red, wheel.green, wheel.blue,
                                  static_cast<uint8_t>(kBreathCurve[state.phase] * 255 >> 8)}));
  }
  const std::vector<int> expected = {16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 0, 16};
  EXPECT_EQ(indices, expected);
}

TEST(EffectBreathingTest, UserColourScaledByLevel) {
  const LightSetting setting{.Light = 2, .Fx = 1, .Red = 9, .Green = 8, .Blue = 7};
  EffectState state{.phase = 62};
  std::vector<LedColour> leds(1);
  EffectBreathing(setting, state, leds);  // phase 63: the top of the curve
  // Light changes only the brightness; red, green and blue stay the setting's own values.
  EXPECT_EQ(leds[0], (LedColour{9, 8, 7, 255 * 110 >> 8}));
}

// A colour index or phase left behind by another mode must not index past the four colours.
TEST(FourColourEffectsTest, LeftoverStateRestartsAtFirstColour) {
  const LightSetting setting{.Light = 5, .Speed = 5, .Fx = 1};
  std::vector<LedColour> leds(2);
  const Rgb first = kFourColours[0];

  // A colour_index of 16 would be past the four colours, so the call restarts at colour 0.
  EffectState breathing{.phase = 127, .colour_index = 16};
  EffectBreathingFourColours(setting, breathing, leds);
  EXPECT_EQ(breathing.colour_index, 0);

  // Phase 100 also restarts at 0, and the first call turns the flash on at full brightness in the
  // first colour.
  EffectState flash{.phase = 100};
  EffectFlashFourColours(setting, flash, leds, 0);
  EXPECT_EQ(flash.phase, 0);
  EXPECT_EQ(leds[1], (LedColour{first.red, first.green, first.blue, 255}));
}

TEST(EffectFlashTest, TogglePeriodBySpeed) {
  struct Case {
    uint8_t speed;
    uint32_t period_ms;
  };
  // Speeds 0 to 4 give periods of 1600 down to 200 ms. Speed 5 and any higher value give 0, which
  // means a toggle on every call. The first call toggles at once.
  const Case cases[] = {{0, 1600}, {1, 1200}, {2, 800}, {3, 400}, {4, 200}, {5, 0}, {200, 0}};
  for (const Case& c : cases) {
    const LightSetting setting{.Light = 5, .Speed = c.speed, .Red = 255};
    EffectState state;
    std::vector<LedColour> leds(2);
    std::vector<uint32_t> toggles;
    const uint32_t start = 100000;
    // With a zero period several calls within the same millisecond all toggle.
    const int calls_per_ms = c.period_ms == 0 ? 3 : 1;
    // With a period p the loop runs from start to start + 3p inclusive, so the toggles come at 0,
    // p, 2p and 3p. With period 0 the loop covers only start, and each of its three calls toggles.
    for (uint32_t now = start; now <= start + 3 * c.period_ms; ++now) {
      for (int k = 0; k < calls_per_ms; ++k) {
        const uint8_t before = state.flash_state;
        EffectFlash(setting, state, leds, now);
        if (state.flash_state != before) toggles.push_back(now - start);
        // LED 1 follows the toggle state: 255 while on, 0 while off.
        EXPECT_EQ(leds[1].brightness, state.flash_state ? 255 : 0);
      }
    }
    const std::vector<uint32_t> expected =
        c.period_ms == 0 ? std::vector<uint32_t>{0, 0, 0}
                         : std::vector<uint32_t>{0, c.period_ms, 2 * c.period_ms, 3 * c.period_ms};
    EXPECT_EQ(toggles, expected) << "speed " << int(c.speed);
  }
}

TEST(EffectFlashTest, MultiColourLitPeriodsWalkTheWheel) {
  const LightSetting setting{.Light = 5, .Speed = 5, .MultiColor = 1};
  EffectState state;
  std::vector<LedColour> leds(1);
  std::vector<Rgb> lit;
  // Speed 5 toggles on every call, so 14 calls give seven lit periods. Each lit period moves the
  // wheel index on by 32 from 16, and after 176 it comes back to 16.
  for (int call = 0; call < 14; ++call) {
    EffectFlash(setting, state, leds, 0);
    if (state.flash_state == 1) lit.push_back(Rgb{leds[0].red, leds[0].green, leds[0].blue});
  }
  const std::vector<Rgb> expected = {Wheel(16),  Wheel(48),  Wheel(80), Wheel(112),
                                     Wheel(144), Wheel(176), Wheel(16)};
  EXPECT_EQ(lit, expected);
}

TEST(EffectStaticTest, OutOfRangeLightIsBrightest) {
  std::vector<LedColour> leds(4);
  // Light 9 lies above the levels and is treated as full brightness, 255.
  EffectStatic(LightSetting{.Light = 9, .Red = 1, .Green = 2, .Blue = 3}, leds);
  for (const LedColour& led : leds) EXPECT_EQ(led, (LedColour{1, 2, 3, 255}));
}

// Decays LED 5 from `from` until it reaches 0, recording each level; the 300-call cap ends the
// loop if it never gets there.
std::vector<int> DecaySequence(int style, uint8_t from) {
  EffectState state;
  state.levels[5] = from;
  std::vector<int> seen;
  while (state.levels[5] != 0 && seen.size() < 300) {
    DecayLedLevel(state, 5, style);
    seen.push_back(state.levels[5]);
  }
  return seen;
}

// Appends countdown_from, countdown_from − 1, … down to 0, the one-per-call tail of each sequence.
std::vector<int> Then(std::vector<int> head, int countdown_from) {
  for (int v = countdown_from; v >= 0; --v) head.push_back(v);
  return head;
}

TEST(DecayLedLevelTest, SequencesByStyle) {
  // Style 0 drops 255 by 40 down to 95, then by 30 to 35, then by 15 and 8, and from 11 goes down
  // one per call. Style 29 drops by 45 to 75, then by 35 twice to 5. Style 10 matches style 0 down
  // to 35, then drops by 10, 8 and 8 and counts down from 8; style 6 decays exactly like style 10.
  EXPECT_EQ(DecaySequence(0, 255), Then({215, 175, 135, 95, 65, 35, 20, 12}, 11));
  EXPECT_EQ(DecaySequence(29, 255), Then({210, 165, 120, 75, 40, 5}, 4));
  EXPECT_EQ(DecaySequence(10, 255), Then({215, 175, 135, 95, 65, 35, 25, 17, 9}, 8));
  EXPECT_EQ(DecaySequence(6, 255), DecaySequence(10, 255));
}

TEST(DecayLedLevelTest, StyleTwentyNineWrapsLowLevels) {
  for (int v = 16; v <= 31; ++v) {
    EffectState state;
    state.levels[0] = static_cast<uint8_t>(v);
    DecayLedLevel(state, 0, 29);
    // Levels 16 to 31 take a step of 45 below zero and wrap modulo 256: 16 becomes 227 and 31
    // becomes 242.
    EXPECT_EQ(state.levels[0], v + 211) << v;
  }
}

TEST(DecayLedLevelTest, ZeroStaysAndOutOfRangeLedIgnored) {
  EffectState state;
  DecayLedLevel(state, 0, 0);
  EXPECT_EQ(state.levels[0], 0);
  // LED indices −1 and kMaxLeds are ignored; these calls only have to complete.
  DecayLedLevel(state, -1, 0);
  DecayLedLevel(state, static_cast<int>(kMaxLeds), 0);
}

TEST(RingTest, RotateBothWaysAndIgnite) {
  EffectState state;
  // With ring[0] = 1 and ring[2] = 2 on a three-entry span, a step up gives {2, 1, 0}, and two
  // steps down give {1, 0, 2} and then {0, 2, 1}. ring[3] lies outside the span and stays 0.
  state.ring[0] = 1;
  state.ring[2] = 2;
  RotateRingN(state, 3, 1);  // up: the entry at n - 1 comes round to 0
  EXPECT_EQ((std::vector<int>{state.ring[0], state.ring[1], state.ring[2], state.ring[3]}),
            (std::vector<int>{2, 1, 0, 0}));
  RotateRingN(state, 3, 0);
  RotateRingN(state, 3, 0);  // down: the entry at 0 goes to n - 1
  EXPECT_EQ((std::vector<int>{state.ring[0], state.ring[1], state.ring[2], state.ring[3]}),
            (std::vector<int>{0, 2, 1, 0}));

  // RotateRing turns the whole ring down: the 0 at index 0 goes to index 22, the last, and the 2
  // from index 1 comes to index 0.
  RotateRing(state, 0);
  EXPECT_EQ(state.ring[22], 0);
  EXPECT_EQ(state.ring[0], 2);
  RotateRingN(state, 99, 0);  // clamped to the ring
  EXPECT_EQ(state.ring[22], 2);

  state.ring.fill(0);
  state.ring[8] = 1;
  state.ring[9] = 1;
  // With kBaseIgnitePositions only ring entry 8 lights its LED to 255 and entry 9 stays dark; a
  // limit of 1000 covers entry 9 as well.
  IgniteRingLeds(state, kBaseIgnitePositions);
  EXPECT_EQ(state.levels[8], 255);
  EXPECT_EQ(state.levels[9], 0);
  IgniteRingLeds(state, 1000);
  EXPECT_EQ(state.levels[9], 255);

  // ClearEffectState zeros both the levels and the ring.
  ClearEffectState(state);
  EXPECT_EQ(state.levels[8], 0);
  EXPECT_EQ(state.ring[8], 0);
}

}  // namespace
}  // namespace tr527
