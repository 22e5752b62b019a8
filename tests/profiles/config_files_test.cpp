// Folders, the name lists of a device, and the factory data we ship.
#include <gtest/gtest.h>

#include <set>

#include "profile_fixture.h"
#include "profiles/device_libraries.h"
#include "profiles/hs6533_profiledata.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/mouse_profiledata.h"
#include "profiles/profile_paths.h"

namespace tr527::testing {
namespace {

using ConfigFiles = ProfileFixture;

// Computing paths creates "data/TR-527 Keyboard/<family>/" under the fixture root. The profile
// path is that folder plus the id and ".Json", the light config sits beside it, and factory
// profiles come from "program/DefaultData".
TEST_F(ConfigFiles, ComputingPathsCreatesTheUserFolders) {
  ASSERT_FALSE(fs::exists(Path("data")));
  CMouseProfiledata doc;
  ResolveProfilePaths(doc, "mouse", "{1234}");
  const std::string folder = Path("data/TR-527 Keyboard/mouse/");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(doc.GetProfilePath(), folder + "{1234}.Json");
  EXPECT_EQ(doc.GetConfigPath(), folder + "tavik_light.config");
  EXPECT_EQ(GetFactoryProfilePath("HD"), Path("program/DefaultData/HD.Json"));

  // An empty id is not rejected; it gives a file named just ".Json" in the same folder.
  ResolveProfilePaths(doc, "mouse", "");
  EXPECT_EQ(doc.GetProfilePath(), folder + ".Json");
}

class Libraries : public ProfileFixture {
 protected:
  // Default-light data for three models (model 1's entry is null), area names per model, user
  // lights only for model 2, and two macro names that do not depend on the model.
  void SetUp() override {
    ProfileFixture::SetUp();
    // "visible" is given as true, false and the number 1; the test below expects true and 1 to
    // read as 1 and false as 0.
    Write(DefaultData("default_light.json"), R"({
      "DefaultLightName":[[{"LightName":"k0","visible":true,"value":0}],null,
                          [{"LightName":"p0","visible":false,"value":7},{"LightName":"p1","visible":1,"value":9}]],
      "AreaLightName":[[{"LightName":"ka"}],[{"LightName":"ma"}],[{"LightName":"pa"}]]})");
    Write(Path("user/tavik_light.config"),
          R"({"LightInfo":[[],[],[{"LightName":"mine","Guid":"x"}]]})");
    Write(Path("user/macro.config"), R"({"MacroInfo":[{"MacroName":"m1"},{"MacroName":"m2"}]})");
  }
  // index chooses the model's entry in each per-model list; macroFile chooses which file in
  // "user/" holds the macro names.
  void Load(int index, const char* macroFile = kMacroConfigFile) {
    LoadLibraries(lists_, Path("user/"), DefaultData(""), index, macroFile);
  }
  DeviceLibraries lists_;
};

// Index 2 selects the third entry of DefaultLightName, AreaLightName and LightInfo alike.
TEST_F(Libraries, IndexSelectsTheModelInEveryFile) {
  Load(2);
  EXPECT_EQ(lists_.defaultLightNames, (std::vector<std::string>{"p0", "p1"}));
  EXPECT_EQ(lists_.defaultLightVisible, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(lists_.defaultLightValues, (std::vector<int32_t>{7, 9}));
  EXPECT_EQ(lists_.areaLightNames, (std::vector<std::string>{"pa"}));
  EXPECT_EQ(lists_.userLightNames, (std::vector<std::string>{"mine"}));
  EXPECT_EQ(lists_.macroNames, (std::vector<std::string>{"m1", "m2"}));
}

TEST_F(Libraries, MissingSourcesKeepTheirListsExceptMacroNames) {
  Load(2);
  // Model 1's null default-light entry leaves the previous default lists as they were, while its
  // area entry replaces them with "ma". Its empty LightInfo entry clears the user lights, and the
  // unwritten macro file clears the macro names.
  Load(1, kTavikMacroConfigFile);  // null default-light entry, no mousepad macro file
  EXPECT_EQ(lists_.defaultLightNames, (std::vector<std::string>{"p0", "p1"}));
  EXPECT_EQ(lists_.areaLightNames, (std::vector<std::string>{"ma"}));
  EXPECT_TRUE(lists_.userLightNames.empty());
  EXPECT_TRUE(lists_.macroNames.empty());

  // With the default-light and user-light files gone, loading model 0 must leave the earlier lists
  // untouched.
  fs::remove(DefaultData("default_light.json"));
  fs::remove(Path("user/tavik_light.config"));
  Load(0);
  EXPECT_EQ(lists_.defaultLightNames, (std::vector<std::string>{"p0", "p1"}));
  EXPECT_EQ(lists_.areaLightNames, (std::vector<std::string>{"ma"}));
  // Indexes outside the lists, below zero or far too large, also change nothing: the values 7 and
  // 9 from model 2 remain.
  Load(-1);
  Load(1000);
  EXPECT_EQ(lists_.defaultLightValues, (std::vector<int32_t>{7, 9}));
}

// The factory data: loadable, complete for each family, in the shapes the readers expect.
TEST(FactoryData, ProfilesCarryEverySectionOfTheirFamily) {
  // The shipped files are read in place from the source tree and never written.
  const std::string folder = std::string(TR527_SOURCE_DIR) + "/DefaultData/";
  // For each family: the file, the expected LightList and KeyList sizes, and every section
  // expected in the first Device element.
  const struct {
    const char* file;
    size_t leds;
    size_t keys;
    std::vector<const char*> sections;
  } families[] = {
      {"mouse.Json",
       15,
       11,
       {"LightInfo", "LightList", "KeyList", "DPIStages", "SystemStages", "ReportStages",
        "CorrectInfo"}},
      {"keyboard.Json",
       170,
       170,
       {"LightInfo", "LightList", "AudioLightInfo", "KeyList", "SystemStages", "CustomLightMode"}},
      {"MousePad.Json", 15, 0, {"LightInfo", "LightList"}},
      {"HD.Json",
       13,
       0,
       {"LightInfo", "LightList", "SystemSetStages", "EQHzValueInfo", "CustomEQNameInfo",
        "CustomEQHzValueInfo"}},
  };
  for (const auto& f : families) {
    SCOPED_TRACE(f.file);
    const std::string text = [&] {
      std::string t;
      EXPECT_TRUE(ReadWholeFile(folder + f.file, t));
      return t;
    }();
    Json::Value root;
    ASSERT_TRUE(ParseJsonText(text, root));
    // The shipped text must equal the styled writer's output for the same tree, so saving an
    // unchanged profile gives the same text.
    EXPECT_EQ(StyledJsonText(root), text);
    // "Device" is an array; a family's sections live in its first element.
    const Json::Value& device = root["Device"][0];
    for (const char* s : f.sections) EXPECT_TRUE(device.isMember(s)) << s;
    // With every listed section present, an equal member count shows there is nothing extra.
    EXPECT_EQ(device.size(), f.sections.size());
    CBasicProfiledata doc;
    doc.SetDefaultProfilePath(folder + f.file);
    // The user path cannot exist, so the peer tree comes from the factory file and must equal its
    // Device element exactly.
    doc.LoadPeerData("/nonexistent/folder/p.Json");  // the factory tree, nothing written
    EXPECT_EQ(doc.PeerTree(), device);
    EXPECT_EQ(device["LightList"].size(), f.leds);
    // get with an empty-array default makes families without a KeyList count zero keys.
    EXPECT_EQ(device.get("KeyList", Json::arrayValue).size(), f.keys);
  }
}

TEST(FactoryData, KeyListsHoldTheFactoryAssignments) {
  const std::string folder = std::string(TR527_SOURCE_DIR) + "/DefaultData/";
  CKeyboardProfiledata keyboard;
  keyboard.SetDefaultProfilePath(folder + "keyboard.Json");
  keyboard.LoadPeerData("/nonexistent/folder/p.Json");
  const std::vector<KeyRecord> keys = keyboard.GetPeerKeyList();
  // 170 keys, matching the LightList size of the keyboard family above.
  ASSERT_EQ(keys.size(), 170u);
  const struct {
    size_t key;
    KeyAssignment a;
  } rows[] = {{0, {0x20, 0, 0x29}},   {16, {0xA0, 0x1B, 0}},  {84, {0x20, 0x02, 0}},
              {110, {0xA0, 0x01, 0}}, {120, {0xD0, 0xA2, 1}}, {124, {0xD0, 0xA2, 5}},
              {125, {0x20, 0x80, 0}}, {169, {0x20, 0, 0}}};
  // Each row gives a key index and its factory assignment in the same three parts as
  // KeyTablesWhole's packed table; in the factory profile no key counts as changed.
  for (const auto& r : rows) {
    EXPECT_EQ(keys[r.key].defaultAssignment, r.a) << r.key;
    EXPECT_FALSE(keys[r.key].IsChanged()) << r.key;
  }

  CMouseProfiledata mouse;
  mouse.SetDefaultProfilePath(folder + "mouse.Json");
  mouse.LoadPeerData("/nonexistent/folder/p.Json");
  const std::vector<KeyRecord> buttons = mouse.GetPeerKeyList();
  ASSERT_EQ(buttons.size(), 11u);
  // Buttons 9 and 10 are the last two entries of the mouse table below, 0x169001 and 0x147802,
  // split into three parts.
  EXPECT_EQ(buttons[9].defaultAssignment, (KeyAssignment{0x16, 0x90, 0x01}));
  EXPECT_EQ(buttons[10].defaultAssignment, (KeyAssignment{0x14, 0x78, 0x02}));
}

// Every key of the factory profiles carries its factory function, current and default.
TEST(FactoryData, KeyTablesWhole) {
  const std::string folder = std::string(TR527_SOURCE_DIR) + "/DefaultData/";
  // Type << 16 | code << 8 | param, keyboard page keys 0-125; 126-169 are 0x200000.
  std::vector<uint32_t> keyboardTable = {
      0x200029, 0x20003A, 0x20003B, 0x20003C, 0x20003D, 0x20003E, 0x20003F, 0x200040, 0x200041,
      0x200042, 0x200043, 0x200044, 0x200045, 0x200046, 0x200047, 0x200048, 0xA01B00, 0xA02400,
      0x200000, 0x200000, 0x200000, 0x200035, 0x20001E, 0x20001F, 0x200020, 0x200021, 0x200022,
      0x200023, 0x200024, 0x200025, 0x200026, 0x200027, 0x20002D, 0x20002E, 0x20002A, 0x200049,
      0x20004A, 0x20004B, 0x200053, 0x200054, 0x200055, 0x200056, 0x20002B, 0x200014, 0x20001A,
      0x200008, 0x200015, 0x200017, 0x20001C, 0x200018, 0x20000C, 0x200012, 0x200013, 0x20002F,
      0x200030, 0x200031, 0x20004C, 0x20004D, 0x20004E, 0x20005F, 0x200060, 0x200061, 0x200032,
      0x200039, 0x200004, 0x200016, 0x200007, 0x200009, 0x20000A, 0x20000B, 0x20000D, 0x20000E,
      0x20000F, 0x200033, 0x200034, 0x200028, 0x20005C, 0x20005D, 0x20005E, 0x20008A, 0x20008B,
      0x200090, 0x200091, 0x200088, 0x200200, 0x20001D, 0x20001B, 0x200006, 0x200019, 0x200005,
      0x200011, 0x200010, 0x200036, 0x200037, 0x200038, 0x202000, 0x200052, 0x200059, 0x20005A,
      0x20005B, 0x200087, 0x200089, 0x200064, 0x200085, 0x200000, 0x200100, 0x200800, 0x200400,
      0x20002C, 0x204000, 0xA00100, 0x200065, 0x201000, 0x200050, 0x200051, 0x20004F, 0x200062,
      0x200063, 0x200058, 0x200057, 0xD0A201, 0xD0A202, 0xD0A203, 0xD0A204, 0xD0A205, 0x208000,
  };
  // The listed entries cover keys 0 to 125 (14 rows of 9); resize fills 126 to 169 with 0x200000,
  // giving 170.
  keyboardTable.resize(170, 0x200000);
  const std::vector<uint32_t> mouseTable = {0x100100, 0x100200, 0x100400, 0x101000,
                                            0x100800, 0x130100, 0x130200, 0x130300,
                                            0xA01B00, 0x169001, 0x147802};
  const struct {
    const char* file;
    const std::vector<uint32_t>& table;
  } families[] = {{"keyboard.Json", keyboardTable}, {"mouse.Json", mouseTable}};
  for (const auto& f : families) {
    SCOPED_TRACE(f.file);
    CBasicProfiledata doc;
    doc.SetDefaultProfilePath(folder + f.file);
    doc.LoadPeerData("/nonexistent/folder/p.Json");
    const std::vector<KeyRecord> keys = doc.GetPeerKeyList();
    ASSERT_EQ(keys.size(), f.table.size());
    for (size_t k = 0; k < keys.size(); ++k) {
      // The packed value is split as the comment above lays out; key 120's 0xD0A201 gives {0xD0,
      // 0xA2, 0x01}, the same row KeyListsHoldTheFactoryAssignments checks.
      const KeyAssignment expected = AssignmentFromInt(f.table[k]);
      EXPECT_EQ(keys[k].defaultAssignment, expected) << k;
      // Current and default must both match the table, so every factory key starts unchanged.
      EXPECT_EQ(keys[k].assignment, expected) << k;
    }
  }
}

// The equaliser presets of the headset's factory profile, types 1 to 12 (type 0 reads
// type 1's row); band values 1 to 10.
TEST(FactoryData, EqualiserPresetsWhole) {
  // Row type - 1 holds the ten bands of EQ type type, so type 1 is row 0 and type 12 is row 11.
  const std::vector<std::vector<int32_t>> presets = {
      {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},   {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
      {10, 4, 0, -3, -4, -3, -2, -1, 0, 0}, {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},       {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
      {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},  {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
      {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},  {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
      {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},  {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
  };
  CHs6533Profiledata doc;
  doc.SetDefaultProfilePath(std::string(TR527_SOURCE_DIR) + "/DefaultData/HD.Json");
  // The profile path cannot exist, so the device tree is the headset's factory tree; it is copied
  // here to check later that reading bands does not change it.
  doc.LoadDeviceData("/nonexistent/folder/p.Json");
  const Json::Value before = doc.DeviceTree();
  EXPECT_EQ(doc.GetEqBands(0), presets[0]);
  for (int type = 1; type <= 12; ++type) EXPECT_EQ(doc.GetEqBands(type), presets[type - 1]) << type;
  EXPECT_EQ(doc.DeviceTree(), before);  // every band was there: nothing filled in
  // Type 13 is past the last preset and gives no bands.
  EXPECT_TRUE(doc.GetEqBands(13).empty());
}

TEST(FactoryData, DefaultLightModesPerModel) {
  const std::string folder = std::string(TR527_SOURCE_DIR) + "/DefaultData/";
  DeviceLibraries lists;
  // keyboard 0 (entry 0 and modes 1-30), mouse 1, mousepad 2, headset 3
  const size_t counts[] = {31, 11, 9, 9};
  for (int model = 0; model < 4; ++model) {
    // The same lists are reused for each model; the user folder does not exist, so only the
    // factory default-light and area lists are loaded.
    LoadLibraries(lists, "/nonexistent/", folder, model, kMacroConfigFile);
    ASSERT_EQ(lists.defaultLightNames.size(), counts[model]) << model;
    std::set<std::string> names(lists.defaultLightNames.begin(), lists.defaultLightNames.end());
    // A set as large as the list shows no two modes of a model share a name.
    EXPECT_EQ(names.size(), counts[model]) << model;
    // Each mode's value equals its position, so 0 is entry 0 and the keyboard's last value is 30.
    for (size_t i = 0; i < lists.defaultLightValues.size(); ++i)
      EXPECT_EQ(lists.defaultLightValues[i], static_cast<int32_t>(i)) << model;
    EXPECT_FALSE(lists.areaLightNames.empty()) << model;
  }
}

TEST(FactoryData, MusicStylesAndPalette) {
  const std::string folder = std::string(TR527_SOURCE_DIR) + "/DefaultData/";
  const Json::Value styles =
      ReadJsonDocument(folder + "AudioFile.json")["Device"]["AudioLightInfo"];
  // Each of the four styles needs a non-empty name, and each colour level may be at most 9.
  for (int s = 0; s < 4; ++s) {
    EXPECT_FALSE(styles["nStyleName" + std::to_string(s + 1)].asString().empty());
    for (const char* c : {"R", "G", "B"})
      EXPECT_LE(styles[std::string("nStyle") + c + std::to_string(s)].asInt(), 9);
  }
  const Json::Value palette =
      ReadJsonDocument(folder + "color_option_info.config")["coloroptioninfo"];
  // Both the palette and the collected palette hold 20 colour entries; the first palette colour is
  // checked by its text.
  ASSERT_EQ(palette["palletDialogcoloroption"].size(), 20u);
  EXPECT_EQ(palette["palletDialogcoloroption"][0]["color"].asString(), "FFFF0000");
  EXPECT_EQ(palette["palletDialogcollectcoloroption"].size(), 20u);
}

TEST(FactoryData, GunFilesHoldThirtyBulletsInTheShootingPageForm) {
  const std::string folder = std::string(TR527_SOURCE_DIR) + "/DefaultData/";
  // Each bullet is six events whose types repeat in this order, so event e has type types[e % 6].
  const int types[6] = {1, 1, 4, 5, 4, 5};
  for (int gun = 0; gun < 4; ++gun) {
    const Json::Value events =
        ReadJsonDocument(folder + "ShootData_" + std::to_string(gun) + ".Shoot")["Events"];
    // 180 events are thirty bullets of six events each.
    ASSERT_EQ(events.size(), 180u) << gun;
    for (Json::ArrayIndex e = 0; e < events.size(); ++e) {
      EXPECT_EQ(events[e]["Type"].asInt(), types[e % 6]) << gun << " " << e;
      EXPECT_TRUE(events[e]["Delay"].isInt()) << gun << " " << e;
      const int button = events[e]["Button"].asInt();
      // The first two events of each bullet use button 1; the others may hold any value from 0 to
      // 255.
      EXPECT_TRUE(e % 6 < 2 ? button == 1 : button >= 0 && button <= 255) << gun << " " << e;
    }
  }
}

}  // namespace
}  // namespace tr527::testing
