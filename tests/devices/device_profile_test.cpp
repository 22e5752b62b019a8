// What a device does with its profile document: the user's lighting reaches the saved
// file, the custom effect its configuration names is loaded, and a game event's lighting
// is shown but never saved.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "devices/family_devices.h"
#include "devices/game_light.h"
#include "devices/mouse_device.h"
#include "profiles/profile_paths.h"

namespace tr527 {
namespace {

// Points XDG_DATA_HOME at a fresh folder per process and test, so saved profiles and written
// effect files land there, then restores the old value or unsets it afterwards.
class DeviceProfiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("tr527-devprof-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_);
    if (const char* old = getenv("XDG_DATA_HOME")) oldData_ = old;
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
  }
  void TearDown() override {
    if (oldData_.empty())
      unsetenv("XDG_DATA_HOME");
    else
      setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
    std::filesystem::remove_all(root_);
  }
  // Each call builds an identical keyboard, so a second one reads back what the first one saved.
  static std::unique_ptr<CQuilletKeyboardDevice> Keyboard() {
    auto k = std::make_unique<CQuilletKeyboardDevice>();
    k->SetDeviceFolder("keyboard");
    k->SetLedCount(170);
    k->SetProfileId("p1");
    k->SetConfigurationName(kLightConfigurationName);
    return k;
  }
  static void Write(const std::string& path, const std::string& text) {
    // The temporary stream truncates the file and closes it at the end of the statement.
    std::ofstream(path) << text;
  }

  std::filesystem::path root_;
  std::string oldData_;
};

TEST_F(DeviceProfiles, ALightSettingReachesTheSavedProfile) {
  auto keyboard = Keyboard();
  ASSERT_EQ(keyboard->ReloadProfile(), 1);  // the profile file starts as the factory one
  LightSetting s = keyboard->GetLightSetting();
  s.SelectItem = 4;
  s.Light = 2;
  s.Red = 17;
  s.CustomGroup = 3;
  keyboard->SetLightSetting(s);
  keyboard->SaveProfile();
  auto again = Keyboard();
  ASSERT_EQ(again->ReloadProfile(), 1);
  // The whole setting, CustomGroup included, survives saving and reloading.
  EXPECT_EQ(again->GetLightSetting(), s);
}

TEST_F(DeviceProfiles, ReloadGivesTheStepsOfTheEffectTheConfigurationNames) {
  auto keyboard = Keyboard();
  ASSERT_EQ(keyboard->ReloadProfile(), 1);
  LightSetting s = keyboard->GetLightSetting();
  s.SelectItem = 2;  // the third user mode of the configuration
  keyboard->SetLightSetting(s);
  keyboard->SaveProfile();
  const std::string folder = GetUserFolder("keyboard");
  // Mode 2 picks the third entry of the first LightInfo list, whose Guid fx names fx.light;
  // other.light, named by the other entries, must not be the one loaded.
  Write(folder + "tavik_light.config", R"({"LightInfo": [[
      {"LightName": "one", "Guid": "other"}, {"LightName": "two", "Guid": "other"},
      {"LightName": "mine", "Guid": "fx"}]]})");
  Write(folder + "fx.light", R"({"LEDEffectList": [
      {"LEDREGMode": 1, "LEDBrightness": 4, "LEDSpeed": 2, "LEDDirection": 1,
       "LEDMultiColor": 0, "red": 10, "green": 20, "blue": 30, "Time": 700, "Cyle": 2},
      {"LEDREGMode": 2, "LEDBrightness": 3, "LEDSpeed": 1, "LEDDirection": 0,
       "LEDMultiColor": 1, "red": 40, "green": 50, "blue": 60, "Time": 300, "Cyle": 1}]})");
  Write(folder + "other.light", R"({"LEDEffectList": [{"LEDREGMode": 5, "Time": 1}]})");

  auto again = Keyboard();
  ASSERT_EQ(again->ReloadProfile(), 1);
  const std::vector<LedEffectStep> steps = again->CustomEffectSteps();
  // Both steps of fx.light arrive in file order with their fields as written.
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].mode, 1);
  EXPECT_EQ(steps[0].blue, 30);
  EXPECT_EQ(steps[0].Time, 700);
  EXPECT_EQ(steps[1].mode, 2);
  EXPECT_EQ(steps[1].Cyle, 1);
}

