/*
 * Tests the lighting page's rules. They cover reading colour text fields, which controls each
 * device kind and mode shows or enables, mapping basic effects between device families, and
 * routing music colours to the side being edited. Device kinds are small integers here: 1 and 9
 * follow the keyboard's rules, 2 maps as the mouse, 3 and 7 are the ring devices (mousepad and
 * headset), and 0 has no layout.
 */
#include <gtest/gtest.h>

#include "lighting/light_page_rules.h"

namespace tr527 {
namespace {

// Leading digits are read and the result is clamped to 255. shown holds corrected text only when
// the value was clamped or the field was empty. Leading spaces and trailing letters are accepted.
// Text with no digits reads 0, yet only the empty field is rewritten to "0".
TEST(LightPageRules, ColourTextsReadAsTheEditsShowThem) {
  const struct {
    const char* text;
    uint8_t value;
    const char* shown;  // "" : the edit keeps what was typed
  } cases[] = {
      {"300", 255, "255"}, {"", 0, "0"},   {"255", 255, ""}, {"0", 0, ""},
      {"17abc", 17, ""},   {"abc", 0, ""}, {" 42", 42, ""},  {"99999999999", 255, "255"},
      {"256", 255, "255"}, {"007", 7, ""},
  };
  for (const auto& c : cases) {
    const ColourText t = ParseColourText(c.text);
    EXPECT_EQ(t.value, c.value) << c.text;
    EXPECT_EQ(t.shown, c.shown) << c.text;
  }
}

TEST(LightPageRules, KeyboardModesSwitchTheirOwnControls) {
  const struct {
    int mode;
    bool speed, speedShown, preset, custom, direction, colourRow, colour;
    int tab;
  } cases[] = {
      // Mode 17: the preset colour list instead of the speed slider.
      {17, true, false, true, false, false, false, false, 0},
      // Mode 20: colour groups; no speed, no direction; the colour stays usable.
      {20, false, false, false, true, false, true, true, 0},
      {1, true, true, false, false, true, true, true, 0},
      {29, false, false, false, false, true, true, true, 1},
      {28, false, true, false, false, false, true, false, 0},
  };
  for (const auto& c : cases) {
    // The layout is optional. Several of its fields are optional too, and are read with value()
    // because these modes set them.
    const auto l = LightLayoutFor(1, c.mode);
    ASSERT_TRUE(l) << c.mode;
    EXPECT_EQ(l->speed, c.speed) << c.mode;
    EXPECT_EQ(l->speedShown.value(), c.speedShown) << c.mode;
    EXPECT_EQ(l->presetShown.value(), c.preset) << c.mode;
    EXPECT_EQ(l->customShown.value(), c.custom) << c.mode;
    EXPECT_EQ(l->direction, c.direction) << c.mode;
    EXPECT_EQ(l->colourRowEnabled.value(), c.colourRow) << c.mode;
    EXPECT_EQ(l->colour, c.colour) << c.mode;
    // The colour tab is 1 only for mode 29, the music mode.
    EXPECT_EQ(l->colourTab.value(), c.tab) << c.mode;
  }
  // The receiver's kind follows the keyboard's rules.
  EXPECT_TRUE(LightLayoutFor(9, 17)->presetShown.value());
  // Kind 0 gets no layout at all.
  EXPECT_FALSE(LightLayoutFor(0, 1));
}

// The same-mode choice is offered only on kinds 3 and 7, and only in modes 1, 2, 3, 4 and 8. All
// other kinds and modes 0 to 31 leave it off.
TEST(LightPageRules, SameModeIsWantedOnlyOnRingDevicesInSharedModes) {
  for (int kind : {1, 2, 6, 9, 3, 7}) {
    for (int mode = 0; mode <= 31; ++mode) {
      const bool ring = kind == 3 || kind == 7;
      const bool wanted = ring && (mode == 1 || mode == 2 || mode == 3 || mode == 4 || mode == 8);
      EXPECT_EQ(LightLayoutFor(kind, mode)->sameModeWanted, wanted) << kind << " " << mode;
    }
  }
}

TEST(LightPageRules, BasicEffectsMapBetweenFamilies) {
  // mousepad mode, keyboard, mouse, headset
  const int rows[][4] = {{2, 5, 2, 2}, {3, 6, 3, 3}, {4, 23, 4, 4}, {1, 4, 1, 1}, {8, 28, 10, 8}};
  for (const auto& r : rows) {
    // A mousepad mode is read as a basic effect and mapped back into each family's mode number.
    // Both keyboard kinds give the same result.
    const auto effect = BasicEffectOf(3, r[0]);
    ASSERT_TRUE(effect) << r[0];
    EXPECT_EQ(ModeOfEffect(1, *effect), r[1]);
    EXPECT_EQ(ModeOfEffect(9, *effect), r[1]);
    EXPECT_EQ(ModeOfEffect(2, *effect), r[2]);
    EXPECT_EQ(ModeOfEffect(7, *effect), r[3]);
    // The keyboard's mode maps back to the same basic effect.
    EXPECT_EQ(BasicEffectOf(1, r[1]), effect);
  }
  // These mousepad modes have no basic effect.
  for (int mode : {0, 5, 6, 7, 9}) EXPECT_FALSE(BasicEffectOf(3, mode)) << mode;
}

// ReadAudioControls merges the page's controls into the kept setting. A sample goes to the
// foreground when the foreground is selected and to the background when the background is.
// ColorTypeFlags becomes 1 for the foreground and 0 for the background, and SevenColorFlags
// follows the control. Without a sample the colours stay as kept, but audioMode is still taken.
TEST(LightPageRules, MusicColoursGoToTheEditedSide) {
  AudioLightSetting start;
  start.BkColorR = 1;
  start.FgColorR = 2;
  start.SevenColorFlags = 1;
  const uint32_t sample = PackColour(16, 32, 48);
  const struct {
    const char* what;
    uint8_t type;
    AudioControls controls;
    AudioLightSetting want;
  } cases[] = {
      {"foreground edited, sample taken",
       1,
       {.sevenColour = true, .foregroundSelected = true, .sample = sample},
       {.BkColorR = 1,
        .FgColorR = 16,
        .FgColorG = 32,
        .FgColorB = 48,
        .SevenColorFlags = 1,
        .ColorTypeFlags = 1}},
      {"background chosen while foreground edited",
       1,
       {.sevenColour = false, .backgroundSelected = true, .sample = sample},
       {.BkColorR = 16, .BkColorG = 32, .BkColorB = 48, .FgColorR = 2}},
      {"foreground chosen, no sample",
       0,
       {.audioMode = 2, .sevenColour = true, .foregroundSelected = true},
       {.AudioMode = 2, .BkColorR = 1, .FgColorR = 2, .SevenColorFlags = 1, .ColorTypeFlags = 1}},
  };
  for (const auto& c : cases) {
    AudioLightSetting kept = start;
    // ColorTypeFlags marks which side is being edited. Each case starts from its own value.
    kept.ColorTypeFlags = c.type;
    EXPECT_EQ(ReadAudioControls(kept, c.controls), c.want) << c.what;
  }
}

// The colour goes to the side that ColorTypeFlags selects. On the background the seven-colour
// cycle stays set, while on the foreground it is cleared. The other side's colour is kept either
// way.
TEST(LightPageRules, MusicPresetOnTheBackgroundKeepsTheSevenColourCycle) {
  AudioLightSetting a{.FgColorR = 9, .SevenColorFlags = 1, .ColorTypeFlags = 0};
  const AudioLightSetting bk = SetEditedAudioColour(a, PackColour(10, 20, 30));
  EXPECT_EQ(
      bk,
      (AudioLightSetting{
          .BkColorR = 10, .BkColorG = 20, .BkColorB = 30, .FgColorR = 9, .SevenColorFlags = 1}));
  a.ColorTypeFlags = 1;
  const AudioLightSetting fg = SetEditedAudioColour(a, PackColour(10, 20, 30));
  EXPECT_EQ(fg, (AudioLightSetting{.FgColorR = 10,
                                   .FgColorG = 20,
                                   .FgColorB = 30,
                                   .SevenColorFlags = 0,
                                   .ColorTypeFlags = 1}));
  // The edited colour is packed with a full alpha byte: 10, 20, 30 gives 0xFF0A141E.
  EXPECT_EQ(EditedAudioColour(fg), 0xFF0A141Eu);
  // Channel 3 is past red, green and blue, so the setting comes back unchanged.
  EXPECT_EQ(SetEditedAudioChannel(a, 3, 5), a);  // no such channel
}

}  // namespace
}  // namespace tr527
