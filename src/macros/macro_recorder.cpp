/*
 * Turns each captured key or mouse-button event into at most one edit of the step list. KeyStep
 * and ButtonStep map the raw input to a step, Repeated drops auto-repeats through a per-key
 * memory, and Record picks the row, the new step's delay and the delay given to the row before it.
 * Start must run before a recording so the real-time clock and the repeat memory begin fresh.
 * mode_, last_ and lastAction_ carry over from one Record call to the next.
 */
#include "macros/macro_recorder.h"

#include <algorithm>

#include "macros/key_tables.h"

namespace tr527::macros {

// The capture table and KeyCodeTable are matched by position: the first capture row with the same
// scan code and extended flag gives index i into the code table. A nonzero param makes a key step,
// else a nonzero code makes a modifier step; a row with both zero ends the search with nullopt
// rather than trying later rows.
std::optional<MacroEvent> KeyStep(const keys::ScanCode& key, bool down) {
  const auto capture = keys::KeyCaptureTable();
  for (size_t i = 0; i < capture.size(); ++i) {
    if (capture[i].scan != key.scan || capture[i].extended != key.extended) continue;
    const KeyAssignment a = keys::KeyCodeTable()[i].assignment;
    if (a.param != 0) return MacroEvent{kStepKey, a.param, down, 0};
    if (a.code != 0) return MacroEvent{kStepModifier, a.code, down, 0};
    return std::nullopt;
  }
  return std::nullopt;
}

MacroEvent ButtonStep(MouseButton button, bool down) {
  static constexpr int kCode[] = {0x01, 0x02, 0x04, 0x08, 0x10};
  return MacroEvent{kStepMouseButton, kCode[static_cast<int>(button)], down, 0};
}

int FixedDelayFromText(const std::string& text, bool* warn) {
  // Digits only; anything longer than 65535 stops counting there.
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Capping the running value at 1,000,000 keeps a long digit string from overflowing; the clamp
    // below still brings it down to kMaxDelay.
    value = std::min<int64_t>(value * 10 + (c - '0'), 1'000'000);
  }
  // Values below 10 are raised and values above kMaxDelay lowered, and warn reports either case:
  // "5" gives 10 with warn set, "250ms" stops at 'm' and gives 250 without warning, and empty text
  // reads 0, so 10 with warn.
  const int held = static_cast<int>(std::clamp<int64_t>(value, 10, kMaxDelay));
  if (warn) *warn = held != value;
  return held;
}

void MacroRecorder::Start(RecordingMode mode, int64_t nowMs) {
  mode_ = mode;
  last_ = nowMs;
  recorded_ = false;
  lastAction_.clear();
}

bool MacroRecorder::Repeated(const InputEvent& e) {
  // Keys and buttons share one map: a key's id is its scan code with 0x100 added for extended
  // keys, and a button's id is 0x1000 plus its enum value.
  const int id = e.kind == InputKind::kKey ? (e.key.scan | (e.key.extended ? 0x100 : 0))
                                           : 0x1000 + static_cast<int>(e.button);
  const auto it = lastAction_.find(id);
  // An event in the same direction as the last one for this id (down after down) is a repeat. The
  // first event of an id is never a repeat, and any other event is stored as the new state.
  if (it != lastAction_.end() && it->second == e.down) return true;
  lastAction_[id] = e.down;
  return false;
}

RecordEdit MacroRecorder::Record(const HookMessage& m, const StepListView& list,
                                 const ScreenRect& stopButton) {
  RecordEdit edit;
  const InputEvent& e = m.event;
  if (!IsMacroMode(m.mode)) return edit;
  std::optional<MacroEvent> step;
  if (e.kind == InputKind::kKey) {
    step = KeyStep(e.key, e.down);
  } else {
    // The stop-button click returns before Repeated runs, so its press and release never enter the
    // repeat memory.
    if (e.button == MouseButton::kLeft && e.hasPosition && stopButton.Contains(e.x, e.y))
      return edit;
    step = ButtonStep(e.button, e.down);
  }
  // Repeated is evaluated first, so even a key with no step still has its state remembered.
  if (Repeated(e) || !step) return edit;

  // Replace keeps the selected step's delay and direction flag and takes only type and button from
  // the event; no gap is measured and last_ does not move.
  if (m.mode == kModeMacroReplace) {
    if (list.selected < 0 || list.selected >= list.count || !list.selectedStep) return edit;
    edit.op = RecordEdit::Op::kReplace;
    edit.row = list.selected;
    edit.step = *list.selectedStep;
    edit.step.type = step->type;
    edit.step.button = step->button;
    edit.select = list.selected;
    recorded_ = true;
    return edit;
  }

  if (list.count >= kMaxRecordedSteps) return edit;
  const bool needsSelection = m.mode != kModeMacroAppend;
  if (needsSelection && (list.selected < 0 || list.selected >= list.count)) return edit;
  // d is the gap before this event, handed to the row before the new one.
  int d = 0;
  switch (mode_) {
    case RecordingMode::kFixedDelay:
      d = fixedDelay_;
      break;
    case RecordingMode::kNoDelay:
      d = 0;
      break;
    case RecordingMode::kRealTime:
      // last_ advances only when a step is inserted, so a dropped repeat or stop click does not
      // shorten the next gap: with last_ 1000 and an event at 1350, the previous row gets 350.
      d = static_cast<int>(std::clamp<int64_t>(e.timeMs - last_, 0, kMaxDelay));
      last_ = e.timeMs;
      break;
  }
  edit.op = RecordEdit::Op::kInsert;
  if (m.mode == kModeMacroAppend) {
    edit.row = list.count;
    edit.select = edit.row;
  } else if (m.mode == kModeMacroBefore) {
    // Successive events go in order before the row that was selected.
    edit.row = list.selected;
    // The original row moves down to selected + 1, and selecting it keeps it the anchor, so the
    // next event lands between the new step and it.
    edit.select = list.selected + 1;
  } else {
    edit.row = list.selected + 1;
    edit.select = edit.row;
  }
  edit.step = *step;
  // In fixed-delay mode the new step gets fixedDelay_, except at row 0, which gets 0. In the other
  // modes it starts at 0 and gets its real delay from the next event through previousDelay.
  edit.step.delay = edit.row == 0 || mode_ != RecordingMode::kFixedDelay ? 0 : fixedDelay_;
  if (edit.row > 0) {
    edit.previousRow = edit.row - 1;
    edit.previousDelay = d;
  }
  recorded_ = true;
  return edit;
}

}  // namespace tr527::macros
