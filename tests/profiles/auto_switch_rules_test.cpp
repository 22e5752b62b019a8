// Automatic profile switching without a clock or windows: the hold-off, switching back,
// what a pause or game event holds, and the bindings file.
#include <gtest/gtest.h>

#include <map>

#include "profile_fixture.h"
#include "profiles/auto_bindings.h"
#include "profiles/auto_switch_rules.h"

namespace tr527::testing {
namespace {

using namespace std::chrono_literals;
using Clock = AutoSwitchRules::Clock;

// A full path, so under ProgramMatches it matches only this exact executable, not another program
// with the same last part.
constexpr const char* kGame = "/opt/games/shooter";

// One keyboard whose profile follows what the rules send, on a test clock.
class AutoRules : public ::testing::Test {
 protected:
  // Re-binding here starts from the test's clock value. After one hold-off the rules must find the
  // device already on the default "desk" and send nothing.
  void SetUp() override {
    AutoBindings b;
    b.defaultId = "desk";
    b.Bind(kGame, "game");
    rules_.SetBindings("keyboard", b, now_);
    current_["keyboard"] = "desk";
    // Settled: the default is the target already applied.
    ASSERT_EQ(Run(AutoSwitchRules::kHoldOff), std::vector<std::string>{});
  }
  // An empty name means nothing is in front, and it is passed as an empty list rather than a list
  // holding "".
  void Front(std::string exe) {
    rules_.SetPresent(exe.empty() ? std::vector<std::string>{} : std::vector{exe}, now_);
  }
  // Advances the clock and applies what is due; returns the profiles sent.
  std::vector<std::string> Run(Clock::duration step) {
    // The clock moves before TakeDue, so a switch due exactly at the new time is taken.
    now_ += step;
    std::vector<std::string> sent;
    // The callback reports each device's current profile, so the rules can skip a device that is
    // already on its target.
    for (const auto& s : rules_.TakeDue(now_, [&](const std::string& d) { return current_[d]; })) {
      sent.push_back(s.profileId);
      // Each sent profile is recorded as applied, so later runs compare against it as a real
      // device would.
      current_[s.device] = s.profileId;
    }
    return sent;
  }

