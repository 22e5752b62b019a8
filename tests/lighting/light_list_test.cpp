/*
 * Tests the light list, whose entries override single LEDs on top of what the main effect painted.
 * The modes are static, off, breathing, flash and colour cycle. ResetLightList runs once before
 * the RunLightList passes, and state.leds keeps each LED's breath phase, colour position and flash
 * state between passes. The cases check which LEDs an entry may touch, that a long list stays
 * inside the buffer, pacing by speed row and by time, and when a list counts as animating.
 */
#include <gtest/gtest.h>

#include <vector>

#include "lighting/effect_tables.h"
#include "lighting/light_list.h"

namespace tr527 {
namespace {

// Marker for LEDs that must keep the main effect's paint.
const LedColour kMain{7, 7, 7, 7};  // what the main effect painted

// With multicolour breathing, each completed breath (phase back at 0) moves the colour on by one:
// 1 to 191 in order, then 192 and 191 alternate.
TEST(LightListTest, MultiColourBreathingAlternatesBetween191And192) {
  const std::vector<LightAreaEntry> list = {
      {.mode = kLightListBreathing, .brightness = 5, .speed = 4, .multicolour = 1, .present = 1}};
  LightListState state;
  std::vector<LedColour> leds(1);
  ResetLightList(list, state, leds, 0);
  std::vector<int> positions;  // the colour position after each breath
  // 196 × 16 passes are enough to reach at least 196 breath ends at speed 4.
  for (int pass = 0; pass < 196 * 16; ++pass) {
    RunLightList(list, state, leds, 0, false);
    if (state.leds[0].breath_phase == 0) positions.push_back(state.leds[0].breath_colour);
  }
  ASSERT_GE(positions.size(), 196u);
  for (int k = 0; k < 191; ++k) ASSERT_EQ(positions[k], k + 1) << k;
  EXPECT_EQ(positions[191], 192);
  EXPECT_EQ(positions[192], 191);
  EXPECT_EQ(positions[193], 192);
  EXPECT_EQ(positions[194], 191);
}

// Entry i affects only LED i. A mode that is not a list mode, an entry that is not present, and
// LEDs past the end of the list all keep the main colour.
TEST(LightListTest, EachModeOverridesOnlyItsLed) {
  const std::vector<LightAreaEntry> list = {
      {.mode = kLightListStatic, .brightness = 2, .red = 1, .green = 2, .blue = 3, .present = 1},
      {.mode = kLightListOff, .present = 1},
      {.mode = 7, .present = 1},                    // not a list mode: main effect stays
      {.mode = kLightListBreathing, .present = 0},  // null element
      {.mode = kLightListColourCycle, .brightness = 5, .speed = 200, .present = 1},
  };
  LightListState state;
  std::vector<LedColour> leds(7, kMain);  // longer than the list
  ResetLightList(list, state, leds, 0);
  leds.assign(7, kMain);
  RunLightList(list, state, leds, 0, false);
  // The static entry's colour is copied as given, and its brightness 2 comes out as 110.
  EXPECT_EQ(leds[0], (LedColour{1, 2, 3, 110}));
  // Off blanks every channel, brightness included.
  EXPECT_EQ(leds[1], (LedColour{0, 0, 0, 0}));
  EXPECT_EQ(leds[2], kMain);
  EXPECT_EQ(leds[3], kMain);
  // Speed 200 reads 0 from the row: the cycle moves on every pass.
  EXPECT_EQ(state.leds[4].cycle_colour, 2);
  const Rgb cycle = Wheel(2);
  // The cycle colour is the wheel at the current position, shown at full brightness.
  EXPECT_EQ(leds[4], (LedColour{cycle.red, cycle.green, cycle.blue, 255}));
  EXPECT_EQ(leds[5], kMain);
  EXPECT_EQ(leds[6], kMain);
}

// A list longer than the LED buffer (headset: 13 LEDs) writes nothing past the buffer;
// under ASan a write at index 13 fails the test.
TEST(LightListTest, EntriesBeyondLedCountUnused) {
  // Twenty flash entries over a 13-LED headset buffer, run for five passes at times 0 to 4.
  const std::vector<LightAreaEntry> list(
      20, LightAreaEntry{.mode = kLightListFlash, .brightness = 9, .speed = 99, .present = 1});
  LightListState state;
  std::vector<LedColour> leds(13, kMain);
  ResetLightList(list, state, leds, 0);
  for (uint32_t now = 0; now < 5; ++now) RunLightList(list, state, leds, now, false);
  EXPECT_EQ(leds.size(), 13u);
}

TEST(LightListTest, ColourCyclePacedBySpeedRow) {
  const std::vector<LightAreaEntry> list = {
      {.mode = kLightListColourCycle, .brightness = 5, .speed = 0, .present = 1}};
  LightListState state;
  std::vector<LedColour> leds(1);
  ResetLightList(list, state, leds, 0);  // counts one pass
  // The time stays at 0 throughout, so only the count of passes moves the cycle.
  for (int pass = 1; pass < 16; ++pass) RunLightList(list, state, leds, 0, false);
  EXPECT_EQ(state.leds[0].cycle_colour, 2);  // 16 passes, one step per 8
}

// At speed 4 a flash toggles every 200 ms. Reset leaves it dark, 199 is still dark, and 200 lights
// it in Wheel(14) because multicolour steps the colour. At 400 it is dark again.
TEST(LightListTest, FlashTogglesEveryPeriodAndStepsColour) {
  const std::vector<LightAreaEntry> list = {
      {.mode = kLightListFlash, .brightness = 5, .speed = 4, .multicolour = 1, .present = 1},
      {.mode = kLightListStatic, .brightness = 5, .speed = 4, .present = 1}};
  LightListState state;
  std::vector<LedColour> leds(2, kMain);
  ResetLightList(list, state, leds, 0);
  EXPECT_EQ(leds[0], (LedColour{0, 0, 0, 0}));  // not yet 200 ms: dark
  RunLightList(list, state, leds, 199, false);
  EXPECT_EQ(leds[0].brightness, 0);
  RunLightList(list, state, leds, 200, false);
  const Rgb colour = Wheel(14);
  EXPECT_EQ(leds[0], (LedColour{colour.red, colour.green, colour.blue, 255}));
  // Timekeeping runs for every entry, whatever its mode.
  EXPECT_EQ(state.leds[1].flash_state, 1);
  RunLightList(list, state, leds, 400, false);
  EXPECT_EQ(leds[0].brightness, 0);
}

// Only breathing, flash and colour cycle count as animating. An empty list does not, static and
// off do not, and a breathing entry that is not present does not either.
TEST(LightListTest, AnimatesOnlyForChangingModes) {
  using Entries = std::vector<LightAreaEntry>;
  EXPECT_FALSE(LightListAnimates(Entries{}));
  EXPECT_FALSE(LightListAnimates(Entries{{.mode = kLightListStatic, .present = 1},
                                         {.mode = kLightListOff, .present = 1},
                                         {.mode = kLightListBreathing, .present = 0}}));
  EXPECT_TRUE(LightListAnimates(Entries{{.mode = kLightListBreathing, .present = 1}}));
  EXPECT_TRUE(LightListAnimates(Entries{{.mode = kLightListFlash}}));
  EXPECT_TRUE(LightListAnimates(Entries{{.mode = kLightListColourCycle, .present = 1}}));
}

}  // namespace
}  // namespace tr527
