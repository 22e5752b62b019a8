/*
 * Answers the lighting page's questions with pure functions: which controls a mode enables, shows
 * and captions, how a typed colour channel reads, which basic effect a mode is on each family, and
 * how the music colour controls map onto an AudioLightSetting. Receiver codes are folded onto
 * their wired family first, so every public function answers a receiver like its wired device.
 * Each layout builder starts from a per-family base, then one mode branch sets the seven switches
 * through Row and overrides optional fields. Unmatched modes get only the effect switch. The audio
 * helpers edit the foreground or background colour according to ColorTypeFlags.
 */
#include "lighting/light_page_rules.h"

#include <cctype>
#include <initializer_list>

namespace tr527 {
namespace {

// Family codes as the page knows them (receiver codes included).
constexpr int kKeyboard = 1;
constexpr int kMouse = 2;
constexpr int kMousePad = 3;
constexpr int kMouseReceiver = 6;
constexpr int kHeadset = 7;
constexpr int kKeyboardReceiver = 9;

// Kinds other than the two receivers pass through unchanged, unknown ones included, and the
// callers then find no rule for them.
int FamilyOf(int kind) {
  if (kind == kKeyboardReceiver) return kKeyboard;
  if (kind == kMouseReceiver) return kMouse;
  return kind;
}

bool In(int mode, std::initializer_list<int> modes) {
  for (int m : modes)
    if (m == mode) return true;
  return false;
}

// The seven switches of a row, in the order effect, multicolour, colour, palette, light,
// speed, direction; -1 for direction keeps the reset step's value.
void Row(LightLayout& l, int e, int m, int c, int p, int li, int s, int f) {
  l.effect = e != 0;
  l.multiColour = m != 0;
  l.colour = c != 0;
  l.palette = p != 0;
  l.light = li != 0;
  l.speed = s != 0;
  // A direction of -1 leaves the field as it was, which is true from LightLayout's default.
  if (f >= 0) l.direction = f != 0;
}

// The keyboard builder sets every optional field, so a keyboard layout never leaves any part of
// the page as it was. The base values here are then overridden by particular modes below.
LightLayout KeyboardLayout(int mode) {
  LightLayout l;
  l.customShown = false;
  l.speedShown = true;
  l.presetShown = false;
  l.colourRowEnabled = true;
  l.directionCaptions = {"light_set_right_to_left_text", "light_set_left_to_right_text"};
  l.audioModeShown = false;
  l.colourTab = 0;
  if (In(mode, {1, 2})) {
    Row(l, 1, 1, 1, 1, 1, 1, -1);
  } else if (In(mode, {3, 24})) {
    Row(l, 1, 1, 1, 1, 1, 1, -1);
    l.directionCaptions = {"light_set_clockwise_text", "light_set_anticlockwise_text"};
  } else if (In(mode, {4, 11, 26})) {
    Row(l, 1, 0, 0, 0, 1, 1, 0);
    l.colourRowEnabled = false;
  } else if (In(mode, {5, 7, 8, 9, 10, 13, 14, 15, 22, 23, 25})) {
    Row(l, 1, 1, 1, 1, 1, 1, 0);
  } else if (In(mode, {6, 16})) {
    Row(l, 1, 1, 1, 1, 1, 0, 0);
  } else if (mode == 12) {
    Row(l, 1, 0, 0, 0, 1, 1, -1);
    l.directionCaptions = {"light_set_down_to_up_text", "light_set_up_to_down_text"};
  } else if (mode == 17) {
    Row(l, 1, 0, 0, 0, 1, 1, 0);
    l.speedShown = false;
    l.presetShown = true;
    l.colourRowEnabled = false;
  } else if (mode == 18) {
    Row(l, 1, 0, 0, 0, 1, 0, 1);
    l.colourRowEnabled = false;
    l.directionCaptions = {"light_set_outside_to_inside_text", "light_set_inside_to_outside_text"};
  } else if (mode == 20) {
    Row(l, 1, 0, 1, 1, 1, 0, 0);
    l.customShown = true;
    l.speedShown = false;
  } else if (mode == 21) {
    Row(l, 1, 1, 1, 1, 1, 1, -1);
    l.directionCaptions = {"light_set_up_to_down_text", "light_set_down_to_up_text"};
  } else if (mode == 27) {
    Row(l, 1, 0, 0, 0, 1, 1, 0);
  } else if (mode == 29) {
    Row(l, 1, 1, 1, 1, 1, 0, -1);
    l.speedShown = false;
    l.audioModeShown = true;
    l.colourTab = 1;
  } else if (mode == 30) {
    Row(l, 1, 0, 0, 0, 1, 0, 0);
    l.colourRowEnabled = false;
  } else {
    Row(l, 1, 0, 0, 0, 0, 0, 0);  // 28 and modes without a row
  }
  return l;
}

// The mouse builder leaves customShown, presetShown and colourRowEnabled empty, so the page keeps
// what those parts already show.
LightLayout MouseLayout(int mode) {
  LightLayout l;
  l.audioModeShown = false;
  l.colourTab = 0;
  l.speedShown = true;
  l.directionCaptions = {"light_set_down_to_up_text", "light_set_up_to_down_text"};
  if (In(mode, {0, 5})) {
    Row(l, 1, 1, 1, 1, 1, 1, -1);
  } else if (In(mode, {1, 7, 8})) {
    Row(l, 1, 0, 0, 0, 1, 1, 0);
  } else if (In(mode, {2, 4, 6})) {
    Row(l, 1, 1, 1, 1, 1, 1, 0);
  } else if (mode == 3) {
    Row(l, 1, 0, 1, 1, 1, 0, 0);
  } else if (mode == 11) {
    Row(l, 1, 1, 1, 1, 1, 0, -1);
    l.speedShown = false;
    l.audioModeShown = true;
    l.colourTab = 1;
  } else {
    Row(l, 1, 0, 0, 0, 0, 0, 0);  // 10 and modes without a row
  }
  return l;
}

// The ring builder sets no optional field. Only modes 1 to 4 and 8, the ring's entries in
// kEffectModes, allow the same-mode button.
LightLayout RingLayout(int mode) {
  LightLayout l;
  if (mode == 0) {
    Row(l, 1, 1, 1, 1, 1, 1, -1);
  } else if (mode == 1) {
    Row(l, 1, 0, 0, 0, 1, 1, 0);
    l.sameModeWanted = true;
  } else if (In(mode, {2, 4})) {
    Row(l, 1, 1, 1, 1, 1, 1, 0);
    l.sameModeWanted = true;
  } else if (mode == 3) {
    Row(l, 1, 0, 1, 1, 1, 0, 0);
    l.sameModeWanted = true;
  } else if (mode == 8) {
    Row(l, 1, 0, 0, 0, 0, 0, 0);
    l.sameModeWanted = true;
  } else {
    Row(l, 1, 0, 0, 0, 0, 0, 0);
  }
  return l;
}

// Modes of each basic effect: keyboard, mouse, mousepad and headset.
struct EffectModes {
  BasicEffect effect;
  int keyboard;
  int mouse;
  int ring;
};
// Each row gives one effect's mode per family. BasicEffectOf scans the rows by mode and
// ModeOfEffect by effect, so the first matching row answers. For example, mouse mode 4 reads as
// kFlash, and kFlash on a keyboard is mode 23.
constexpr EffectModes kEffectModes[] = {
    {BasicEffect::kBreathing, 5, 2, 2}, {BasicEffect::kStatic, 6, 3, 3},
    {BasicEffect::kFlash, 23, 4, 4},    {BasicEffect::kColourCycle, 4, 1, 1},
    {BasicEffect::kOff, 28, 10, 8},
};

// Families without a column give -1.
int ModeIn(const EffectModes& row, int family) {
  switch (family) {
    case kKeyboard:
      return row.keyboard;
    case kMouse:
      return row.mouse;
    case kMousePad:
    case kHeadset:
      return row.ring;
    default:
      return -1;
  }
}

}  // namespace

// Kinds without a family return nothing, so the page applies no layout for them.
std::optional<LightLayout> LightLayoutFor(int kind, int mode) {
  switch (FamilyOf(kind)) {
    case kKeyboard:
      return KeyboardLayout(mode);
    case kMouse:
      return MouseLayout(mode);
    case kMousePad:
    case kHeadset:
      return RingLayout(mode);
    default:
      return std::nullopt;
  }
}

ColourText ParseColourText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // Leading whitespace is skipped. Only the empty string is shown back as "0"; all-space text
  // reads 0 and keeps its text.
  if (i == text.size()) return {0, text.empty() ? "0" : ""};
  int value = 0;
  bool over = false;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // The bound is checked after every digit, so the value cannot overflow on long input. "256"
    // stops at 256 on its third digit and the edit is rewritten to "255".
    if (value > 255) {
      over = true;
      break;
    }
  }
  if (over) return {255, "255"};
  // Digits stop at the first non-digit, so "12ab" reads 12, and text with no leading digit reads
  // 0; both keep their text.
  return {static_cast<uint8_t>(value), ""};
}

