#pragma once
// Turns the capture's events into macro steps: where each step goes in the step list, its
// delay and the delay of the step before it, by capture mode (append, insert before, insert
// after, replace) and recording mode (real time, fixed delay, no delay).

#include <map>
#include <optional>
#include <string>

#include "macros/device_hook.h"
#include "macros/macro_file.h"

namespace tr527::macros {

enum class RecordingMode { kRealTime = 1, kFixedDelay = 2, kNoDelay = 3 };

// The step a key makes: its KeyCaptureTable row as a key (type 10, HID usage) or a modifier
// (type 9, modifier bit); nullopt for keys no row knows.
std::optional<MacroEvent> KeyStep(const keys::ScanCode& key, bool down);
// The step of a mouse button (type 1).
MacroEvent ButtonStep(MouseButton button, bool down);

// The fixed delay typed into its edit: read as an unsigned decimal number and held to
// 10-65535. `warn` is set when the text was out of range (the page shows "message_text_31").
int FixedDelayFromText(const std::string& text, bool* warn);

// What the page's step list looks like when an event arrives.
struct StepListView {
  int count = 0;
  int selected = -1;
  std::optional<MacroEvent> selectedStep;
};

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Contains(int px, int py) const {
    return width > 0 && height > 0 && px >= x && py >= y && px < x + width && py < y + height;
  }
};

// One change to the step list.
struct RecordEdit {
  enum class Op { kNone, kInsert, kReplace };
  Op op = Op::kNone;
  int row = -1;  // where the step goes, or the row it replaces
  MacroEvent step;
  int previousRow = -1;  // the row before the new one takes this delay (the time until it)
  int previousDelay = 0;
  int select = -1;  // the selected row afterwards
};

class MacroRecorder {
 public:
  // A new recording: the last time stamp is `nowMs`, the repeat memory empty.
  void Start(RecordingMode mode, int64_t nowMs);
  RecordingMode Mode() const { return mode_; }
  int FixedDelay() const { return fixedDelay_; }
  void SetFixedDelay(int delay) { fixedDelay_ = delay; }
  bool Recorded() const { return recorded_; }

  // The step one capture message makes. `stopButton` is where the stop button is on the
  // screen: a left click there ends the recording and adds nothing.
  RecordEdit Record(const HookMessage& m, const StepListView& list, const ScreenRect& stopButton);

 private:
  bool Repeated(const InputEvent& e);

  RecordingMode mode_ = RecordingMode::kRealTime;
  int fixedDelay_ = kDefaultFixedDelay;
  int64_t last_ = 0;
  bool recorded_ = false;
  // The last action of each key and button: a second press without a release is the
  // key's auto-repeat.
  std::map<int, bool> lastAction_;
};

}  // namespace tr527::macros
