// Recording: the capture's sources and messages, and the steps a recording makes of the
// events, against a step list kept as the macro page keeps it.

#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "macros/device_hook.h"
#include "macros/key_tables.h"
#include "macros/macro_recorder.h"
#include "support/fake_input_source.h"

namespace tr527::macros {
namespace {

using test_support::Button;
using test_support::FakeInputSource;
using test_support::Key;

// Scan codes that the expectations below turn into key steps 0x04 and 0x05.
constexpr uint8_t kA = 0x1E, kB = 0x30;

// A step list with its selection, changed by the recorder's edits as the page changes rows.
struct Steps {
  std::vector<MacroEvent> rows;
  int selected = -1;

  // The selected step is filled in only when the selection is inside the list, so -1 or a stale
  // index gives no step.
  StepListView View() const {
    StepListView v{static_cast<int>(rows.size()), selected, std::nullopt};
    if (selected >= 0 && selected < static_cast<int>(rows.size()))
      v.selectedStep = rows[static_cast<size_t>(selected)];
    return v;
  }
  // The previous row's delay is set after any insert, so previousRow indexes the list as it stands
  // after the insertion. The selection then moves to e.select, which the next Record sees through
  // View.
  void Apply(const RecordEdit& e) {
    if (e.op == RecordEdit::Op::kNone) return;
    if (e.op == RecordEdit::Op::kReplace) rows.at(static_cast<size_t>(e.row)) = e.step;
    if (e.op == RecordEdit::Op::kInsert) rows.insert(rows.begin() + e.row, e.step);
    if (e.previousRow >= 0) rows.at(static_cast<size_t>(e.previousRow)).delay = e.previousDelay;
    selected = e.select;
  }
};

MacroEvent Step(int type, int button, bool down, int delay) { return {type, button, down, delay}; }

// mode picks the hook message and where new steps go, recording picks how delays are measured, and
// before/selected give the list the page starts from.
struct RecordCase {
  const char* what;
  int mode;
  RecordingMode recording;
  std::vector<MacroEvent> before;
  int selected;
  std::vector<InputEvent> events;
  std::vector<MacroEvent> after;
};

class RecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordTest, StepsAsRecorded) {
  const RecordCase& c = GetParam();
  MacroRecorder r;
  // Start at time 1000, so event times count from 1000 and the fixed delay is 40. The stop
  // rectangle at 500,400 sized 80 by 30 covers x 500 to 579 and y 400 to 429.
  r.SetFixedDelay(40);
  r.Start(c.recording, 1000);
  Steps s{c.before, c.selected};
  const ScreenRect stop{500, 400, 80, 30};
  for (const InputEvent& e : c.events) {
    // The message name comes from HookMessageFor, as the hook would send it for this mode and
    // event kind.
    const HookMessage m{HookMessageFor(c.mode, e.kind), c.mode, e};
    s.Apply(r.Record(m, s.View(), stop));
  }
  EXPECT_EQ(s.rows, c.after) << c.what;
}

// Existing rows of key 0x1B with delays 7 and 9, so the cases show which old delays change.
const MacroEvent kX1 = Step(kStepKey, 0x1B, true, 7);  // X down
const MacroEvent kX2 = Step(kStepKey, 0x1B, false, 9);

// Worked times: a press at 1500 and a release at 1620 give the first step 120 and the last 0.
// Appending at 1300 gives the old last row 1300-1000=300. Fixed delay gives every new step 40,
// whatever the event times. Inserting after row 0 gives that row 1100-1000=100 and the new steps
// 50 and 0, while inserting before leaves the old rows as they were. Replace sets the key but
// keeps kX2's release and delay 9. Repeated presses of a key still held are dropped.
INSTANTIATE_TEST_SUITE_P(
    Recording, RecordTest,
    ::testing::Values(
        RecordCase{"a held key is one down",
                   kModeMacroAppend,
                   RecordingMode::kNoDelay,
                   {},
                   -1,
                   {Key(kA, true), Key(kA, true), Key(kA, true), Key(kA, false)},
                   {Step(10, 0x04, true, 0), Step(10, 0x04, false, 0)}},
        RecordCase{"real time: each delay is the time to the next step",
                   kModeMacroAppend,
                   RecordingMode::kRealTime,
                   {},
                   -1,
                   {Key(kA, true, 1500), Key(kA, false, 1620)},
                   {Step(10, 0x04, true, 120), Step(10, 0x04, false, 0)}},
        RecordCase{"appending: the old last step waits from the start to the first event",
                   kModeMacroAppend,
                   RecordingMode::kRealTime,
                   {kX1},
                   0,
                   {Key(kA, true, 1300)},
                   {Step(10, 0x1B, true, 300), Step(10, 0x04, true, 0)}},
        RecordCase{"fixed delay: every step but the first waits the fixed delay",
                   kModeMacroAppend,
                   RecordingMode::kFixedDelay,
                   {},
                   -1,
                   {Key(kA, true, 5), Key(kA, false, 9000), Key(0x2A, true)},
                   {Step(10, 0x04, true, 40), Step(10, 0x04, false, 40), Step(9, 0x02, true, 40)}},
        RecordCase{"a repeat after another key is still the held key's repeat",
                   kModeMacroAppend,
                   RecordingMode::kNoDelay,
                   {},
                   -1,
                   {Key(kA, true), Key(kB, true), Key(kB, false), Key(kA, true), Key(kA, false)},
                   {Step(10, 0x04, true, 0), Step(10, 0x05, true, 0), Step(10, 0x05, false, 0),
                    Step(10, 0x04, false, 0)}},
        RecordCase{"clicks repeated with the same button are all kept",
                   kModeMacroAppend,
                   RecordingMode::kNoDelay,
                   {},
                   -1,
                   {Button(MouseButton::kLeft, true), Button(MouseButton::kRight, true),
                    Button(MouseButton::kRight, false), Button(MouseButton::kLeft, false),
                    Button(MouseButton::kLeft, true), Button(MouseButton::kLeft, false)},
                   {Step(1, 1, true, 0), Step(1, 2, true, 0), Step(1, 2, false, 0),
                    Step(1, 1, false, 0), Step(1, 1, true, 0), Step(1, 1, false, 0)}},
        RecordCase{"the extra buttons: back 08, forward 10; middle 04",
                   kModeMacroAppend,
                   RecordingMode::kNoDelay,
                   {},
                   -1,
                   {Button(MouseButton::kBack, true), Button(MouseButton::kForward, false),
                    Button(MouseButton::kMiddle, true)},
                   {Step(1, 0x08, true, 0), Step(1, 0x10, false, 0), Step(1, 0x04, true, 0)}},
        RecordCase{"the stop button's own left click adds nothing",
                   kModeMacroAppend,
                   RecordingMode::kNoDelay,
                   {},
                   -1,
                   {Button(MouseButton::kLeft, true, 0, 520, 410),
                    Button(MouseButton::kLeft, false, 0, 579, 429),
                    Button(MouseButton::kRight, true, 0, 520, 410),
                    Button(MouseButton::kLeft, true, 0, 580, 410)},
                   {Step(1, 2, true, 0), Step(1, 1, true, 0)}},
        RecordCase{"inserting before the first row: delay 0 on the first, order kept",
                   kModeMacroBefore,
                   RecordingMode::kRealTime,
                   {kX1, kX2},
                   0,
                   {Key(kA, true, 1100), Key(kA, false, 1150)},
                   {Step(10, 0x04, true, 50), Step(10, 0x04, false, 0), kX1, kX2}},
        RecordCase{
            "inserting after a row: the row waits until the new step",
            kModeMacroAfter,
            RecordingMode::kRealTime,
            {kX1, kX2},
            0,
            {Key(kA, true, 1100), Key(kA, false, 1150)},
            {Step(10, 0x1B, true, 100), Step(10, 0x04, true, 50), Step(10, 0x04, false, 0), kX2}},
        RecordCase{"inserting needs a selected row",
                   kModeMacroAfter,
                   RecordingMode::kRealTime,
                   {kX1},
                   -1,
                   {Key(kA, true, 1100)},
                   {kX1}},
        RecordCase{"replace keeps the row's action and delay",
                   kModeMacroReplace,
                   RecordingMode::kNoDelay,
                   {kX1, kX2},
                   1,
                   {Key(0x38, true, 0, true)},  // right Alt
                   {kX1, Step(9, 0x40, false, 9)}},
        RecordCase{"keys no row knows add nothing",
                   kModeMacroAppend,
                   RecordingMode::kNoDelay,
                   {},
                   -1,
                   {Key(0x6F, true), Key(0x00, true)},
                   {}}),
    [](const auto& info) { return std::to_string(info.index); });

// With kMaxRecordedSteps rows already listed, Record makes no edit and Recorded stays false. One
// row fewer still allows an insert, which sets Recorded.
TEST(RecordLimit, NoStepBeyond4000) {
  MacroRecorder r;
  r.Start(RecordingMode::kNoDelay, 0);
  const HookMessage a{"", kModeMacroAppend, Key(kA, true)};
  const HookMessage b{"", kModeMacroAppend, Key(kB, true)};
  EXPECT_EQ(r.Record(a, {kMaxRecordedSteps, -1, std::nullopt}, {}).op, RecordEdit::Op::kNone);
  EXPECT_FALSE(r.Recorded());
  EXPECT_EQ(r.Record(b, {kMaxRecordedSteps - 1, -1, std::nullopt}, {}).op, RecordEdit::Op::kInsert);
  EXPECT_TRUE(r.Recorded());
}

// Text is held to 10 through 65535, and the warning flag is set whenever the value had to change
// or the text is not a number. Empty text and "x" give 10, and a number too long for an int still
// gives 65535.
TEST(FixedDelay, HeldTo10Through65535) {
  struct Case {
    const char* text;
    int value;
    bool warn;
  };
  for (const Case& c :
       {Case{"5", 10, true}, Case{"10", 10, false}, Case{"50", 50, false},
        Case{"65535", 65535, false}, Case{"65536", 65535, true},
        Case{"99999999999999", 65535, true}, Case{"", 10, true}, Case{"x", 10, true}}) {
    bool warn = false;
    EXPECT_EQ(FixedDelayFromText(c.text, &warn), c.value) << c.text;
    EXPECT_EQ(warn, c.warn) << c.text;
  }
}

TEST(KeyCodes, EveryCaptureRowIsReachedFromTheKernelsCodes) {
  // Each capturable key must come from some Linux input code, so that every source can
  // record it; and X key codes are those codes plus 8.
  std::set<std::pair<int, bool>> reached;
  for (int code = 0; code < 256; ++code) {
    if (auto s = keys::ScanFromEvdev(code)) {
      reached.insert({s->scan, s->extended});
      // X key codes are the evdev codes offset by 8, so each mapped evdev code must map the same
      // way through X.
      auto x = keys::ScanFromX11Keycode(code + 8);
      ASSERT_TRUE(x.has_value());
      EXPECT_EQ(x->scan, s->scan);
    }
  }
  for (const auto& row : keys::KeyCaptureTable())
    EXPECT_TRUE(reached.count({row.scan, row.extended})) << int(row.scan) << row.extended;
  // 7 and 256 fall outside the X key code range that corresponds to evdev codes 0 to 255.
  EXPECT_FALSE(keys::ScanFromX11Keycode(7));
  EXPECT_FALSE(keys::ScanFromX11Keycode(256));
  // KEY_A, KEY_RIGHTSHIFT, KEY_KPENTER, KEY_RIGHTMETA as the macro steps take them.
  struct Case {
    int code;
    MacroEvent step;
  };
  for (const Case& c : {Case{30, Step(10, 0x04, true, 0)}, Case{54, Step(9, 0x20, true, 0)},
                        Case{96, Step(10, 0x58, true, 0)}, Case{126, Step(9, 0x80, true, 0)}}) {
    const auto scan = keys::ScanFromEvdev(c.code);
    ASSERT_TRUE(scan) << c.code;
    EXPECT_EQ(KeyStep(*scan, true), c.step) << c.code;
  }
}

// The capture: a window source that always runs and global sources tried in order.
class HookTest : public ::testing::Test {
 protected:
  // The first global fake is named "xinput2" and later ones "evdev". The hook takes ownership of
  // the fakes, and the test keeps raw pointers to drive and inspect them.
  void Use(bool windowStarts, std::vector<bool> globalStarts) {
    auto w = std::make_unique<FakeInputSource>("window", windowStarts);
    window_ = w.get();
    std::vector<std::unique_ptr<InputSource>> g;
    global_.clear();
    for (bool s : globalStarts) {
      auto f = std::make_unique<FakeInputSource>(global_.empty() ? "xinput2" : "evdev", s);
      global_.push_back(f.get());
      g.push_back(std::move(f));
    }
    hook_.SetSources(std::move(w), std::move(g));
  }
  // Posted work runs in order, including work posted while running, until the queue is empty.
  void RunPosted() {
    while (!posted_.empty()) {
      auto f = std::move(posted_.front());
      posted_.pop_front();
      f();
    }
  }