// The first row whose mode for this family equals `mode` wins.
std::optional<BasicEffect> BasicEffectOf(int kind, int mode) {
  const int family = FamilyOf(kind);
  for (const EffectModes& row : kEffectModes)
    if (ModeIn(row, family) == mode) return row.effect;
  return std::nullopt;
}

int ModeOfEffect(int kind, BasicEffect effect) {
  for (const EffectModes& row : kEffectModes)
    if (row.effect == effect) return ModeIn(row, FamilyOf(kind));
  return -1;
}

// An audioMode outside 0-255, such as -1 for no selection, keeps the setting's mode. While the
// foreground is being edited, only a background selection clears ColorTypeFlags; otherwise only a
// foreground selection sets it. The sample below therefore lands in whichever colour is chosen
// after that switch.
AudioLightSetting ReadAudioControls(AudioLightSetting a, const AudioControls& c) {
  if (c.audioMode >= 0 && c.audioMode <= 255) a.AudioMode = static_cast<uint8_t>(c.audioMode);
  a.SevenColorFlags = c.sevenColour ? 1 : 0;
  if (a.ColorTypeFlags != 0) {
    if (c.backgroundSelected) a.ColorTypeFlags = 0;
  } else if (c.foregroundSelected) {
    a.ColorTypeFlags = 1;
  }
  if (c.sample) {
    const uint32_t s = *c.sample;
    if (a.ColorTypeFlags != 0) {
      a.FgColorR = RedOf(s);
      a.FgColorG = GreenOf(s);
      a.FgColorB = BlueOf(s);
    } else {
      a.BkColorR = RedOf(s);
      a.BkColorG = GreenOf(s);
      a.BkColorB = BlueOf(s);
    }
  }
  return a;
}

