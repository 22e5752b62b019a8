#pragma once
// Turning the key page's controls into a key assignment and back, the single-key capture,
// and the label a key button shows for its assignment. Everything here works on a plain
// record of the controls' state, so the page only copies values in and out.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "profiles/key_record.h"

namespace tr527::keys {

// The user data of the function combo's items; the tab of each kind has the same index.
enum FunctionKind : int {
  kKindNone = -1,
  kKindDefault = 0,
  kKindMouseButton = 1,
  kKindTilt = 2,
  kKindWheel = 3,
  kKindDpi = 4,
  kKindRapidFire = 5,
  kKindKey = 6,
  kKindMedia = 7,
  kKindSystem = 8,
  kKindMacro = 9,
  kKindShooting = 10,
  kKindShortcut = 11,
};
inline constexpr int kKindCount = 12;

inline constexpr int kDeviceKeyboard = 1;
inline constexpr int kDeviceMouse = 2;

// Mode index of the macro run-mode combo that means "repeat a number of times".
inline constexpr int kMacroRepeatMode = 4;
inline constexpr int kMacroModes = 5;
inline constexpr int kModifierOptions = 5;  // none, Ctrl, Shift, Alt, Win
inline constexpr int kRapidFireMinInterval = 10;

// Whether the device's function combo offers the kind (a keyboard has no DPI functions
// and no shooting patterns).
bool KindOffered(int kind, int deviceKind);

// The state of the key page's controls. Combo indices are -1 when nothing is selected;
// numeric edits hold their text.
struct KeySetControls {
  int kind = kKindNone;  // -1: the editing area is hidden
  int mouseKey = 0;
  int swingDirection = 0;
  std::string swingCount, swingDelay, swingSpeed;
  int wheelDirection = 0;
  std::string wheelCount, wheelDelay, wheelSpeed;
  int dpi = 0;
  std::string fireInterval = "50";
  std::string fireCount = "2";
  std::string keyText;  // the captured key's label
  int modifier = -1;    // 0-4, -1 none
  int media = 0;
  int system = 0;
  int macro = 0;
  int macroMode = 0;
  bool macroCycleVisible = false;
  std::string macroCycle = "1";
  int gun = 0;
  int shortcut = 0;
};

// Reset controls: every combo on its first item and the edits on their start values.
void ResetControls(KeySetControls& c);

// An edit's text as a decimal integer (leading digits; none reads 0).
int64_t EditNumber(const std::string& text);
// The same, cut to its low eight bits.
uint8_t EditByte(const std::string& text);

// Translates a label id into the current language.
using Translator = std::function<std::string(const std::string&)>;

// The page's encode: the assignment the controls describe. `current` is the page's current
// assignment (the keyboard kind and an unselected macro build on it), `macroCount` the
// number of items of the macro combo. A rapid-fire interval below 10 is raised to 10 in the
// controls as well.
KeyAssignment Encode(KeySetControls& c, const KeyAssignment& current,
                     const KeyAssignment& defaultAssignment, int macroCount);

// The page's decode: sets the controls for `shown`. Returns the kind, -1 when the
// assignment has no kind the device offers (the editing area is then hidden). A keyboard key
// without any known key makes `current` the empty key 20 00 00.
int Decode(const KeyAssignment& shown, const KeyAssignment& defaultAssignment, KeySetControls& c,
           KeyAssignment& current, int macroCount, int deviceKind, const Translator& tr);

// One key event of the single-key capture (down and up alike): the controls and the current
// assignment it leads to. False when the key is not one the capture knows (ignored).
bool KeyCaptured(uint8_t scanCode, uint32_t flags, KeySetControls& c, KeyAssignment& current,
                 const KeyAssignment& defaultAssignment, int macroCount, const Translator& tr);

// The label of a key button for its assignment; nullopt when the label stays as it is.
std::optional<std::string> AssignmentLabel(const KeyAssignment& a, int deviceKind,
                                           const std::vector<std::string>& macroNames,
                                           const Translator& tr);

// The literal label of an assignment no rule knows.
inline constexpr const char* kUnknownLabel = "关闭";

}  // namespace tr527::keys
