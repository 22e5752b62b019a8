// The keyboard's music input and styles with fixed samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "lighting/effect_engine.h"
#include "lighting/effect_tables.h"
#include "lighting/keyboard_music_styles.h"

namespace tr527 {
namespace {

// Fixture for one keyboard. It holds the setting, effect state, keyboard state, LED buffer and
// beat counter that the keyboard music functions take, set up for a mode (29 by default) and a
// music style.
struct Keyboard {
  LightSetting setting;
  EffectState effects;
  KeyboardEffectState keyboard;
  std::array<LedColour, kMaxLeds> leds{};
  int32_t beat = 0;

  // Brightness level 4, Fx 1, foreground red 200 and background blue 50 are fixed so tests can
  // check LED colours by value. The effects are reset before the mode is prepared, so each fixture
  // starts from cleared music state.
  explicit Keyboard(int audioMode, int mode = 29) {
    setting.SelectItem = static_cast<uint8_t>(mode);
    setting.Light = 4;
    setting.Fx = 1;
    keyboard.music.audio.AudioMode = static_cast<uint8_t>(audioMode);
    keyboard.music.audio.FgColorR = 200;
    keyboard.music.audio.BkColorB = 50;
    ResetKeyboardEffects(effects, keyboard);
    PrepareKeyboardMode(mode, effects, keyboard);
  }
  // Gathers the fixture's parts into the context that the effect and mode functions take.
  KeyboardEffectContext Ctx() { return {setting, effects, keyboard, leds}; }
  // Sends a 500-value spectrum in which only the first 25 values carry the sample and the rest are
  // zero. It is read for the current SelectItem, and the beat counter is passed along with it.
  void Feed(int32_t sample) {
    std::array<int32_t, 500> values{};
    std::fill_n(values.begin(), 25, sample);
    FeedMusicSpectrum(keyboard, setting.SelectItem, values.data(), 500, beat);
  }
  // Reports whether any column bit is set, then clears every bit. Each call therefore sees only
  // the ripples started since the previous call.
  bool RippleStarted() {
    bool any = false;
    for (ColumnBits& bits : keyboard.column_bits) {
      any = any || std::any_of(bits.begin(), bits.end(), [](uint8_t b) { return b != 0; });
      bits.fill(0);
    }
    return any;
  }
};

// Mode 29 with style 2, over 30 inputs. Constant 2000 starts a ripple on every third input. 2004
// starts one only on inputs 15 and 30. Silence never starts one.
TEST(KeyboardMusic, BeatRippleStartsOnEveryThirdLoudInput) {
  struct Case {
    const char* name;
    int32_t sample;
    std::vector<int> ripples;  // 1-based inputs of 30 that start one
  } cases[] = {
      {"all 2000: b = 25", 2000, {3, 6, 9, 12, 15, 18, 21, 24, 27, 30}},
      {"above 2000 counts x = 500: b = 5", 2004, {15, 30}},
      {"silence never", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keyboard k(2);
    std::vector<int> got;
    for (int i = 1; i <= 30; ++i) {
      k.Feed(c.sample);
      if (k.RippleStarted()) got.push_back(i);
      // In this mode and style each feed consumes its samples, so all 25 stored values are zero
      // again afterwards.
      EXPECT_EQ(k.keyboard.music.samples, (std::array<int32_t, 25>{})) << "consumed";
    }
    EXPECT_EQ(got, c.ripples);
  }
}

// Mode 1 with the beat style, and mode 29 with column bars, keep the samples. The beat stays 0, no
// ripple starts, and the 25th stored value (index 24) still holds the fed 2000.
TEST(KeyboardMusic, FeedOutsideModeTwentyNineOnlyStores) {
  struct Case {
    const char* name;
    int mode;
    int audioMode;
  } cases[] = {{"mode 1, beat style", 1, 2}, {"mode 29, column bars", 29, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keyboard k(c.audioMode, c.mode);
    for (int i = 0; i < 3; ++i) k.Feed(2000);
    EXPECT_EQ(k.beat, 0);
    EXPECT_FALSE(k.RippleStarted());
    EXPECT_EQ(k.keyboard.music.samples[24], 2000);
  }
  // The next music step uses what was stored, once.
  Keyboard k(0, 1);
  // The samples are stored while in mode 1. The item is then switched to 29 and column bars run
  // once. That run empties the store (index 0 reads 0) and lights the bottom place of column 0 at
  // full level.
  k.Feed(2000);
  k.setting.SelectItem = 29;
  MusicColumnBars(k.Ctx());
  EXPECT_EQ(k.keyboard.music.samples[0], 0);
  const uint8_t bottom = MatrixLed(0, 5);
  // Guards the index into levels: only LEDs below kKeyboardEffectLeds are drawn by the effects.
  ASSERT_LT(bottom, kKeyboardEffectLeds);
  EXPECT_EQ(k.effects.levels[bottom], 255);
}

// The bar height in one column follows that column's sample. Places from firstLitRow down to row 5
// are lit, and the rows above show the background.
TEST(KeyboardMusic, ColumnBarsHeightFromTheSample) {
  // The first column with all six places on LEDs the effects draw.
  int column = -1;
  // Stops at the first column whose six matrix places all map to drawable LEDs, so every row of
  // that column can be checked.
  for (int c = 0; c < static_cast<int>(kMatrixColumns) && column < 0; ++c) {
    bool full = true;
    for (int r = 0; r < 6; ++r) full = full && MatrixLed(c, r) < kKeyboardEffectLeds;
    if (full) column = c;
  }
  ASSERT_GE(column, 0);
  struct Case {
    int32_t sample;
    int firstLitRow;  // 6: none
  } cases[] = {{0, 6}, {2000, 1}, {2004, 0}, {1000, 4}, {8192, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    Keyboard k(0);
    std::array<int32_t, 25> samples{};
    samples[static_cast<size_t>(column)] = c.sample;
    // Exactly 25 values are fed here, with only the chosen column nonzero. The neighbouring
    // columns stay empty.
    FeedMusicSpectrum(k.keyboard, 29, samples.data(), 25, k.beat);
    EffectMusic(k.Ctx());
    for (int r = 0; r < 6; ++r) {
      const uint8_t led = MatrixLed(column, r);
      // A place counts as lit exactly when its level is 255.
      EXPECT_EQ(k.effects.levels[led] == 255, r >= c.firstLitRow) << "row " << r;
      if (r >= c.firstLitRow) {
        EXPECT_EQ(k.leds[led].red, 200);  // the foreground colour without 7ColorFlags
        // Lit places scale 255 by Level(4). Unlit places get Level(4) itself as their brightness.
        EXPECT_EQ(k.leds[led].brightness, Scale(255, Level(4)));
      } else {
        EXPECT_EQ(k.leds[led].blue, 50);  // the background colour
        EXPECT_EQ(k.leds[led].brightness, Level(4));
      }
    }
  }
}

// Mode 30 paints every LED from the band levels. The first three values give red, green and blue
// by their low byte: 0x1FF gives 0xFF, 0x80 stays 0x80 and 0x10 stays 0x10. Brightness is
// Level(4).
TEST(KeyboardMusic, ExternalColourTakesTheLowBytes) {
  Keyboard k(0, 30);
  const int32_t levels[6] = {0x1FF, 0x80, 0x10, 7, 8, 9};
  FeedMusicBandLevels(k.keyboard, levels, 6);
  RunKeyboardMode(30, k.Ctx(), 0);
  for (const LedColour& led : k.leds) {
    ASSERT_EQ(led.red, 0xFF);
    ASSERT_EQ(led.green, 0x80);
    ASSERT_EQ(led.blue, 0x10);
    ASSERT_EQ(led.brightness, Level(4));
  }
}

TEST(KeyboardMusic, EveryStyleStaysInsideAndUnknownStylesPaintNothing) {
  // A short buffer loses the LEDs beyond it; styles 7 and above leave the LEDs as they are.
  for (int style = 0; style <= 9; ++style) {
    SCOPED_TRACE(style);
    Keyboard k(style);
    // Odd styles run with SevenColorFlags set, so both colour paths are covered across the ten
    // styles.
    k.keyboard.music.audio.SevenColorFlags = style % 2;
    const LedColour marker{1, 2, 3, 4};
    std::array<LedColour, 40> shortLeds;
    shortLeds.fill(marker);
    for (int i = 0; i < 12; ++i) {
      // Alternates a quiet 900 with a loud 2500 over twelve passes, so every style gets both kinds
      // of input.
      k.Feed(i % 2 ? 2500 : 900);
      RunKeyboardMode(29, {k.setting, k.effects, k.keyboard, shortLeds}, 0);
    }
    const bool untouched = std::all_of(shortLeds.begin(), shortLeds.end(), [&](const LedColour& l) {
      return l.red == 1 && l.green == 2 && l.blue == 3 && l.brightness == 4;
    });
    EXPECT_EQ(untouched, style >= 7);
  }
}

// Resetting clears the stored samples and writes 0x01010101 into each peak flag. AudioMode belongs
// to the setting, so the reset leaves it as it was.
TEST(KeyboardMusic, ModeChangeResetsTheMusicState) {
  Keyboard k(4);
  k.Feed(1500);
  // The flags are zeroed first so the check proves the reset writes them itself.
  k.keyboard.music.peak_flags.fill(0);
  ResetKeyboardEffects(k.effects, k.keyboard);
  EXPECT_EQ(k.keyboard.music.samples, (std::array<int32_t, 25>{}));
  for (int32_t flag : k.keyboard.music.peak_flags) EXPECT_EQ(flag, 0x01010101);
  EXPECT_EQ(k.keyboard.music.audio.AudioMode, 4) << "the setting is no effect state";
}

}  // namespace
}  // namespace tr527
