/*
 * Table tests for ParseCommandLine. Each row prepends a program name to its arguments and gives
 * the action the parser must pick. For accepted rows, a second table also checks the parsed
 * values. Refusals cover unknown options, stray words, conflicting actions, screenshot options
 * given without --screenshot, and out-of-range tab, language and timeout values.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace tr527 {
namespace {

using Action = CommandLine::Action;

// Besides the action, each row checks that an error text is present exactly when the action is
// kError, so an accepted row must leave the error empty.
TEST(CommandLine, ActionsAndRefusals) {
  struct Row {
    QStringList args;
    Action action;
  } rows[] = {
      {{}, Action::kRun},
      {{"--simulate"}, Action::kRun},
      {{"--simulate=mouse,headset"}, Action::kRun},
      {{"--list-hid"}, Action::kListHid},
      {{"--has-supported-device"}, Action::kHasSupportedDevice},
      {{"--help"}, Action::kHelp},
      {{"-h"}, Action::kHelp},
      {{"--version"}, Action::kVersion},
      {{"--simulate", "--screenshot", "a.png", "--device", "headset", "--tab", "8", "--language",
        "15"},
       Action::kRun},
      // Refused, with a usage line and exit code 2.
      {{"--screenshot"}, Action::kError},
      {{"--bogus"}, Action::kError},
      {{"-x"}, Action::kError},
      {{"stray"}, Action::kError},
      {{"--list-hid", "--has-supported-device"}, Action::kError},
      {{"--list-hid", "--screenshot", "a.png"}, Action::kError},
      {{"--tab", "2"}, Action::kError},  // only with --screenshot
      {{"--screenshot", "a.png", "--device", "trackball"}, Action::kError},
      {{"--screenshot", "a.png", "--tab", "0"}, Action::kError},
      {{"--screenshot", "a.png", "--tab", "9"}, Action::kError},
      {{"--screenshot", "a.png", "--tab", "two"}, Action::kError},
      {{"--screenshot", "a.png", "--language", "-1"}, Action::kError},
      {{"--screenshot", "a.png", "--screenshot-timeout", "0"}, Action::kError},
  };
  for (const Row& row : rows) {
    // The parser receives a full argv, so a program name goes first and only the words after it
    // are parsed.
    const CommandLine c = ParseCommandLine(QStringList{"tr527"} + row.args);
    EXPECT_EQ(c.action, row.action) << row.args.join(' ').toStdString();
    EXPECT_EQ(c.error.isEmpty(), row.action != Action::kError)
        << row.args.join(' ').toStdString() << ": " << c.error.toStdString();
  }
}

// The first row fixes the defaults: no simulation, an empty list and screenshot path, deviceKind
// 0, tab 1 and language -1. The other rows expect keyboard, mouse, mousepad and headset to map to
// kinds 1, 2, 3 and 7, and both "--opt value" and "--opt=value" forms to be accepted.
TEST(CommandLine, Values) {
  struct Row {
    QStringList args;
    bool simulate;
    QString list;
    QString shot;
    int kind;
    int tab;
    int language;
  } rows[] = {
      {{}, false, "", "", 0, 1, -1},
      // A bare --simulate must not take the next option as its list.
      {{"--simulate", "--screenshot", "s.png"}, true, "", "s.png", 0, 1, -1},
      {{"--simulate=keyboard,mouse"}, true, "keyboard,mouse", "", 0, 1, -1},
      {{"--screenshot=s.png", "--device", "keyboard", "--tab=3"}, false, "", "s.png", 1, 3, -1},
      {{"--screenshot", "s.png", "--device=mouse"}, false, "", "s.png", 2, 1, -1},
      {{"--screenshot", "s.png", "--device", "mousepad", "--language", "2"},
       false,
       "",
       "s.png",
       3,
       1,
       2},
      {{"--screenshot", "s.png", "--device", "headset"}, false, "", "s.png", 7, 1, -1},
  };
  for (const Row& row : rows) {
    const CommandLine c = ParseCommandLine(QStringList{"tr527"} + row.args);
    const std::string what = row.args.join(' ').toStdString();
    // Because ASSERT returns from the test, the first row parsed as anything but kRun stops the
    // rows after it from being checked.
    ASSERT_EQ(c.action, Action::kRun) << what << ": " << c.error.toStdString();
    EXPECT_EQ(c.simulate, row.simulate) << what;
    EXPECT_EQ(c.simulateList, row.list) << what;
    EXPECT_EQ(c.screenshot, row.shot) << what;
    EXPECT_EQ(c.deviceKind, row.kind) << what;
    EXPECT_EQ(c.tab, row.tab) << what;
    EXPECT_EQ(c.language, row.language) << what;
  }
  // The timeout is given in seconds and stored in milliseconds: 5 becomes 5000.
  EXPECT_EQ(ParseCommandLine({"tr527", "--screenshot", "s", "--screenshot-timeout", "5"})
                .screenshotTimeoutMs,
            5000);
}

}  // namespace
}  // namespace tr527
