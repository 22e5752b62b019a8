#pragma once
// Steps the macro page inserts by hand (mouse buttons and moves) and the label id each step
// shows in the step list.

#include <optional>
#include <string>
#include <vector>

#include "macros/macro_file.h"

namespace tr527::macros {

struct MacroMouseRow {
  uint16_t message;
  uint8_t type;
  uint8_t code;
  uint8_t flag;  // step type in bits 0-6, bit 7 for "down"
  const char* label;
};
// Fifteen rows: buttons (0-9), moves (10-13), wheel (14).
const std::vector<MacroMouseRow>& MacroMouseTable();

// The steps of a macro action menu item ("left_down", "middle_click", ...): one, or down and
// up for "_click"; empty for an unknown item.
std::vector<MacroEvent> ButtonSteps(const std::string& item, int delay);

enum class MoveDirection { kLeft, kRight, kUp, kDown };
// A move step from an edit's text, its distance cut to eight bits.
MacroEvent MoveStep(MoveDirection direction, const std::string& distanceText, int delay);

// A delay edit's text as it is saved: empty reads 0, above 65534 reads 65535.
int DelayFromEdit(const std::string& text);

// The label id a step shows, nullopt for the unnamed mouse steps (types 2 and 3) and steps
// no table names.
std::optional<std::string> StepLabel(const MacroEvent& e);

}  // namespace tr527::macros
