#pragma once
// What the lighting page shows for a device family and mode, how its colour texts read,
// how the music colour controls read back, and how one device's mode maps to the same
// basic effect on the others. No controls here: the page applies these answers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "profiles/light_records.h"

namespace tr527 {

// 0xFFRRGGBB, the form colours take between palettes, sample buttons and settings.
constexpr uint32_t PackColour(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}
constexpr uint8_t RedOf(uint32_t c) { return static_cast<uint8_t>(c >> 16); }
constexpr uint8_t GreenOf(uint32_t c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t BlueOf(uint32_t c) { return static_cast<uint8_t>(c); }

// The enabled, shown and captioned state of the page's parts for one mode. Fields left
// empty keep what the page shows.
struct LightLayout {
  bool effect = true;        // "lighteffect_layout"
  bool multiColour = false;  // "deng_7color_check"
  bool colour = false;       // "deng_color_layout"
  bool palette = false;      // "colorpallet_layout"
  bool light = false;        // "deng_light_layout"
  bool speed = false;        // "deng_speed_layout"
  bool direction = true;     // "deng_fx_layout"
  std::optional<bool> speedShown;
  std::optional<bool> customShown;       // "lightcustom_layout"
  std::optional<bool> presetShown;       // "light_combo_ZZCCmodeSelectLayout"
  std::optional<bool> colourRowEnabled;  // "light_color_layout"
  std::optional<bool> audioModeShown;    // "light_combo_AudiomodeSelectLayout"
  std::optional<int> colourTab;          // "light_color_tablayout" item
  // Text ids of "deng_FXL_check" and "deng_FXR_check".
  std::optional<std::pair<const char*, const char*>> directionCaptions;
  bool sameModeWanted = false;  // the same-mode button, if it may appear at all
};

// The layout of `mode` on a page of `kind` (wired or receiver code); nothing for kinds
// without rules.
std::optional<LightLayout> LightLayoutFor(int kind, int mode);

// A colour channel typed into an edit: the value and the text the edit shows afterwards
// (empty when the edit keeps its text). Above 255 reads 255, empty reads 0, text that does
// not start with a digit reads 0.
struct ColourText {
  uint8_t value = 0;
  std::string shown;
};
ColourText ParseColourText(std::string_view text);

// The basic effects the same-mode button shares between families.
enum class BasicEffect { kBreathing, kStatic, kFlash, kColourCycle, kOff };
std::optional<BasicEffect> BasicEffectOf(int kind, int mode);
// The mode of `effect` on a device of `kind`; -1 for kinds without one.
int ModeOfEffect(int kind, BasicEffect effect);

// The music colour controls as the page shows them, read back into a setting.
struct AudioControls {
  int audioMode = 0;  // selected style, -1 without a selection
  bool sevenColour = false;
  bool backgroundSelected = false;
  bool foregroundSelected = false;
  std::optional<uint32_t> sample;  // the sample's colour when it is taken
};
AudioLightSetting ReadAudioControls(AudioLightSetting kept, const AudioControls& controls);
// The edited colour (foreground while ColorTypeFlags is set) becomes `colour`; editing the
// foreground ends the seven-colour cycle.
AudioLightSetting SetEditedAudioColour(AudioLightSetting a, uint32_t colour);
// One channel (0 red, 1 green, 2 blue) of the edited colour.
AudioLightSetting SetEditedAudioChannel(AudioLightSetting a, int channel, uint8_t value);
// The colour the music controls edit.
uint32_t EditedAudioColour(const AudioLightSetting& a);

}  // namespace tr527
