// The constant tables, compared whole against the lists they are made from. The expected
// values are written out here, independently of how the tables are built.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "lighting/effect_tables.h"
#include "lighting/led_colour.h"
#include "lighting/ring_effects.h"

namespace tr527 {
namespace {

// The rising list of one wheel segment: 32 values climbing from 1 to 255, so a channel driven by
// it ends the segment at full.
constexpr std::array<int, 32> kR = {1,   3,   5,   7,   10,  14,  18,  22,  26,  32,  38,
                                    44,  50,  57,  65,  73,  81,  89,  99,  109, 119, 129,
                                    140, 152, 164, 176, 188, 200, 213, 227, 241, 255};
// The falling list runs 248 down to 0 and is not kR read backwards (kF[0] is 248 where kR[30] is
// 241), so both lists are written out.
constexpr std::array<int, 32> kF = {248, 234, 220, 206, 194, 182, 170, 158, 146, 134, 124,
                                    114, 104, 94,  85,  77,  69,  61,  53,  47,  41,  35,
                                    29,  24,  20,  16,  12,  8,   6,   4,   2,   0};
// Rising half of the breathing curve, 64 values from 0 to 255; BreathingCurvesWhole mirrors it for
// the full curve and starts the short curve at its entry 16, the value 22.
constexpr std::array<int, 64> kBreathHalf = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  12,  14,  16,  18,  20,
    22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,  61,  65,  69,  73,
    77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129, 134, 140, 146, 152,
    158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};

// The packed word is little-endian red, green, blue, brightness: {1, 2, 3, 4} packs to 0x04030201,
// with red in the lowest byte and brightness in the highest.
TEST(LedColourTest, PacksRedLowBrightnessHigh) {
  const LedColour c = UnpackLedColour(0x80FF0000u);  // bytes low to high: 0, 0, 255, 128
  EXPECT_EQ(c, (LedColour{0, 0, 255, 128}));
  EXPECT_EQ(PackLedColour(LedColour{1, 2, 3, 4}), 0x04030201u);
}

TEST(EffectTablesTest, WheelSegmentsAndRepeat) {
  struct Case {
    int index;
    Rgb colour;
  };
  // Each index is the first or last entry of a 32-entry segment: 0 is kR[0] on green with red at
  // 255, 31 is kR[31], and 32 starts red down the falling list at kF[0] = 248.
  const Case cases[] = {
      {0, {255, 1, 0}},   {31, {255, 255, 0}},  {32, {248, 255, 0}},  {63, {0, 255, 0}},
      {64, {0, 255, 1}},  {95, {0, 255, 255}},  {96, {0, 248, 255}},  {127, {0, 0, 255}},
      {128, {1, 0, 255}}, {159, {255, 0, 255}}, {160, {255, 0, 248}}, {191, {255, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(kColourWheel[c.index], c.colour) << c.index;
  // The wheel holds 256 entries, 192 to 255 repeating 0 to 63, so every uint8_t index falls inside
  // it.
  for (int k = 0; k < 64; ++k) EXPECT_EQ(kColourWheel[192 + k], kColourWheel[k]) << k;
}

TEST(EffectTablesTest, BreathingCurves) {
  EXPECT_EQ(kBreathCurve[0], 0);
  EXPECT_EQ(kBreathCurve[16], 22);
  EXPECT_EQ(kBreathCurve[63], 255);
  // The full curve is 128 entries mirrored about its middle, so entries 63 and 64 both hold the
  // peak 255.
  for (int k = 0; k < 64; ++k) EXPECT_EQ(kBreathCurve[127 - k], kBreathCurve[k]) << k;

  EXPECT_EQ(kShortBreathCurve[0], 22);
  EXPECT_EQ(kShortBreathCurve[47], 255);
  EXPECT_EQ(kShortBreathCurve[48], 255);
  EXPECT_EQ(kShortBreathCurve[95], 22);
  EXPECT_EQ(kShortBreathCurve[96], 0);
  // The short curve's first 48 entries are entries 16 to 63 of the full curve, which is why it
  // opens at 22.
  for (int k = 0; k < 48; ++k) EXPECT_EQ(kShortBreathCurve[k], kBreathCurve[16 + k]) << k;
}

TEST(EffectTablesTest, ColourWheelWhole) {
  // Per segment, what each channel takes: 'R' the rising list, 'F' the falling list, or a
  // constant.
  struct Channel {
    char list;  // 'R', 'F' or 0
    int value;  // when list is 0
  };
  // Six segments of 32, one row each: the first holds red at 255 and raises green, the second
  // lowers red with green at 255, and so on round to red at 255 with blue falling.
  const std::array<std::array<Channel, 3>, 6> segments = {{
      {{{0, 255}, {'R', 0}, {0, 0}}},
      {{{'F', 0}, {0, 255}, {0, 0}}},
      {{{0, 0}, {0, 255}, {'R', 0}}},
      {{{0, 0}, {'F', 0}, {0, 255}}},
      {{{'R', 0}, {0, 0}, {0, 255}}},
      {{{0, 255}, {0, 0}, {'F', 0}}},
  }};
  std::vector<Rgb> expected;
  for (const auto& segment : segments) {
    for (size_t k = 0; k < 32; ++k) {
      std::array<uint8_t, 3> rgb{};
      for (size_t c = 0; c < 3; ++c) {
        const Channel ch = segment[c];
        rgb[c] = static_cast<uint8_t>(ch.list == 'R' ? kR[k] : ch.list == 'F' ? kF[k] : ch.value);
      }
      expected.push_back(Rgb{rgb[0], rgb[1], rgb[2]});
    }
  }
  for (size_t i = 0; i < 64; ++i) expected.push_back(expected[i]);  // 192-255 repeat 0-63
  ASSERT_EQ(expected.size(), kColourWheel.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(kColourWheel[i], expected[i]) << i;
}

TEST(EffectTablesTest, BreathingCurvesWhole) {
  std::vector<uint8_t> breath(kBreathHalf.begin(), kBreathHalf.end());
  // The second half is kBreathHalf backwards from 63 to 0, giving the 128-entry mirror.
  for (int k = 63; k >= 0; --k) breath.push_back(static_cast<uint8_t>(kBreathHalf[k]));
  EXPECT_EQ(std::vector<uint8_t>(kBreathCurve.begin(), kBreathCurve.end()), breath);

  // Entries 16-63 of the curve, the same values back down, and a dark entry.
  std::vector<uint8_t> short_curve(kBreathHalf.begin() + 16, kBreathHalf.end());
  for (int k = 63; k >= 16; --k) short_curve.push_back(static_cast<uint8_t>(kBreathHalf[k]));
  short_curve.push_back(0);
  // 48 values up, the same 48 down (255 at 47 and 48, 22 at 95) and one dark entry at 96.
  ASSERT_EQ(short_curve.size(), 97u);
  EXPECT_EQ(short_curve.front(), 22);
  EXPECT_EQ(std::vector<uint8_t>(kShortBreathCurve.begin(), kShortBreathCurve.end()), short_curve);
}

TEST(EffectTablesTest, SmallTablesWhole) {
  EXPECT_EQ(kBrightnessLevels, (std::array<uint8_t, 6>{0, 55, 110, 150, 205, 255}));
  EXPECT_EQ(kFourColours, (std::array<Rgb, 4>{Rgb{0, 255, 180}, Rgb{0, 255, 0}, Rgb{255, 255, 255},
                                              Rgb{255, 0, 0}}));
  EXPECT_EQ(kBaseSpeedRow, (SpeedRow{8, 6, 4, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(kKeyboardSecondSpeedRow, (SpeedRow{8, 5, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Each pair sums to 15, from 1 with 14 inward to 7 with 8.
  const std::array<std::array<int, 2>, 7> pairs = {
      {{1, 14}, {2, 13}, {3, 12}, {4, 11}, {5, 10}, {6, 9}, {7, 8}}};
  for (size_t g = 0; g < pairs.size(); ++g) {
    EXPECT_EQ(kMirroredPairs[g].first, pairs[g][0]) << g;
    EXPECT_EQ(kMirroredPairs[g].second, pairs[g][1]) << g;
  }

  // Wave constants of the ring families: s0, m, d, n.
  const struct {
    const char* family;
    RingFamily ring;
    std::array<int, 4> expected;
  } families[] = {
      {"mousepad", kMousepadRing, {1, 7, 1, 7}},
      {"headset", kHeadsetRing, {0, 16, 3, 10}},
  };
  for (const auto& f : families) {
    // The four constants are compared as one array, so a mismatch prints all of them with the
    // family's name.
    EXPECT_EQ((std::array<int, 4>{f.ring.s0, f.ring.m, f.ring.d, f.ring.n}), f.expected)
        << f.family;
  }
}

// Indices read from files go through these accessors; none may read past its table.
TEST(EffectTablesTest, AccessorsClampOutOfRangeIndices) {
  // Out-of-range indices are not all handled alike: Level holds its last entry, RowValue and
  // Breath give 0, while ShortBreath(108) reads entry 12 (108 - 96) and Four(5) reads entry 1 (5
  // mod 4).
  EXPECT_EQ(Level(5), 255);
  EXPECT_EQ(Level(6), 255);
  EXPECT_EQ(Level(255), 255);
  EXPECT_EQ(RowValue(kBaseSpeedRow, 4), 1);
  EXPECT_EQ(RowValue(kBaseSpeedRow, 5), 0);
  EXPECT_EQ(RowValue(kBaseSpeedRow, 200), 0);
  EXPECT_EQ(ShortBreath(96), 0);
  EXPECT_EQ(ShortBreath(108), kShortBreathCurve[12]);
  EXPECT_EQ(Breath(200), 0);
  EXPECT_EQ(Four(5), kFourColours[1]);
}

}  // namespace
}  // namespace tr527
