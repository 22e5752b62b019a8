// Keyboard modes stepped on a fixed clock; expected values worked out by hand from the layout
// tables, the wheel and the curves.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "lighting/effect_tables.h"
#include "lighting/keyboard_effects.h"
#include "lighting/keyboard_layout_tables.h"

namespace tr527 {
namespace {

struct LedExpect {
  int led;
  LedColour colour;
};
struct LevelExpect {
  int led;
  int level;
};

struct ModeCase {
  std::string name;
  int mode;
  LightSetting setting;
  std::function<void(EffectState&, KeyboardEffectState&, std::span<LedColour>)> setup;
  int steps;
  uint32_t now_ms;
  std::vector<LedExpect> leds;
  std::vector<LevelExpect> levels;
};

LightSetting Setting(int mode, int light, int fx, int multi, Rgb user = {}) {
  LightSetting s;
  s.SelectItem = static_cast<uint8_t>(mode);
  s.Light = static_cast<uint8_t>(light);
  s.Fx = static_cast<uint8_t>(fx);
  s.MultiColor = static_cast<uint8_t>(multi);
  s.Red = user.red;
  s.Green = user.green;
  s.Blue = user.blue;
  return s;
}

LedColour C(int r, int g, int b, int brightness) {
  return LedColour{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                   static_cast<uint8_t>(brightness)};
}

std::vector<ModeCase> Cases() {
  const Rgb user{10, 20, 30};
  const Rgb grey{9, 9, 9};
  auto phase = [](uint8_t p) {
    return [p](EffectState& fx, KeyboardEffectState&, std::span<LedColour>) { fx.phase = p; };
  };
  auto paint4 = [](EffectState&, KeyboardEffectState&, std::span<LedColour> leds) {
    leds[4] = C(9, 9, 9, 9);
  };
  auto preset = [](int value) {
    LightSetting s = Setting(17, 5, 0, 0);
    s.ZZCCLedMode = static_cast<uint8_t>(value);
    return s;
  };
  // clang-format off
  return {
      // phase 1, p = 2 at column 0, + 7 per column.
      {"column wave, wheel", 1, Setting(1, 5, 1, 1), {}, 1, 0,
       {{120, C(255, 5, 0, 255)}, {21, C(255, 32, 0, 255)}, {0, C(255, 81, 0, 255)},
        {41, C(213, 0, 255, 255)}}, {}},
      // Short[2] = 27, Short[9] = 49 at Level 150.
      {"column wave, user colour", 1, Setting(1, 3, 1, 0, user), {}, 1, 0,
       {{120, C(10, 20, 30, 15)}, {21, C(10, 20, 30, 28)}}, {}},
      // Pulse[1] = 4, Pulse[8] = 77, Pulse[15] = 150.
      {"column pulse, user colour", 2, Setting(2, 5, 1, 0, user), {}, 1, 0,
       {{120, C(10, 20, 30, 3)}, {21, C(10, 20, 30, 76)}, {0, C(10, 20, 30, 149)}}, {}},
      // p = 1 on LED 15, 6 on LED 14; LED 21 sits at position 16: p = 81.
      {"snake wave, wheel", 3, Setting(3, 5, 1, 1), {}, 1, 0,
       {{15, C(255, 3, 0, 255)}, {14, C(255, 18, 0, 255)}, {21, C(0, 255, 89, 255)}}, {}},
      {"spectrum", 4, Setting(4, 5, 1, 1), {}, 1, 0,
       {{0, C(255, 3, 0, 255)}, {150, C(255, 3, 0, 255)}}, {}},
      // Phase 64: Breath = 255; column 3 (LED 1) takes Wheel[21].
      {"breathing, wheel by column", 5, Setting(5, 5, 0, 1), phase(63), 1, 0,
       {{1, C(255, 129, 0, 254)}, {120, C(255, 1, 0, 254)}}, {}},
      // Ring 0 Wheel[138], ring 3 (62, 109) Wheel[102], ring 11 Wheel[6]; LED 16 is on no ring.
      {"static, rings", 6, Setting(6, 5, 0, 1), {}, 1, 0,
       {{51, C(38, 0, 255, 255)}, {62, C(0, 170, 255, 255)}, {109, C(0, 170, 255, 255)},
        {118, C(255, 18, 0, 255)}, {16, C(0, 0, 0, 0)}}, {}},
      {"static, user colour on every LED", 6, Setting(6, 4, 0, 0, user), {}, 1, 0,
       {{16, C(10, 20, 30, 205)}, {169, C(10, 20, 30, 205)}}, {}},
      // Lit at (10, 2), then its four near places; style-8 decay of 40 per step.
      {"ripple", 8, Setting(8, 5, 0, 0, grey),
       [](EffectState&, KeyboardEffectState& kb, std::span<LedColour>) { RippleAtKey(kb, 51, 1); },
       2, 0, {{51, C(9, 9, 9, 174)}, {30, C(9, 9, 9, 214)}},
       {{50, 215}, {52, 215}, {72, 215}, {29, 0}}},
      // Prepared positions 33 and 6, one step on: Wheel[34], Wheel[7]; 126+ untouched.
      {"colour cycle", 11, Setting(11, 5, 0, 0), {}, 1, 0,
       {{0, C(220, 255, 0, 255)}, {5, C(255, 22, 0, 255)}, {126, C(0, 0, 0, 0)}}, {}},
      // Fx 0 steps phase 0 back to 191: p = 192 → 0 on row 0, + 24 per row.
      {"row wave, backwards", 12, Setting(12, 5, 0, 0), {}, 1, 0,
       {{0, C(255, 1, 0, 255)}, {21, C(255, 164, 0, 255)}, {105, C(0, 20, 255, 255)}}, {}},
      // Column bits: the ignition on step 7 reaches (9, 4) = 91 and (10, 5) = 109.
      {"centre wave", 13, Setting(13, 5, 0, 0, grey), {}, 7, 0,
       {{91, C(9, 9, 9, 214)}, {109, C(9, 9, 9, 214)}}, {{51, 0}, {129, 255}}},
      // 20 show rows: LED 119 lit on step 7 and decayed 14 times.
      {"show rows", 14, Setting(14, 5, 0, 0), {}, 20, 0, {}, {{119, 4}, {0, 0}}},
      // Prepared: LED 21 at 52, LED 42 at 32, hue 6 in column 1; Pulse[54] = 81, Pulse[34] = 188.
      {"pulse field", 15, Setting(15, 5, 0, 1), {}, 1, 0,
       {{21, C(255, 18, 0, 80)}, {42, C(255, 18, 0, 187)}}, {{51, 187}}},
      // From the corner: (2, 0) = 0, (1, 1) = 21 on step 3; 120 lit on step 2 is off the path
      // and never decays.
      {"corner wave", 16, Setting(16, 5, 0, 0, grey), {}, 3, 0, {{0, C(9, 9, 9, 214)}},
       {{21, 215}, {120, 255}, {121, 255}}},
      {"preset colour, unknown value", 17, preset(9), {}, 1, 0,
       {{0, C(255, 0, 85, 255)}, {169, C(255, 0, 85, 255)}}, {}},
      {"preset colour 2", 17, preset(2), {}, 1, 0, {{60, C(0, 255, 18, 255)}}, {}},
      // p = 8 for ring 0, 15 for ring 1.
      {"ring wave", 18, Setting(18, 5, 1, 0), {}, 1, 0,
       {{51, C(255, 26, 0, 255)}, {30, C(255, 73, 0, 255)}}, {}},
      {"custom colours keep their colours", 20, Setting(20, 3, 0, 0),
       [](EffectState&, KeyboardEffectState&, std::span<LedColour> leds) { leds[7] = C(1, 2, 3, 0); },
       1, 0, {{7, C(1, 2, 3, 150)}}, {}},
      // Trail LED 0 marked 254, then decayed by 40 each step.
      {"trail", 21, Setting(21, 5, 1, 0, {0, 0, 200}), {}, 2, 0,
       {{0, C(0, 0, 200, 173)}, {1, C(0, 0, 200, 213)}}, {{0, 174}, {1, 214}, {2, 0}}},
      // Group 1 seeds LED 42 at 44 with hue 7: Pulse[45] = 124.
      {"twinkle", 22, Setting(22, 5, 0, 1), {}, 1, 0, {{42, C(255, 22, 0, 123)}}, {}},
      // Flash due after 1600 ms at speed 0: lit, phase 16.
      {"flash", 23, Setting(23, 5, 0, 1), {}, 1, 2000, {{3, C(255, 81, 0, 255)}}, {}},
      {"flash not yet due", 23, Setting(23, 5, 0, 1), {}, 1, 1000, {{3, C(0, 0, 0, 0)}}, {}},
      // Frame 1 lights 0, 26, 27, 50, 51; one decay of 5.
      {"sweep, user colour", 24, Setting(24, 5, 1, 0, {100, 100, 100}), {}, 1, 0,
       {{0, C(100, 100, 100, 249)}, {25, C(100, 100, 100, 0)}}, {{51, 250}}},
      {"sweep, wheel from position 0", 24, Setting(24, 5, 1, 1),
       [](EffectState& fx, KeyboardEffectState&, std::span<LedColour>) { fx.colour_positions.fill(0); },
       1, 0, {{0, C(255, 7, 0, 255)}}, {}},
      // A near place of a held key: 150, then + 15 per step.
      {"spreading glow", 25, Setting(25, 5, 0, 0, grey),
       [](EffectState& fx, KeyboardEffectState& kb, std::span<LedColour>) {
         SpreadGlowKeyEvent(fx, kb, 51, 1);
       },
       1, 0, {{30, C(9, 9, 9, 164)}, {51, C(9, 9, 9, 254)}}, {{49, 75}}},
      {"breathing four colours", 26, Setting(26, 5, 1, 0), phase(63), 1, 0,
       {{9, C(0, 255, 180, 254)}}, {}},
      {"flash four colours", 27, Setting(27, 5, 0, 0), {}, 1, 2000, {{3, C(0, 255, 0, 255)}}, {}},
      {"off", 28, Setting(28, 5, 0, 0), paint4, 1, 0, {{4, C(0, 0, 0, 0)}}, {}},
      // Column bars in silence: no row lit, the (black) background at full level.
      {"music in silence", 29, Setting(29, 5, 0, 0), paint4, 1, 0, {{4, C(0, 0, 0, 255)}}, {}},
      {"external colour before any band levels", 30, Setting(30, 5, 0, 0), paint4, 1, 0,
       {{4, C(0, 0, 0, 255)}}, {}},
  };
  // clang-format on
}

class KeyboardModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(KeyboardModeTest, StepsMatchHandWorkedValues) {
  const ModeCase& c = GetParam();
  EffectState fx;
  KeyboardEffectState kb;
  std::array<LedColour, kMaxLeds> buffer{};
  const std::span<LedColour> leds(buffer);
  ResetKeyboardEffects(fx, kb);
  PrepareKeyboardMode(c.mode, fx, kb);
  if (c.setup) c.setup(fx, kb, leds);
  const KeyboardEffectContext ctx{c.setting, fx, kb, leds};
  for (int i = 0; i < c.steps; ++i) RunKeyboardMode(c.mode, ctx, c.now_ms);
  for (const LedExpect& e : c.leds) EXPECT_EQ(buffer[e.led], e.colour) << "LED " << e.led;
  for (const LevelExpect& e : c.levels) EXPECT_EQ(fx.levels[e.led], e.level) << "LED " << e.led;
}

INSTANTIATE_TEST_SUITE_P(Modes, KeyboardModeTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(KeyboardEffects, PreparedColourPositions) {
  EffectState fx;
  PrepareColourPositions(fx);
  EXPECT_EQ(fx.colour_positions[0], 33);
  EXPECT_EQ(fx.colour_positions[1], 66);
  EXPECT_EQ(fx.colour_positions[5], 6);
  EXPECT_EQ(fx.colour_positions[11], 12);
}

// A keyboard with fewer LEDs than the tables name: no mode writes past its buffer.
TEST(KeyboardEffects, EveryModeStaysInsideTheLedCount) {
  constexpr size_t kCount = 104;
  const LedColour sentinel = C(1, 2, 3, 4);
  for (int mode = 1; mode <= 30; ++mode) {
    for (int multi = 0; multi <= 1; ++multi) {
      EffectState fx;
      KeyboardEffectState kb;
      std::array<LedColour, kMaxLeds> buffer{};
      buffer.fill(sentinel);
      ResetKeyboardEffects(fx, kb);
      PrepareKeyboardMode(mode, fx, kb);
      LightSetting s = Setting(mode, 5, 1, multi, {5, 5, 5});
      const KeyboardEffectContext ctx{s, fx, kb, std::span<LedColour>(buffer).first(kCount)};
      RippleAtKey(kb, 51, 1);
      for (int i = 0; i < 60; ++i) RunKeyboardMode(mode, ctx, 4000u * static_cast<uint32_t>(i));
      for (size_t i = kCount; i < kMaxLeds; ++i)
        ASSERT_EQ(buffer[i], sentinel) << "mode " << mode << " LED " << i;
    }
  }
}

// The trail's phase runs to 170 over an order of 126 positions.
TEST(KeyboardEffects, TrailPastItsOrderMarksNothing) {
  EffectState fx;
  KeyboardEffectState kb;
  std::array<LedColour, kMaxLeds> buffer{};
  const LightSetting s = Setting(21, 5, 1, 0);
  const KeyboardEffectContext ctx{s, fx, kb, buffer};
  for (uint8_t start : {uint8_t{126}, uint8_t{150}, uint8_t{169}}) {
    fx.levels.fill(0);
    fx.phase = start;
    EffectTrail(ctx);
    EXPECT_EQ(fx.phase, start + 1);
    for (uint8_t level : fx.levels) ASSERT_EQ(level, 0);
  }
  fx.phase = 170;
  EffectTrail(ctx);
  EXPECT_EQ(fx.phase, 0);
}

TEST(KeyboardEffects, SparkleLightsAtMostSixKeysOnThePath) {
  EffectState fx;
  KeyboardEffectState kb;
  std::array<LedColour, kMaxLeds> buffer{};
  const LightSetting s = Setting(10, 5, 0, 1);
  const KeyboardEffectContext ctx{s, fx, kb, buffer};
  for (int step = 0; step < 50; ++step) {
    fx.levels.fill(0);
    EffectSparkle(ctx);
    int lit = 0;
    for (size_t led = 0; led < kMaxLeds; ++led) {
      if (fx.levels[led] == 0) continue;
      ++lit;
      EXPECT_EQ(fx.levels[led], 215);  // 255 less one decay
      EXPECT_EQ(SnakeLedOrNone(static_cast<uint32_t>(led)), led);
      EXPECT_LT(fx.colour_positions[led], 192);
    }
    EXPECT_LE(lit, 6);
  }
}

}  // namespace
}  // namespace tr527