TEST(GameLight, TheWayBackUndoesOnlyWhatTheEventChanged) {
  LightSetting own;
  own.SelectItem = 2;
  own.Light = 3;
  own.Green = 9;
  // What the user does through the lighting page during the event: the page holds the
  // user's own setting (the document's), not the event's mode.
  auto userSets = [](CQuilletFamilyDevice& d, auto change) {
    LightSetting s = d.Document().GetLightInfo();
    change(s);
    d.SetLightSetting(s);
  };
  struct Case {
    const char* name;
    std::function<void(CQuilletFamilyDevice&)> meanwhile;
    uint8_t mode;
    uint8_t light;
  };
  const Case cases[] = {
      {"nothing", [](CQuilletFamilyDevice&) {}, 2, 3},
      {"brightness",
       [&](CQuilletFamilyDevice& d) { userSets(d, [](LightSetting& s) { s.Light = 4; }); }, 2, 4},
      {"another mode",
       [&](CQuilletFamilyDevice& d) { userSets(d, [](LightSetting& s) { s.SelectItem = 7; }); }, 7,
       3},
  };
  // Each case uses a fresh mouse with 15 LEDs and the sync flag set, so the clearing of that flag
  // can be observed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQuilletMouseDevice mouse;
    mouse.SetLedCount(15);
    mouse.SetLightSetting(own);
    mouse.CommandChannel().SetSyncLightingMember(true);
    GameLight game;
    EXPECT_FALSE(game.Apply(mouse, 0, 11)) << "the mouse has 11 modes";
    ASSERT_TRUE(game.Apply(mouse, 0, 5));
    EXPECT_EQ(mouse.GetLightSetting().SelectItem, 5);
    // Applying the event also clears the sync-lighting-member flag set above.
    EXPECT_FALSE(mouse.CommandChannel().SyncLightingMember());
    EXPECT_EQ(mouse.Document().GetLightInfo(), own) << "the event's mode is not the user's";
    c.meanwhile(mouse);
    game.Restore(mouse);
    // Restore undoes only the event's mode. With no change the mode returns to 2; a brightness
    // change keeps Light 4 with mode 2; a mode change keeps 7; Green stays 9 throughout.
    EXPECT_EQ(mouse.GetLightSetting().SelectItem, c.mode);
    EXPECT_EQ(mouse.GetLightSetting().Light, c.light);
    EXPECT_EQ(mouse.GetLightSetting().Green, 9);
    // Entry() reads -1 once the event is restored.
    EXPECT_EQ(game.Entry(), -1);
  }
}

// A drag over the mouse picture that covers every LED brings the saved profile back; the
// file is the profile's own (".Json"), which must be found on a case-sensitive system.
TEST_F(DeviceProfiles, AMousePictureSelectionCoveringEveryLedReloadsTheSavedProfile) {
  // leds names pictures light_from up to light_(to-1) with the given selected and hidden flags.
  auto leds = [](bool selected, bool hidden, int from, int to) {
    std::vector<AreaPicture> out;
    for (int i = from; i < to; ++i)
      out.push_back({"light_" + std::to_string(i), "", selected, hidden});
    return out;
  };
  auto byUserData = [] {
    std::vector<AreaPicture> out;
    // The LED appears only in the upper-case user data, so matching there must ignore case.
    for (int i = 0; i < 15; ++i) out.push_back({"pic", "LIGHT_" + std::to_string(i), true, false});
    return out;
  };
  auto join = [](std::vector<AreaPicture> a, const std::vector<AreaPicture>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Row {
    const char* what;
    std::vector<AreaPicture> pictures;
    bool validFile;
    bool reloads;
  };
  // A reload needs each of LEDs 0..14 covered by a selected picture, or by a hidden one alongside
  // selected ones. All hidden, a gap at 14, a picture beyond the count, or an unparsable file
  // leave the changed setting shown.
  const std::vector<Row> rows = {
      {"all selected", leds(true, false, 0, 15), true, true},
      {"selected or hidden", join(leds(true, false, 0, 7), leds(false, true, 7, 15)), true, true},
      {"by user data, any case", byUserData(), true, true},
      {"one LED left", leds(true, false, 0, 14), true, false},
      {"all hidden, none selected", leds(false, true, 0, 15), true, false},
      {"beyond the LEDs only", join(leds(true, false, 0, 14), leds(true, false, 15, 16)), true,
       false},
      {"file does not parse", leds(true, false, 0, 15), false, false},
  };
  for (const Row& r : rows) {
    CQuilletMouseDevice mouse;
    mouse.SetDeviceFolder("mouse");
    mouse.SetLedCount(15);
    mouse.SetProfileId("p1");
    ASSERT_EQ(mouse.ReloadProfile(), 1) << r.what;
    // The profile is saved first so the file exists for the reload to find.
    mouse.SaveProfile();
    const std::string file = GetUserFolder("mouse") + "p1" + kProfileExtension;
    ASSERT_TRUE(std::filesystem::exists(file)) << r.what;
    // The file is corrupted after it was saved, so the reload attempt fails.
    if (!r.validFile) Write(file, "{ not json");
    const LightSetting saved = mouse.GetLightSetting();
    LightSetting changed = saved;
    // Red + 1 wraps to 0 at 255, which still differs from the saved value, so a reload can be
    // seen.
    changed.Red = static_cast<uint8_t>(saved.Red + 1);
    mouse.SetLightSetting(changed);  // shown, not saved
    EXPECT_EQ(mouse.OnAreaSelectionEnd(r.pictures), r.reloads) << r.what;
    EXPECT_EQ(mouse.GetLightSetting(), r.reloads ? saved : changed) << r.what;
    mouse.StopWorkers();
  }
}

}  // namespace
}  // namespace tr527
