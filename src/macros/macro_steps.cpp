/*
 * Builds the steps the macro page adds by hand and finds the label id each step shows in the list.
 * ButtonSteps and MoveStep make MacroEvent values from menu item names and edit text. StepLabel
 * goes the other way, searching KeyCodeTable and the mouse table. It relies on the mouse table's
 * row ranges (buttons 0-9, moves 10-13) by index.
 */
#include "macros/macro_steps.h"

#include "macros/key_assignment_codec.h"
#include "macros/key_tables.h"

namespace tr527::macros {

const std::vector<MacroMouseRow>& MacroMouseTable() {
  static const std::vector<MacroMouseRow> rows = {
      {0x0201, 0x10, 0x01, 0x81, "mouse_key_left"},
      {0x0202, 0x10, 0x01, 0x01, "mouse_key_left"},
      {0x0204, 0x10, 0x02, 0x81, "mouse_key_right"},
      {0x0205, 0x10, 0x02, 0x01, "mouse_key_right"},
      {0x0207, 0x10, 0x04, 0x81, "mouse_key_middle"},
      {0x0208, 0x10, 0x04, 0x01, "mouse_key_middle"},
      {0x020B, 0x10, 0x10, 0x81, "mouse_key_forward"},
      {0x020C, 0x10, 0x10, 0x01, "mouse_key_forward"},
      {0x020B, 0x10, 0x08, 0x81, "mouse_key_back"},
      {0x020C, 0x10, 0x08, 0x01, "mouse_key_back"},
      {0x0004, 0x15, 0x00, 0x84, "mouse_move_to_left_text"},
      {0x0004, 0x15, 0x00, 0x04, "mouse_move_to_right_text"},
      {0x0005, 0x15, 0x00, 0x85, "mouse_move_to_up_text"},
      {0x0005, 0x15, 0x00, 0x05, "mouse_move_to_down_text"},
      {0x020A, 0x12, 0x00, 0x00, "mouse_cursor_text"},
  };
  return rows;
}

std::vector<MacroEvent> ButtonSteps(const std::string& item, int delay) {
  static const std::pair<const char*, int> buttons[] = {
      {"left", 0x01}, {"right", 0x02}, {"middle", 0x04}, {"forward", 0x10}, {"back", 0x08}};
  // The item splits at its last underscore: "middle_click" gives which "middle" and action
  // "click", and yields a down step then an up step with the same delay. An item without an
  // underscore, or with an unknown name or action, gives an empty result.
  const size_t cut = item.rfind('_');
  if (cut == std::string::npos) return {};
  const std::string which = item.substr(0, cut);
  const std::string action = item.substr(cut + 1);
  for (const auto& [name, code] : buttons) {
    if (which != name) continue;
    const MacroEvent down{kStepMouseButton, code, true, delay};
    const MacroEvent up{kStepMouseButton, code, false, delay};
    if (action == "down") return {down};
    if (action == "up") return {up};
    if (action == "click") return {down, up};
  }
  return {};
}

MacroEvent MoveStep(MoveDirection direction, const std::string& distanceText, int delay) {
  // EditByte reduces the distance to eight bits. The direction lives in the axis type and the down
  // flag: left and up set it.
  const int distance = keys::EditByte(distanceText);
  switch (direction) {
    case MoveDirection::kLeft:
      return {kStepMoveX, distance, true, delay};
    case MoveDirection::kRight:
      return {kStepMoveX, distance, false, delay};
    case MoveDirection::kUp:
      return {kStepMoveY, distance, true, delay};
    case MoveDirection::kDown:
    // A value outside the four named directions falls through to a downward move.
    default:
      return {kStepMoveY, distance, false, delay};
  }
}

int DelayFromEdit(const std::string& text) { return ClampDelay(keys::EditNumber(text)); }

std::optional<std::string> StepLabel(const MacroEvent& e) {
  const auto codes = keys::KeyCodeTable();
  switch (e.type) {
    case kStepKey:
      // Key steps search only the rows from kModifierRows on, and modifier steps only the rows
      // before it. Each wants a key-type assignment whose other half (code or param) is zero, and
      // the first matching row's label wins.
      for (size_t i = keys::kModifierRows; i < codes.size(); ++i) {
        const auto& a = codes[i].assignment;
        if (a.type == keys::kTypeKey && a.code == 0 && a.param == e.button) return codes[i].label;
      }
      return std::nullopt;
    case kStepModifier:
      for (size_t i = 0; i < static_cast<size_t>(keys::kModifierRows); ++i) {
        const auto& a = codes[i].assignment;
        if (a.type == keys::kTypeKey && a.code == e.button && a.param == 0) return codes[i].label;
      }
      return std::nullopt;
    case kStepMouseButton:
      // Both rows of a button carry the same code and label, so the step's direction does not
      // change the result.
      for (size_t i = 0; i < 10; ++i) {
        if (MacroMouseTable()[i].code == e.button) return MacroMouseTable()[i].label;
      }
      return std::nullopt;
    case kStepMoveX:
    case kStepMoveY: {
      // The moves are told apart by flag, which is the step type with bit 7 added for down,
      // matched in rows 10-13 only; the wheel row 14 is never searched.
      const uint8_t flag = static_cast<uint8_t>(e.type | (e.down ? 0x80 : 0));
      for (size_t i = 10; i < 14; ++i) {
        if (MacroMouseTable()[i].flag == flag) return MacroMouseTable()[i].label;
      }
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace tr527::macros
