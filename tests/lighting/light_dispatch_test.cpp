// The effect each family's light thread runs per mode, and the speed rows that pace it,
// compared whole with their tables.
#include "lighting/light_dispatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace tr527 {
namespace {

using E = LightEffect;

// Compares whole per-mode dispatch tables. A LightDispatch pairs the effect to run with the speed
// row that paces it. kEveryPass marks custom modes, which are run on every pass.
TEST(LightDispatch, ModeTablesOfEachFamily) {
  // Ring modes 0 to 10. Modes 5, 9 and 10 are custom, and mode 8 is off with row 8.
  const std::vector<LightDispatch> ring = {
      {E::kOwnFirst, 0}, {E::kSpectrum, 1},        {E::kBreathing, 2},      {E::kStatic, 3},
      {E::kFlash, 4},    {E::kCustom, kEveryPass}, {E::kOwnThird, 6},       {E::kOwnSecond, 7},
      {E::kOff, 8},      {E::kCustom, kEveryPass}, {E::kCustom, kEveryPass}};
  const std::vector<LightDispatch> mouse = {{E::kOwnFirst, 0},
                                            {E::kSpectrum, 1},
                                            {E::kBreathing, 2},
                                            {E::kStatic, 3},
                                            {E::kFlash, 4},
                                            {E::kOwnSecond, 5},
                                            {E::kOwnThird, 6},
                                            {E::kBreathingFourColours, 2},
                                            {E::kFlashFourColours, 4},
                                            {E::kCustom, kEveryPass},
                                            {E::kOff, 10},
                                            {E::kCustom, kEveryPass},
                                            {E::kCustom, kEveryPass}};
  for (uint32_t m = 0; m < ring.size(); ++m)
    EXPECT_EQ(DispatchFor(LightFamily::kRing, m), ring[m]) << "ring mode " << m;
  // A mode far past the ring table falls back to custom.
  EXPECT_EQ(DispatchFor(LightFamily::kRing, 255).effect, E::kCustom);
  for (uint32_t m = 0; m < mouse.size(); ++m)
    EXPECT_EQ(DispatchFor(LightFamily::kMouse, m), mouse[m]) << "mouse mode " << m;
  // Keyboard modes 1 to 30 run the keyboard mode with their own number as the row, except mode 19.
  // Modes 0, 19 and anything above 30 are custom. Modes 26, 27 and 29 use rows 5, 23 and
  // kCounterTwo instead of their own number.
  for (uint32_t m = 0; m <= 40; ++m) {
    LightDispatch want{E::kKeyboardMode, static_cast<int>(m)};
    if (m == 0 || m == 19 || m > 30) want = {E::kCustom, kEveryPass};
    if (m == 26) want.row = 5;
    if (m == 27) want.row = 23;
    if (m == 29) want.row = kCounterTwo;
    EXPECT_EQ(DispatchFor(LightFamily::kKeyboard, m), want) << "keyboard mode " << m;
  }
}

// Each speed row is compared as a whole over the 16 speeds. Every row is zero from speed 5 on, and
// the keyboard's row 2 is zero from speed 3 on.
TEST(LightDispatch, SpeedRowsOfEachFamily) {
  using Row = std::vector<int>;
  auto row = [](LightFamily f, int r) {
    Row out;
    for (uint32_t speed = 0; speed < 16; ++speed) out.push_back(SpeedRowValue(f, r, speed));
    return out;
  };
  const Row base = {8, 6, 4, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const Row mouse5 = {16, 12, 8, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const Row kb = {8, 5, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const Row kb2 = {12, 8, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const Row kbShort = {3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // All 16 ring rows equal base. The mouse matches base except row 5, which doubles each of its
  // first five values.
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(row(LightFamily::kRing, r), base) << r;
    EXPECT_EQ(row(LightFamily::kMouse, r), r == 5 ? mouse5 : base) << r;
  }
  // Keyboard rows 0 to 30: row 2 is kb2, rows 16 to 19 are kbShort, and the rest are kb.
  for (int r = 0; r <= 30; ++r) {
    const Row& want = r == 2 ? kb2 : (r >= 16 && r <= 19) ? kbShort : kb;
    EXPECT_EQ(row(LightFamily::kKeyboard, r), want) << r;
  }
  // Past the tables: 0, like the unfilled part of a row.
  EXPECT_EQ(SpeedRowValue(LightFamily::kKeyboard, 31, 0), 0);
  EXPECT_EQ(SpeedRowValue(LightFamily::kRing, 16, 0), 0);
  EXPECT_EQ(SpeedRowValue(LightFamily::kMouse, -1, 0), 0);
}

// Periods come from the dispatch row at the given speed. Mode 29 gives 2, and custom mode 19 gives
// 0. Keyboard mode 26 at speed 0 reads kb[0] = 8 from row 5. Keyboard mode 2 at speed 1 reads
// kb2[1] = 8. Mouse mode 5 at speed 0 reads mouse5[0] = 16. Ring mode 5 is custom, so it gives 0.
TEST(LightDispatch, PeriodsOfModesWithoutARow) {
  EXPECT_EQ(PeriodFor(LightFamily::kKeyboard, 29, 0), 2);
  EXPECT_EQ(PeriodFor(LightFamily::kKeyboard, 19, 0), 0);
  EXPECT_EQ(PeriodFor(LightFamily::kKeyboard, 26, 0), 8);  // row 5
  EXPECT_EQ(PeriodFor(LightFamily::kKeyboard, 2, 1), 8);   // row 2
  EXPECT_EQ(PeriodFor(LightFamily::kMouse, 5, 0), 16);
  // Ring mode 5 dispatches as custom, which gives no period.
  EXPECT_EQ(PeriodFor(LightFamily::kRing, 5, 0), 0);
}

}  // namespace
}  // namespace tr527