  std::vector<std::string> got_;
  std::deque<std::function<void()>> posted_;
  // Deliveries are queued through posted_ rather than run at once, so tests can restart or stop
  // the capture while messages are still pending. got_ and posted_ are declared first, so they
  // exist before the hook that captures them.
  CDeviceHook hook_{[this](const HookMessage& m) { got_.push_back(m.name); },
                    [this](std::function<void()> f) { posted_.push_back(std::move(f)); }};
  FakeInputSource* window_ = nullptr;
  std::vector<FakeInputSource*> global_;
};

// If the window source fails, Start returns its error and never tries a global source, leaving
// mode 0 and the capture stopped.
TEST_F(HookTest, AStartThatFailsLeavesTheCaptureIdle) {
  Use(false, {true});
  std::string error;
  EXPECT_FALSE(hook_.Start(0, kModeMacroAppend, true, true, &error));
  EXPECT_EQ(error, "refused");
  EXPECT_FALSE(hook_.Running());
  EXPECT_EQ(hook_.Mode(), 0);
  EXPECT_EQ(global_[0]->starts, 0);
}

// The first global source fails and the second runs, so only it delivers. The window's copy of the
// same key is not reported.
TEST_F(HookTest, TheFirstGlobalSourceThatStartsDeliversAlone) {
  Use(true, {false, true});
  ASSERT_TRUE(hook_.Start(0, kModeMacroAppend, true, true, nullptr));
  EXPECT_EQ(hook_.ActiveSource(), "evdev");
  EXPECT_FALSE(hook_.WindowOnly());
  window_->Send(Key(kA, true));  // also seen by the global source: reported once
  global_[1]->Send(Key(kA, true));
  global_[1]->Send(Button(MouseButton::kLeft, true));
  RunPosted();
  EXPECT_EQ(got_, (std::vector<std::string>{"WM_HOOK_KEY_KBMACRO_MSG", "WM_HOOK_KEY_MSMACRO_MSG"}));
}

// With every global source failed, the capture falls back to the window source. The Before mode
// gives the PREVIOUS message names.
TEST_F(HookTest, WithoutAGlobalSourceTheWindowDelivers) {
  Use(true, {false});
  ASSERT_TRUE(hook_.Start(0, kModeMacroBefore, true, true, nullptr));
  EXPECT_TRUE(hook_.WindowOnly());
  EXPECT_EQ(hook_.ActiveSource(), "window");
  window_->Send(Key(kA, true));
  window_->Send(Button(MouseButton::kRight, false));
  RunPosted();
  EXPECT_EQ(got_, (std::vector<std::string>{"WM_HOOK_KEY_KBMACROPREVIOUS_MSG",
                                            "WM_HOOK_KEY_MSMACROPREVIOUS_MSG"}));
}

// Mode 3 has no messages, and single-key and mouse-macro modes have no button message. The name
// list holds 19 names.
TEST_F(HookTest, MessagesByMode) {
  struct Case {
    int mode;
    const char* key;
    const char* mouse;
  };
  for (const Case& c :
       {Case{kModeSingleKey, "WM_HOOK_KEY_SINGLEKEY_MSG", nullptr},
        Case{kModeMacroAfter, "WM_HOOK_KEY_KBMACROLATER_MSG", "WM_HOOK_KEY_MSMACROLATER_MSG"},
        Case{kModeMacroReplace, "WM_HOOK_KEY_KBMACROSINGLE_MSG", "WM_HOOK_KEY_MSMACROSINGLE_MSG"},
        Case{kModeMouseMacro, "WM_HOOK_MOU_KBMACRO_MSG", nullptr}, Case{3, nullptr, nullptr}}) {
    const char* key = HookMessageFor(c.mode, InputKind::kKey);
    const char* mouse = HookMessageFor(c.mode, InputKind::kButton);
    EXPECT_STREQ(key ? key : "", c.key ? c.key : "") << c.mode;
    EXPECT_STREQ(mouse ? mouse : "", c.mouse ? c.mouse : "") << c.mode;
  }
  EXPECT_EQ(HookMessageNames().size(), 19u);
}

// Starting again stops each source of the earlier capture once. An event posted by that capture is
// dropped when it finally runs, and so is anything sent after Stop, including a late delivery.
TEST_F(HookTest, NothingArrivesAfterStopOrFromAnEarlierCapture) {
  Use(true, {true});
  ASSERT_TRUE(hook_.Start(0, kModeMacroAppend, true, true, nullptr));
  global_[0]->Send(Key(kA, true));  // posted, not yet run
  ASSERT_TRUE(hook_.Start(0, kModeSingleKey, true, false, nullptr));
  EXPECT_EQ(global_[0]->stops, 1);
  EXPECT_EQ(window_->stops, 1);
  global_[0]->Send(Key(kA, false));
  global_[0]->Send(Button(MouseButton::kLeft, true));  // no mouse for this capture
  RunPosted();
  EXPECT_EQ(got_, (std::vector<std::string>{"WM_HOOK_KEY_SINGLEKEY_MSG"}));
  global_[0]->Send(Key(kB, true));  // on its way when the capture stops
  hook_.Stop();
  global_[0]->SendLate(Key(kB, false));
  RunPosted();
  EXPECT_EQ(got_.size(), 1u);
  EXPECT_FALSE(window_->running);
  EXPECT_FALSE(global_[0]->running);
}

// Scan code 0x45 passes only with the extended flag set. Every mouse button passes.
TEST(LockKeys, OnlyTheThreeLocksPassToTheSystem) {
  EXPECT_TRUE(PassesToSystem(Key(0x3A, true)));           // Caps Lock
  EXPECT_TRUE(PassesToSystem(Key(0x45, true, 0, true)));  // Num Lock
  EXPECT_TRUE(PassesToSystem(Key(0x46, false)));          // Scroll Lock
  EXPECT_FALSE(PassesToSystem(Key(0x45, true)));          // Pause
  EXPECT_FALSE(PassesToSystem(Key(kA, true)));
  EXPECT_TRUE(PassesToSystem(Button(MouseButton::kLeft, true)));
}

}  // namespace
}  // namespace tr527::macros
