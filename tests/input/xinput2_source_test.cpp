// The X server's raw input on a private Xvfb: keys and clicks injected with xdotool, as real
// events, reach the capture and make macro steps with their real delays.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <X11/Xlib.h>

#include "input/xinput2_source.h"
#include "macros/macro_recorder.h"
#include "support/private_x_server.h"

namespace tr527::input {
namespace {

using namespace std::chrono_literals;
using macros::InputEvent;

// Callbacks arrive on the source's own thread, so events are gathered under a mutex and the test
// thread sleeps on the condition variable.
class Collected {
 public:
  void Add(const InputEvent& e) {
    std::lock_guard lock(mutex_);
    events_.push_back(e);
    cv_.notify_all();
  }
  // Returns a copy of everything gathered once at least n events are in, or after five seconds,
  // whichever comes first. Callers check the size, so too few events show up as a failure rather
  // than a hang. WaitFor(0) returns at once.
  std::vector<InputEvent> WaitFor(size_t n) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, 5s, [&] { return events_.size() >= n; });
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<InputEvent> events_;
};

// The command goes through the shell with its output discarded, so the result is system()'s
// status: 0 when xdotool succeeds.
int Xdotool(const std::string& display, const std::string& args) {
  return system(("DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1").c_str());
}

class XInput2Test : public ::testing::Test {
 protected:
  // Skips when either tool is missing, then starts a capture on the private server that hands
  // every event to got_. An empty display name means the server did not come up.
  void SetUp() override {
    if (system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
      GTEST_SKIP() << "Xvfb or xdotool missing (scripts/deps.sh installs them)";
    ASSERT_FALSE(server_.display().empty());
    source_ = std::make_unique<XInput2Source>(server_.display());
    std::string error;
    ASSERT_TRUE(source_->Start([this](const InputEvent& e) { got_.Add(e); }, &error)) << error;
  }
  test_support::PrivateXServer server_;
  std::unique_ptr<XInput2Source> source_;
  Collected got_;
};

TEST_F(XInput2Test, KeysAndButtonsInjectedIntoTheServerArrive) {
  // Keypad Enter is sent so that the extended flag gets checked, and the mousemove fixes the
  // pointer position that the button events must carry.
  ASSERT_EQ(Xdotool(server_.display(),
                    "mousemove 100 200 keydown a keyup a keydown KP_Enter keyup "
                    "KP_Enter click 3 click 9 click 4"),
            0);
  const auto events = got_.WaitFor(8);
  struct Want {
    macros::InputKind kind;
    int code;  // scan code or button
    bool extended;
    bool down;
  };
  using macros::InputKind;
  // Press and release pairs in injection order. X button 3 arrives as button code 1 and X button 9
  // as code 4.
  const Want want[] = {
      {InputKind::kKey, 0x1E, false, true}, {InputKind::kKey, 0x1E, false, false},
      {InputKind::kKey, 0x1C, true, true},  {InputKind::kKey, 0x1C, true, false},
      {InputKind::kButton, 1, false, true}, {InputKind::kButton, 1, false, false},  // right
      {InputKind::kButton, 4, false, true}, {InputKind::kButton, 4, false, false},  // forward
  };
  ASSERT_EQ(events.size(), std::size(want));  // the wheel (button 4) is not a step
  for (size_t i = 0; i < events.size(); ++i) {
    const InputEvent& e = events[i];
    EXPECT_EQ(e.kind, want[i].kind) << i;
    EXPECT_EQ(e.down, want[i].down) << i;
    if (e.kind == InputKind::kKey) {
      EXPECT_EQ(e.key.scan, want[i].code) << i;
      EXPECT_EQ(e.key.extended, want[i].extended) << i;
    } else {
      EXPECT_EQ(static_cast<int>(e.button), want[i].code) << i;
      // Button events carry where the pointer was, which the earlier mousemove set to 100, 200.
      EXPECT_TRUE(e.hasPosition);
      EXPECT_EQ(e.x, 100);
      EXPECT_EQ(e.y, 200);
    }
  }
}

TEST_F(XInput2Test, InputArrivesWhileAnotherClientGrabsIt) {
  // A press on any window grabs the pointer for that window's client until the release:
  // the capture must still see the release.
  Display* other = XOpenDisplay(server_.display().c_str());
  ASSERT_NE(other, nullptr);
  const Window root = DefaultRootWindow(other);
  ASSERT_EQ(XGrabPointer(other, root, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime),
            GrabSuccess);
  ASSERT_EQ(XGrabKeyboard(other, root, False, GrabModeAsync, GrabModeAsync, CurrentTime),
            GrabSuccess);
  // XSync makes both grabs take effect on the server before xdotool injects anything; otherwise
  // the input could come before the grab and prove nothing.
  XSync(other, False);
  ASSERT_EQ(Xdotool(server_.display(), "click 1 key a"), 0);
  // A press and release of button 1 and of key a make four events.
  EXPECT_EQ(got_.WaitFor(4).size(), 4u);
  XCloseDisplay(other);
}

// Feeds the two captured events through a real-time recorder the way a front end would: each edit
// inserts a step at the end and may set the delay of the step before it.
TEST_F(XInput2Test, RealTimeRecordingTakesTheTimeBetweenEvents) {
  macros::MacroRecorder recorder;
  recorder.Start(macros::RecordingMode::kRealTime, macros::SteadyMs());
  ASSERT_EQ(Xdotool(server_.display(), "keydown a sleep 0.12 keyup a"), 0);
  const auto events = got_.WaitFor(2);
  ASSERT_EQ(events.size(), 2u);
  std::vector<macros::MacroEvent> steps;
  for (const InputEvent& e : events) {
    const macros::HookMessage m{"", macros::kModeMacroAppend, e};
    const auto edit = recorder.Record(m, {static_cast<int>(steps.size()), -1, {}}, {});
    ASSERT_EQ(edit.op, macros::RecordEdit::Op::kInsert);
    // A step's delay is only known when the next event arrives, so the recorder hands it back for
    // the previous row.
    if (edit.previousRow >= 0)
      steps[static_cast<size_t>(edit.previousRow)].delay = edit.previousDelay;
    steps.push_back(edit.step);
  }
  EXPECT_TRUE(steps[0].down);
  // The bounds around xdotool's 120 ms sleep leave room for timer granularity and scheduling.
  EXPECT_GE(steps[0].delay, 115);
  EXPECT_LT(steps[0].delay, 400);
  EXPECT_FALSE(steps[1].down);
  // The last step has no successor yet, so its delay stays 0.
  EXPECT_EQ(steps[1].delay, 0);
}

TEST_F(XInput2Test, StopEndsTheThreadAndNothingArrivesAfterIt) {
  const auto before = std::chrono::steady_clock::now();
  // Stop must end the capture thread within half a second instead of waiting for another X event.
  source_->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
  ASSERT_EQ(Xdotool(server_.display(), "key a"), 0);
  // Gives any event from the injected key time to arrive, so an empty result means the callback
  // really is no longer called.
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(got_.WaitFor(0).empty());
  // And it starts again.
  std::string error;
  // The same source object starts again with a fresh callback; key b gives one press and one
  // release.
  ASSERT_TRUE(source_->Start([this](const InputEvent& e) { got_.Add(e); }, &error)) << error;
  ASSERT_EQ(Xdotool(server_.display(), "key b"), 0);
  EXPECT_EQ(got_.WaitFor(2).size(), 2u);
}

TEST(XInput2, NoServerIsAStartFailure) {
  // Nothing listens on that display, so Start fails at once with this exact message.
  XInput2Source source(":9999");
  std::string error;
  EXPECT_FALSE(source.Start([](const InputEvent&) {}, &error));
  EXPECT_EQ(error, "no X display");
}

}  // namespace
}  // namespace tr527::input
