#pragma once
// One macro step (`MacroEvent`) as the macro files hold it, the checks a macro file must pass
// before the program takes it, and the step as the device stores it.

#include <json/value.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tr527::macros {

inline constexpr int kMacroFileVersion = 64;
inline constexpr int kMaxMacros = 50;
inline constexpr int kMaxRecordedSteps = 4000;
inline constexpr int kMaxDelay = 65535;
inline constexpr int kDefaultFixedDelay = 50;
// A macro file larger than this is no macro file (4000 steps take far less).
inline constexpr size_t kMaxMacroFileBytes = 1u << 20;

// Step types.
inline constexpr int kStepMouseButton = 1;
inline constexpr int kStepMoveX = 4;
inline constexpr int kStepMoveY = 5;
inline constexpr int kStepModifier = 9;
inline constexpr int kStepKey = 10;

struct MacroEvent {
  int type = kStepKey;
  int button = 0;
  bool down = true;
  int delay = 0;  // milliseconds, 0-65535

  friend bool operator==(const MacroEvent&, const MacroEvent&) = default;
};

// The value of a "Delay" member: decimal text or an integer; nullopt for anything else or a
// negative value. Values above 65535 read as they are (callers clamp).
std::optional<int64_t> DelayValue(const Json::Value& delay);
// A delay as the page and the device take it: above 65534 it is 65535.
int ClampDelay(int64_t delay);

// The step of a JSON step object: "Action" other than "down" is "up", the delay clamped.
MacroEvent EventFromJson(const Json::Value& step);
// The JSON step, "Delay" as text.
Json::Value EventToJson(const MacroEvent& e);

// The steps of a macro file's "Events" (empty when there are none).
std::vector<MacroEvent> EventsOf(const Json::Value& macroFile);

// A whole macro file: "MacroName", "Guid", "Events", "Version" 64.
Json::Value MacroDocument(const std::string& name, const std::string& guid,
                          const std::vector<MacroEvent>& events);

// Whether text is a macro file the program can take: a JSON object of at most
// kMaxMacroFileBytes whose "Events" (when present) is an array of at most kMaxRecordedSteps
// steps, each with "Type" 1-10, "Button" 0-255, a text "Action" and a delay DelayValue reads.
// `why` tells what is wrong.
bool IsValidMacroText(const std::string& text, std::string* why = nullptr);

// The four bytes of a step in the device's macro area: delay (little-endian), type with
// bit 7 for "down", button.
std::array<uint8_t, 4> StepBytes(const MacroEvent& e);

}  // namespace tr527::macros
