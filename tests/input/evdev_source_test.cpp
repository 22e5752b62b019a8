// The kernel's input events as the capture takes them, and a start without readable devices.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "input/evdev_source.h"

namespace tr527::input {
namespace {

using macros::InputKind;
using macros::MouseButton;

// Each row feeds one raw kernel event to the static Translate; rows marked as not taken leave
// their remaining members zeroed, and for those rows only the absence of a result is checked.
TEST(Evdev, KernelEventsAsCaptureEvents) {
  struct Case {
    uint16_t type, code;
    int32_t value;
    bool taken;
    InputKind kind;
    int what;  // scan code, or button
    bool extended;
    bool down;
  };
  // Value 1 is a press and 0 a release, while value 2, the kernel's auto-repeat, yields nothing,
  // so a held key records one press. Right Ctrl carries the extended flag, and the side and extra
  // buttons map to back and forward. Relative motion and MSC_SCAN events are dropped.
  const Case cases[] = {
      {EV_KEY, KEY_A, 1, true, InputKind::kKey, 0x1E, false, true},
      {EV_KEY, KEY_A, 0, true, InputKind::kKey, 0x1E, false, false},
      {EV_KEY, KEY_A, 2, false},  // auto-repeat
      {EV_KEY, KEY_RIGHTCTRL, 1, true, InputKind::kKey, 0x1D, true, true},
      {EV_KEY, KEY_CAPSLOCK, 1, true, InputKind::kKey, 0x3A, false, true},
      {EV_KEY, BTN_LEFT, 1, true, InputKind::kButton, int(MouseButton::kLeft), false, true},
      {EV_KEY, BTN_SIDE, 0, true, InputKind::kButton, int(MouseButton::kBack), false, false},
      {EV_KEY, BTN_EXTRA, 1, true, InputKind::kButton, int(MouseButton::kForward), false, true},
      {EV_KEY, BTN_TASK, 1, false},
      {EV_KEY, KEY_MUTE, 1, false},  // no capture row
      {EV_REL, REL_X, 1, false},
      {EV_MSC, MSC_SCAN, 30, false},
  };
  for (const Case& c : cases) {
    input_event ev{};
    ev.type = c.type;
    ev.code = c.code;
    ev.value = c.value;
    const auto e = EvdevSource::Translate(ev);
    // ASSERT stops the test at the first mismatch, so the dereferences below never touch an empty
    // result.
    ASSERT_EQ(e.has_value(), c.taken) << c.code;
    if (!e) continue;
    EXPECT_EQ(e->kind, c.kind) << c.code;
    EXPECT_EQ(e->down, c.down) << c.code;
    if (c.kind == InputKind::kKey) {
      EXPECT_EQ(e->key.scan, c.what) << c.code;
      EXPECT_EQ(e->key.extended, c.extended) << c.code;
    } else {
      EXPECT_EQ(static_cast<int>(e->button), c.what) << c.code;
    }
  }
}

// A regular file named like an event node cannot be used as an input device, so Start must fail
// with a message containing "may read", and a folder that does not exist fails too. The pid in the
// folder name keeps parallel runs apart. Every check here is an EXPECT, so a failing one still
// reaches the removal at the end.
TEST(Evdev, WithoutAReadableInputDeviceTheSourceDoesNotStart) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("tr527-evdev-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "event0") << "not a device";
  EvdevSource source(dir.string());
  std::string error;
  EXPECT_FALSE(source.Start([](const macros::InputEvent&) {}, &error));
  EXPECT_NE(error.find("may read"), std::string::npos) << error;
  EvdevSource missing((dir / "none").string());
  EXPECT_FALSE(missing.Start([](const macros::InputEvent&) {}, &error));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tr527::input
