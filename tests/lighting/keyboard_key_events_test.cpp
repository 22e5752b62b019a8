// Key events of the reactive modes, the column-bit patterns and the per-key colour table.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "lighting/keyboard_effects.h"
#include "lighting/keyboard_key_colours.h"
#include "lighting/keyboard_layout_tables.h"

namespace tr527 {
namespace {

// Holds one mode's state and LED buffer, reset and prepared for that mode in the constructor
// before any key or step, with Light 5 and user colour {1, 2, 3}.
struct Fixture {
  EffectState fx;
  KeyboardEffectState kb;
  std::array<LedColour, kMaxLeds> buffer{};
  LightSetting setting;

  explicit Fixture(int mode) {
    setting.SelectItem = static_cast<uint8_t>(mode);
    setting.Light = 5;
    setting.Red = 1;
    setting.Green = 2;
    setting.Blue = 3;
    ResetKeyboardEffects(fx, kb);
    PrepareKeyboardMode(mode, fx, kb);
  }
  // Steps always pass time 0, so no test here depends on the clock.
  void Step() { RunKeyboardMode(setting.SelectItem, {setting, fx, kb, buffer}, 0); }
  void Key(int led, int kind) { KeyEventByMode(setting, fx, kb, led, kind); }
  // ORs the column's byte over every bit layer, so the answer is true when any layer has that
  // row's bit.
  bool Bit(int column, int row) const {
    uint8_t any = 0;
    for (const ColumnBits& b : kb.column_bits) any |= b[static_cast<size_t>(column)];
    return any & (1u << row);
  }
};

TEST(KeyboardKeyEvents, GlowHoldsWhileHeldAndFadesInFiftyOneSteps) {
  Fixture f(7);
  f.Key(30, 1);
  const uint8_t hue = f.fx.colour_positions[30];
  EXPECT_LT(hue, 192);
  for (int i = 0; i < 10; ++i) f.Step();
  EXPECT_EQ(f.fx.levels[30], 255);
  EXPECT_EQ(f.fx.colour_positions[30], hue);
  EXPECT_EQ(f.buffer[30], (LedColour{1, 2, 3, 254}));
  f.Key(30, 2);
  // After release the level falls 5 per step: 255 - 50 × 5 = 5, and step 51 reaches 0.
  for (int i = 0; i < 50; ++i) f.Step();
  EXPECT_EQ(f.fx.levels[30], 5);
  f.Step();
  EXPECT_EQ(f.fx.levels[30], 0);
  EXPECT_EQ(f.buffer[30].brightness, 0);
}

// Press at (10, 2) = LED 51: near places + 150, (c, r ± 2) and diagonals + 90, (c ± 2, r) + 60.
TEST(KeyboardKeyEvents, SpreadingGlowPressAndReleaseNearAHeldKey) {
  Fixture f(25);
  f.fx.levels[31] = 200;  // (11, 1) saturates
  f.Key(53, 1);           // (12, 2) held first
  // Levels after 53's press, so each expected gain below is measured from them.
  std::array<uint8_t, kMaxLeds> before = f.fx.levels;
  f.Key(51, 1);
  struct Gain {
    int led;
    int add;
  };
  for (const Gain g :
       {Gain{30, 150}, Gain{72, 150}, Gain{50, 150}, Gain{52, 150}, Gain{7, 90}, Gain{92, 90},
        Gain{29, 90}, Gain{31, 90}, Gain{71, 90}, Gain{73, 90}, Gain{49, 60}, Gain{53, 60}}) {
    // Gains add to what is there and stop at 255.
    EXPECT_EQ(f.fx.levels[g.led], std::min(255, before[g.led] + g.add)) << g.led;
    EXPECT_EQ(f.kb.key_states[g.led], 1) << g.led;
  }
  EXPECT_EQ(f.fx.levels[51], 255);
  EXPECT_EQ(f.fx.levels[31], 255);

  // Release returns 51's near places to state 2 only where 53, still held, does not also reach
  // them; 51, 31, 52, 73 and 53 stay at 1.
  f.Key(51, 2);
  for (int held : {51, 31, 52, 73, 53}) EXPECT_EQ(f.kb.key_states[held], 1) << held;
  for (int released : {30, 72, 50, 7, 92, 29, 71, 49})
    EXPECT_EQ(f.kb.key_states[released], 2) << released;
  // Release clears the mark of the released key only; 53 keeps its mark.
  EXPECT_EQ(f.kb.pressed_marks[51], 0);
  EXPECT_EQ(f.kb.pressed_marks[53], 1);
}

TEST(KeyboardKeyEvents, OtherModesAndKindsIgnoreKeys) {
  for (int mode : {1, 5, 10, 20, 24, 29}) {
    Fixture f(mode);
    const EffectState fx = f.fx;
    f.Key(51, 1);
    EXPECT_EQ(f.fx.levels, fx.levels) << mode;
    EXPECT_FALSE(f.Bit(10, 2)) << mode;
  }
  Fixture f(8);
  f.Key(51, 2);
  f.Key(51, 3);
  EXPECT_FALSE(f.Bit(10, 2));
  Fixture spread(25);
  spread.Key(130, 1);  // in the matrix but past the effect LEDs
  spread.Key(169, 1);  // not in the matrix
  EXPECT_EQ(spread.fx.levels[130], 0);
  EXPECT_EQ(spread.kb.key_states[169], 0);
}

TEST(KeyboardKeyEvents, RippleOutsideTheMatrixSetsNoBits) {
  Fixture f(8);
  // LED 150 has no matrix place, so no bit is set in any column; LED 51 then sets (10, 2).
  f.Key(150, 1);
  for (int c = 0; c < 23; ++c)
    for (int r = 0; r < 8; ++r) EXPECT_FALSE(f.Bit(c, r));
  f.Key(51, 1);
  EXPECT_TRUE(f.Bit(10, 2));
}

TEST(KeyboardKeyEvents, SpreadGrowsADiamond) {
  KeyboardEffectState kb;
  kb.column_bits[0][10] = 1u << 3;  // A at (10, 3)
  // After two spreads layer 0 holds (10, 1), (9, 2) and (8, 3), each two places from (10, 3), and
  // the start bit itself is gone.
  SpreadColumnBits(kb);
  SpreadColumnBits(kb);
  const ColumnBits& a = kb.column_bits[0];
  EXPECT_EQ(a[10], 1u << 1);
  EXPECT_EQ(a[9], 1u << 2);
  EXPECT_EQ(a[8], 1u << 3);
  for (size_t c : {0u, 7u, 11u, 22u}) EXPECT_EQ(a[c], 0) << c;
}

TEST(KeyboardKeyEvents, LineRippleRunsAlongTheRow) {
  Fixture f(9);
  f.Key(51, 1);
  f.Step();  // 51 lit; B moves right, D left
  f.Step();  // (9, 2) = 50 and (11, 2) = 52 lit
  // 215 is 255 less one decay of 40, 175 less two.
  EXPECT_EQ(f.fx.levels[50], 215);
  EXPECT_EQ(f.fx.levels[52], 215);
  EXPECT_EQ(f.fx.levels[51], 175);
  EXPECT_EQ(f.fx.levels[30], 0);
}

TEST(KeyboardKeyEvents, PageKeyOfSlot) {
  // 255 marks an unused slot; two LEDs share 0x4F and the lower one, 40, is returned.
  std::vector<uint8_t> slots(kMaxLeds, 255);
  slots[40] = 0x4F;
  slots[90] = 0x4F;
  EXPECT_EQ(PageKeyOfSlot(slots, 0x4F), 40);
  EXPECT_EQ(PageKeyOfSlot(slots, 0x10), -1);
  EXPECT_EQ(PageKeyOfSlot({}, 0x4F), -1);
  EXPECT_EQ(PageKeyOfSlot(slots, 0xFF), -1);  // the unmapped keys' marker
}

TEST(KeyboardKeyColours, TableByFramePositionSkipsWhatDoesNotFit) {
  std::array<LedColour, 4> leds = {LedColour{10, 20, 30, 128}, LedColour{1, 2, 3, 255},
                                   LedColour{7, 7, 7, 255}, LedColour{9, 9, 9, 255}};
  // 169 is the last position that fits; 170 would touch byte 512; 255 is none.
  const std::array<uint8_t, 4> positions = {2, 169, 170, 255};
  const KeyColourTable plain = BuildKeyColourTable(leds, positions, false);
  // Bytes go green, red, blue at three times the position, so position 2 starts at byte 6.
  EXPECT_EQ(plain[6], 20);  // green, red, blue
  EXPECT_EQ(plain[7], 10);
  EXPECT_EQ(plain[8], 30);
  EXPECT_EQ(plain[507], 2);
  EXPECT_EQ(plain[509], 3);
  EXPECT_EQ(plain[510], 0);
  EXPECT_EQ(plain[511], 0);
  // With scaling on, each channel is multiplied by brightness and shifted right 8.
  const KeyColourTable scaled = BuildKeyColourTable(leds, positions, true);
  EXPECT_EQ(scaled[6], 10);  // 20 × 128 >> 8
  EXPECT_EQ(scaled[7], 5);

  KeyColourTable table{};
  table.fill(0xAB);
  std::array<LedColour, 4> back{};
  // Reading back goes by position: position 169 yields 0xAB in each channel with brightness 0, and
  // LED 2, whose position 170 does not fit, keeps its zero value.
  ApplyKeyColourTable(table, positions, back);
  EXPECT_EQ(back[1], (LedColour{0xAB, 0xAB, 0xAB, 0}));
  EXPECT_EQ(back[2], LedColour{});
  // Three bytes per LED, capped at 512: 126 × 3 = 378, while 200 × 3 = 600 becomes 512.
  EXPECT_EQ(KeyColourByteCount(126), 378u);
  EXPECT_EQ(KeyColourByteCount(200), 512u);
}

}  // namespace
}  // namespace tr527