  AutoSwitchRules rules_;
  Clock::time_point now_{};
  std::map<std::string, std::string> current_;
};

using Sent = std::vector<std::string>;

TEST_F(AutoRules, ABoundProgramInFrontSwitchesAfterTheHoldOffAndLeavingGoesBackToTheDefault) {
  Front(kGame);
  // The hold-off is counted from the Front call. Below, 999 ms stays short of it and the next
  // millisecond reaches it, so these steps assume a one-second hold-off.
  EXPECT_EQ(rules_.NextDue(), now_ + AutoSwitchRules::kHoldOff);
  EXPECT_EQ(Run(999ms), Sent{});
  EXPECT_EQ(Run(1ms), Sent{"game"});
  EXPECT_EQ(Run(5s), Sent{});
  // After the switch nothing is pending, so NextDue is empty.
  EXPECT_FALSE(rules_.NextDue());
  Front("/usr/bin/editor");
  EXPECT_EQ(Run(1s), Sent{"desk"});
}

TEST_F(AutoRules, SwitchingWindowsWithinTheHoldOffSendsNothing) {
  Front(kGame);
  Run(400ms);
  Front("/usr/bin/editor");
  // Back on the editor the target is "desk" again, which the device already has, so nothing
  // becomes due.
  EXPECT_FALSE(rules_.NextDue());
  EXPECT_EQ(Run(2s), Sent{});
  // The hold-off starts again with each change of target.
  Front(kGame);
  // 600 ms after the first Front(kGame) the target flips away and back. The hold-off restarts at
  // the second Front(kGame), so the first 500 ms sends nothing and the next 500 ms sends.
  Run(600ms);
  Front("/usr/bin/editor");
  Front(kGame);
  EXPECT_EQ(Run(500ms), Sent{});
  EXPECT_EQ(Run(500ms), Sent{"game"});
}

TEST_F(AutoRules, AProfileChosenByHandStaysUntilTheFrontProgramChanges) {
  Front(kGame);
  ASSERT_EQ(Run(1s), Sent{"game"});
  // The profile is changed by hand. Reporting the same front program again must not undo that;
  // only a change of front program, here to none, sends "desk".
  current_["keyboard"] = "other";
  Front(kGame);
  EXPECT_EQ(Run(3s), Sent{});
  Front("");
  EXPECT_EQ(Run(1s), Sent{"desk"});
}

TEST_F(AutoRules, NothingIsSentWhenTheDeviceIsAlreadyOnTheTarget) {
  current_["keyboard"] = "game";
  Front(kGame);
  EXPECT_EQ(Run(1s), Sent{});
}

// These bindings replace the ones from SetUp and have no default. The profile the device was on
// when the first switch happened, "mine", becomes the profile it returns to.
TEST_F(AutoRules, WithoutADefaultTheDeviceReturnsToTheProfileTheFirstSwitchFound) {
  AutoBindings b;
  b.Bind(kGame, "game");
  rules_.SetBindings("keyboard", b, now_);
  current_["keyboard"] = "mine";
  EXPECT_EQ(Run(2s), Sent{});  // nothing bound in front and no default: left alone
  Front(kGame);
  ASSERT_EQ(Run(1s), Sent{"game"});
  Front("");
  EXPECT_EQ(Run(1s), Sent{"mine"});
}

TEST_F(AutoRules, APauseOrAGameEventHoldsTheSwitchUntilItEnds) {
  struct Case {
    const char* name;
    void (AutoSwitchRules::*hold)(bool);
  };
  for (const Case& c : {Case{"pause", &AutoSwitchRules::SetPaused},
                        Case{"game event", &AutoSwitchRules::SetGameEvent}}) {
    SCOPED_TRACE(c.name);
    // SetUp runs again for each case: it re-binds and checks the device is settled on "desk". That
    // is why each case ends by leaving the game, which sends "desk".
    SetUp();
    Front("");
    Run(1s);
    (rules_.*c.hold)(true);
    Front(kGame);
    // While held, a change of target schedules nothing.
    EXPECT_FALSE(rules_.NextDue());
    EXPECT_EQ(Run(5s), Sent{});
    (rules_.*c.hold)(false);
    // Once released, the switch is due one hold-off after the Front(kGame) of five seconds ago.
    // That time has already passed, so Run(0s) sends at once.
    EXPECT_EQ(rules_.NextDue(), now_ - 5s + AutoSwitchRules::kHoldOff);
    EXPECT_EQ(Run(0s), Sent{"game"});
    Front("");
    Run(1s);
  }
}

// The order in which programs were bound decides, not the order of the running list: "/opt/a" wins
// though it comes last.
TEST_F(AutoRules, AmongRunningProgramsTheFirstBindingWins) {
  AutoBindings b;
  b.defaultId = "desk";
  b.Bind("/opt/a", "pa");
  b.Bind("b", "pb");  // a bare name matches the program in any folder
  rules_.SetBindings("keyboard", b, now_);
  rules_.SetPresent({"/usr/bin/x", "/usr/local/bin/b", "/opt/a"}, now_);
  EXPECT_EQ(rules_.TargetOf("keyboard"), "pa");
  rules_.SetPresent({"/usr/local/bin/b"}, now_);
  EXPECT_EQ(rules_.TargetOf("keyboard"), "pb");
  // The switch is timed from the SetPresent calls made at the current time, so one second later
  // "pb" is sent.
  EXPECT_EQ(Run(1s), Sent{"pb"});
}

// A program containing a path must equal the executable exactly. A bare name must equal its last
// part as a whole ("game" does not match "game2"). An empty value on either side never matches.
TEST(AutoProgramMatch, PathsMatchWholeAndBareNamesMatchTheLastPart) {
  struct Case {
    const char* program;
    const char* exe;
    bool match;
  } cases[] = {
      {"/opt/g/game", "/opt/g/game", true},
      {"/opt/g/game", "/opt/h/game", false},
      {"game", "/opt/h/game", true},
      {"game", "/opt/h/game2", false},
      {"/opt/g/game", "/opt/g/game2", false},
      {"", "/opt/g/game", false},
      {"game", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgramMatches(c.program, c.exe), c.match) << c.program << " " << c.exe;
}

using AutoBindingsFile = ProfileFixture;

// Binding "/opt/a" a second time moves it from "p2" to "p3", so "p2" keeps only "/opt/b". Path("")
// is the folder; the file name is kAutoBindingsFile.
TEST_F(AutoBindingsFile, BindingsSurviveAFileRoundTripAndABindingMovesWhenBoundAgain) {
  AutoBindings b;
  b.defaultId = "p1";
  b.Bind("/opt/a", "p2");
  b.Bind("/opt/b", "p2");
  b.Bind("/opt/a", "p3");
  ASSERT_TRUE(SaveAutoBindings(Path(""), b));
  const AutoBindings r = LoadAutoBindings(Path(""));
  EXPECT_EQ(r.defaultId, "p1");
  EXPECT_EQ(r.ProgramsOf("p2"), std::vector<std::string>{"/opt/b"});
  EXPECT_EQ(r.ProgramsOf("p3"), std::vector<std::string>{"/opt/a"});
}

// An unparsable file is renamed to ".bak" with its text intact, the flag reports this, and the
// result is empty bindings.
TEST_F(AutoBindingsFile, AnUnparsableFileIsKeptAsBackupAndBadEntriesAreDropped) {
  Write(Path(kAutoBindingsFile), "{ \"bindings\": [ broken");
  bool kept = false;
  EXPECT_TRUE(LoadAutoBindings(Path(""), &kept).Empty());
  EXPECT_TRUE(kept);
  EXPECT_FALSE(fs::exists(Path(kAutoBindingsFile)));
  EXPECT_EQ(Read(Path(std::string(kAutoBindingsFile) + ".bak")), "{ \"bindings\": [ broken");

  // This file parses, so nothing is kept as backup. A non-string default reads as "". Of the
  // bindings, a non-object, an empty program, a missing profile and a non-string program are
  // dropped, leaving only "/opt/a".
  Write(Path(kAutoBindingsFile),
        R"({"default": 5, "bindings": [ {"program": "/opt/a", "profile": "p"}, 7,
            {"program": "", "profile": "p"}, {"program": "/opt/b"}, {"program": 1, "profile": "p"} ]})");
  const AutoBindings r = LoadAutoBindings(Path(""), &kept);
  EXPECT_FALSE(kept);
  EXPECT_EQ(r.defaultId, "");
  ASSERT_EQ(r.bindings.size(), 1u);
  EXPECT_EQ(r.bindings[0].program, "/opt/a");
}

}  // namespace
}  // namespace tr527::testing
