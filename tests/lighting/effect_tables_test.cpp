#include <gtest/gtest.h>

#include "lighting/effect_tables.h"
#include "lighting/led_colour.h"

namespace tr527 {
namespace {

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
  const Case cases[] = {
      {0, {255, 1, 0}},   {31, {255, 255, 0}},  {32, {248, 255, 0}},  {63, {0, 255, 0}},
      {64, {0, 255, 1}},  {95, {0, 255, 255}},  {96, {0, 248, 255}},  {127, {0, 0, 255}},
      {128, {1, 0, 255}}, {159, {255, 0, 255}}, {160, {255, 0, 248}}, {191, {255, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(kColourWheel[c.index], c.colour) << c.index;
  for (int k = 0; k < 64; ++k) EXPECT_EQ(kColourWheel[192 + k], kColourWheel[k]) << k;
}

TEST(EffectTablesTest, BreathingCurves) {
  EXPECT_EQ(kBreathCurve[0], 0);
  EXPECT_EQ(kBreathCurve[16], 22);
  EXPECT_EQ(kBreathCurve[63], 255);
  for (int k = 0; k < 64; ++k) EXPECT_EQ(kBreathCurve[127 - k], kBreathCurve[k]) << k;

  EXPECT_EQ(kShortBreathCurve[0], 22);
  EXPECT_EQ(kShortBreathCurve[47], 255);
  EXPECT_EQ(kShortBreathCurve[48], 255);
  EXPECT_EQ(kShortBreathCurve[95], 22);
  EXPECT_EQ(kShortBreathCurve[96], 0);
  for (int k = 0; k < 48; ++k) EXPECT_EQ(kShortBreathCurve[k], kBreathCurve[16 + k]) << k;
}

// Indices read from files go through these accessors; none may read past its table.
TEST(EffectTablesTest, AccessorsClampOutOfRangeIndices) {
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