// Writes the three channels one at a time through SetEditedAudioChannel, so the alpha byte of
// `colour` is dropped, and a foreground edit also clears SevenColorFlags.
AudioLightSetting SetEditedAudioColour(AudioLightSetting a, uint32_t colour) {
  for (int channel = 0; channel < 3; ++channel) {
    const uint8_t v = channel == 0   ? RedOf(colour)
                      : channel == 1 ? GreenOf(colour)
                                     : BlueOf(colour);
    a = SetEditedAudioChannel(a, channel, v);
  }
  return a;
}

AudioLightSetting SetEditedAudioChannel(AudioLightSetting a, int channel, uint8_t value) {
  const bool foreground = a.ColorTypeFlags != 0;
  // The pointers point into the local copy `a`, the value that is returned.
  uint8_t* target[3] = {foreground ? &a.FgColorR : &a.BkColorR,
                        foreground ? &a.FgColorG : &a.BkColorG,
                        foreground ? &a.FgColorB : &a.BkColorB};
  // An out-of-range channel returns the setting unchanged, SevenColorFlags included.
  if (channel < 0 || channel > 2) return a;
  *target[channel] = value;
  if (foreground) a.SevenColorFlags = 0;
  return a;
}

// The colour is packed with alpha 0xFF, so after SetEditedAudioColour(c) this returns c with its
// top byte forced to FF.
uint32_t EditedAudioColour(const AudioLightSetting& a) {
  return a.ColorTypeFlags != 0 ? PackColour(a.FgColorR, a.FgColorG, a.FgColorB)
                               : PackColour(a.BkColorR, a.BkColorG, a.BkColorB);
}

}  // namespace tr527
