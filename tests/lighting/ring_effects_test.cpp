/*
 * Tests the ring lighting effects by calling them repeatedly into LED buffers and checking which
 * LED is lit, its level and its colour after each call. BrightestLed turns a buffer into one lit
 * position. RingChase must start from a state that StartRingEffect has cleared. RingMirroredRun
 * must keep each pair from kMirroredPairs equal and must not write past a short buffer. RingWave
 * is checked for its curve offsets and for the wheel spacing of each ring family.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "lighting/effect_tables.h"
#include "lighting/ring_effects.h"

namespace tr527 {
namespace {

// Returns the index of the first LED with the greatest brightness, or -1 when all are dark.
// max_element with a strict less-than keeps the lowest index on ties. The buffer must not be
// empty, because the iterator is dereferenced.
int BrightestLed(const std::vector<LedColour>& leds) {
  const auto it = std::max_element(leds.begin(), leds.end(), [](const auto& a, const auto& b) {
    return a.brightness < b.brightness;
  });
  return it->brightness == 0 ? -1 : static_cast<int>(it - leds.begin());
}

TEST(RingChaseTest, AfterModeChangeOneLitPositionTravelsAndFades) {
  const LightSetting setting{.SelectItem = 6, .Light = 5, .Fx = 1, .Red = 255};
  EffectState state;
  state.levels[3] = 200;  // left over from the previous mode
  // Without this reset, the stale level on LED 3 would show as the brightest LED on the first
  // calls instead of the expected -1.
  StartRingEffect(state);
  std::vector<LedColour> leds(16);
  std::vector<int> brightest;
  std::vector<int> led0_levels;
  for (int call = 0; call < 10; ++call) {
    RingChase(setting, state, leds);
    brightest.push_back(BrightestLed(leds));
    led0_levels.push_back(state.levels[0]);
  }
  // The ring moves on every second call; LED 0 lights first.
  EXPECT_EQ(brightest, (std::vector<int>{-1, -1, 0, 0, 1, 1, 2, 2, 3, 3}));
  // Once lit, LED 0 jumps to 215 and then fades by 40, 40, 40, 30, 30, 10 and 8 on the following
  // calls.
  EXPECT_EQ(led0_levels, (std::vector<int>{0, 0, 215, 175, 135, 95, 65, 35, 25, 17}));
  // Red stays at full scale while brightness scales 255 by the last level: 255 * 17 = 4335, and
  // 4335 >> 8 = 16.
  EXPECT_EQ(leds[0], (LedColour{255, 0, 0, 255 * 17 >> 8}));
}

// The headset has 13 LEDs while the pairs reach LED 14. The buffer is exactly 13 long, so
// ASan reports any write past it.
TEST(RingMirroredRunTest, HeadsetNeverPaintsBeyondItsLeds) {
  for (uint8_t fx : {0, 1}) {
    for (uint8_t multi : {0, 1}) {
      const LightSetting setting{
          .SelectItem = 7, .Light = 5, .Fx = fx, .MultiColor = multi, .Green = 200};
      EffectState state;
      StartRingEffect(state);
      const LedColour untouched{1, 2, 3, 4};
      std::vector<LedColour> leds(13, untouched);
      bool lit = false;
      for (int call = 0; call < 60; ++call) {
        RingMirroredRun(setting, state, leds);
        for (const auto& [first, second] : kMirroredPairs) {
          // Pairs that reach LED 13 or 14 are skipped, because those LEDs are not in the 13-LED
          // buffer.
          if (second < leds.size()) {
            EXPECT_EQ(leds[first], leds[second]);
          }
        }
        // A result above zero excludes both the all-dark -1 and LED 0, which keeps its marker
        // colour.
        lit = lit || BrightestLed(leds) > 0;
      }
      EXPECT_EQ(leds[0], untouched);  // no pair holds LED 0
      EXPECT_TRUE(lit) << int(fx) << int(multi);
    }
  }
}

TEST(RingWaveTest, ShortCurveReachesItsDarkEntry) {
  const LightSetting setting{.Light = 5, .Fx = 1, .Blue = 255};
  EffectState state{.phase = 94};
  std::vector<LedColour> leds(3);
  RingWave(kMousepadRing, setting, state, leds);  // phase 95, p = 96
  // LED 0 lands on the curve entry whose brightness is 0, yet its colour channels still carry the
  // setting's blue.
  EXPECT_EQ(leds[0], (LedColour{0, 0, 255, 0}));
  // Each following LED reads 7 entries further along the short curve: LED 1 reads entry 7 and LED
  // 2 reads entry 14.
  EXPECT_EQ(leds[1].brightness, 255 * kShortBreathCurve[7] >> 8);
  EXPECT_EQ(leds[2].brightness, 255 * kShortBreathCurve[14] >> 8);
}

TEST(RingWaveTest, FamilySpacingOnTheWheel) {
  const LightSetting setting{.Light = 5, .Fx = 1, .MultiColor = 1};
  struct Case {
    const RingFamily& family;
    int second_position;
  };
  // The second LED sits one family spacing past the first wheel position 2: 7 on the mousepad ring
  // gives 9, and 16 on the headset ring gives 18.
  const Case cases[] = {{kMousepadRing, 2 + 7}, {kHeadsetRing, 2 + 16}};
  for (const Case& c : cases) {
    EffectState state;
    std::vector<LedColour> leds(2);
    RingWave(c.family, setting, state, leds);  // phase 1, p = 2
    const Rgb first = Wheel(2);
    const Rgb second = Wheel(static_cast<uint8_t>(c.second_position));
    // In multicolour mode the colour comes from Wheel and the brightness is 255.
    EXPECT_EQ(leds[0], (LedColour{first.red, first.green, first.blue, 255}));
    EXPECT_EQ(leds[1], (LedColour{second.red, second.green, second.blue, 255}));
  }
}

}  // namespace
}  // namespace tr527
