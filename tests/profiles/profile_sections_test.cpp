// The sections of the family documents: key lists, stages, colour groups, equalisers,
// custom light effects.
#include <gtest/gtest.h>

#include <cstring>

#include "profile_fixture.h"
#include "profiles/hs6533_profiledata.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/mouse_profiledata.h"

namespace tr527::testing {
namespace {

using ProfileSections = ProfileFixture;

// The cases show AssignmentFromInt keeping only the low 24 bits as three bytes, highest first:
// 0x7F010203 loses its 0x7F and gives {1, 2, 3}, and -1 gives three 255s. AssignmentToInt packs
// the bytes back, so -1 comes back as 0xFFFFFF rather than -1.
TEST(KeyAssignmentValue, SplitsIntoThreeBytesAndRebuilds) {
  const struct {
    int64_t stored;
    KeyAssignment expected;
    int32_t rebuilt;
  } cases[] = {
      {0x010203, {1, 2, 3}, 0x010203},
      {0x7F010203, {1, 2, 3}, 0x010203},  // bits above 23 are not
                                          // part of it
      {-1, {255, 255, 255}, 0xFFFFFF},
      {0xD0A205, {0xD0, 0xA2, 0x05}, 0xD0A205},
      {0, {0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AssignmentFromInt(c.stored), c.expected) << c.stored;
    EXPECT_EQ(AssignmentToInt(c.expected), c.rebuilt) << c.stored;
  }
}

// 66051 is 0x010203 and gives {1, 2, 3}; 2097152 is 0x200000 and gives {0x20, 0, 0}. The null
// element still takes up position 1, with both indices set to 1 and zeroed assignments. The third
// element has no "Assignment", so only its default is filled: 10485787 is 0xA0001B.
TEST_F(ProfileSections, KeyListReadsPositionsAndBothAssignments) {
  Write(Path("p.Json"),
        Profile(R"({"KeyList":[{"Assignment":66051,"DefaultAssignment":2097152},null,
                                {"DefaultAssignment":10485787}]})"));
  CBasicProfiledata doc;
  doc.LoadDeviceData(Path("p.Json"));
  const std::vector<KeyRecord> keys = doc.GetKeyList();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].assignment, (KeyAssignment{1, 2, 3}));
  EXPECT_EQ(keys[0].defaultAssignment, (KeyAssignment{0x20, 0, 0}));
  // The first record counts as changed because its assignment differs from its default.
  EXPECT_TRUE(keys[0].IsChanged());
  EXPECT_EQ(keys[1], (KeyRecord{.keyIndex = 1, .defaultKeyIndex = 1}));
  EXPECT_EQ(keys[2].keyIndex, 2);
  EXPECT_EQ(keys[2].defaultAssignment, (KeyAssignment{0xA0, 0x00, 0x1B}));
}

// The file has five keys, with assignments 100 to 104 and defaults 200 to 204. Three records are
// set, and only their "Assignment" values change: {0, 0, 1} packs to 1. The third record's default
// of {9, 9, 9} is not written, and keys 3 and 4 keep 103 and 104.
TEST_F(ProfileSections, SetKeyListWritesOnlyTheAssignmentsItHas) {
  std::string list;
  for (int i = 0; i < 5; ++i)
    list += (i ? "," : "") + std::string(R"({"Assignment":)") + std::to_string(100 + i) +
            R"(,"DefaultAssignment":)" + std::to_string(200 + i) + "}";
  Write(Path("p.Json"), Profile(R"({"KeyList":[)" + list + "]}"));
  CBasicProfiledata doc;
  doc.SetProfilePath(Path("p.Json"));
  doc.LoadDeviceData(Path("p.Json"));
  doc.SetKeyList({KeyRecord{.assignment = {0, 0, 1}}, KeyRecord{.assignment = {0, 0, 2}},
                  KeyRecord{.assignment = {0, 0, 3}, .defaultAssignment = {9, 9, 9}}});
  ASSERT_TRUE(doc.Save());

  const Json::Value keys = ReadJsonDocument(Path("p.Json"))["Device"][0]["KeyList"];
  ASSERT_EQ(keys.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(keys[i]["Assignment"].asInt(), i < 3 ? i + 1 : 100 + i) << i;
    EXPECT_EQ(keys[i]["DefaultAssignment"].asInt(), 200 + i) << i;
  }

  // Setting a longer list adds the extra elements with only an "Assignment" member, here {0x20, 0,
  // 4} packed to 0x200004.
  std::vector<KeyRecord> seven(7, KeyRecord{.assignment = {0x20, 0, 4}});
  doc.SetKeyList(seven);
  const Json::Value grown = doc.DeviceTree()["KeyList"];
  ASSERT_EQ(grown.size(), 7u);
  EXPECT_EQ(grown[6]["Assignment"].asInt(), 0x200004);
  EXPECT_FALSE(grown[6].isMember("DefaultAssignment"));
}

// The shipped mouse profile supplies five stages. two.Json then overwrites only stages 0 and 1,
// and the cached stages 2 to 4 survive the second load.
TEST_F(ProfileSections, StageMergeKeepsCachedStagesBeyondTheFile) {
  Write(Path("five.Json"), Read(Shipped("mouse.Json")));
  Write(Path("two.Json"), Profile(R"({"DPIStages":{"StageActive":1,"StageDPIs":[
          {"StageActive":1,"StageXY":1,"StageDPIX":70000,"StageDPIY":9,"StageColorR":1,
           "StageColorG":2,"StageColorB":3},{"StageDPIX":2}]}})"));
  Write(Path("none.Json"), Profile(R"({"LightInfo":{}})"));
  CMouseProfiledata doc;
  doc.LoadDeviceData(Path("five.Json"));
  const std::vector<DpiStage> five = doc.GetDpiStages();
  ASSERT_EQ(five.size(), 5u);

  doc.LoadDeviceData(Path("two.Json"));
  const std::vector<DpiStage> merged = doc.GetDpiStages();
  ASSERT_EQ(merged.size(), 5u);
  // StageDPIX 70000 does not fit in 16 bits, so the expected value is the truncated cast. The
  // active stage comes from the outer "StageActive".
  EXPECT_EQ(merged[0], (DpiStage{1, 1, static_cast<uint16_t>(70000), 9, 1, 2, 3}));
  // The second stage names only StageDPIX, so every other field reads as zero.
  EXPECT_EQ(merged[1], (DpiStage{.x = 2}));
  EXPECT_EQ(merged[4], five[4]);
  EXPECT_EQ(doc.GetActiveStage(), 1);

  // The active index set here survives a load of a file with no "DPIStages", as the next two
  // checks show.
  doc.SetActiveStage(3);
  doc.LoadDeviceData(Path("none.Json"));
  EXPECT_EQ(doc.GetDpiStages(), merged);  // no "DPIStages": cache and index stay
  EXPECT_EQ(doc.GetActiveStage(), 3);
}

// Most fields land under "SystemStages", but ReportRate is stored as "StageActive" in
// "ReportStages". Reading back gives an equal struct.
TEST_F(ProfileSections, MouseSettingsAndCorrectList) {
  CMouseProfiledata doc;
  const MouseSystemSettings s{.DoubleClickTime = 1,
                              .MouseSpeed = 2,
                              .PointerPrecision = 3,
                              .ScorllPage = 4,
                              .WheelScorlllinse = 5,
                              .ReportRate = 6};
  doc.SetMouseSystemSettings(s);
  EXPECT_EQ(doc.DeviceTree()["SystemStages"]["WheelScorlllinse"].asInt(), 5);
  EXPECT_EQ(doc.DeviceTree()["ReportStages"]["StageActive"].asInt(), 6);
  EXPECT_EQ(doc.GetMouseSystemSettings(), s);

  Write(Path("p.Json"), Read(Shipped("mouse.Json")));
  doc.LoadDeviceData(Path("p.Json"));
  // The shipped mouse profile has a correct list, and its first entry carries a name.
  const std::vector<CorrectEntry> correct = doc.GetCorrectList();
  ASSERT_FALSE(correct.empty());
  EXPECT_FALSE(correct[0].CorrectName.empty());
}

// CustomLightColour holds green, red, blue and alpha in that byte order. So Red 1, Green 2, Blue
// 3, Alpha 4 copy out as 2, 1, 3, 4.
TEST_F(ProfileSections, CustomColoursUseTheKeyboardByteOrderAndFillGaps) {
  Write(Path("p.Json"), Profile(R"({"CustomLightMode":{"CustomLightModeGroupIndex":1,
      "LightColorInfo":[[{"Red":1,"Green":2,"Blue":3,"Alpha":4}]]}})"));
  CKeyboardProfiledata doc;
  doc.LoadDeviceData(Path("p.Json"));
  EXPECT_EQ(doc.GetCustomGroupIndex(), 1);

  // Group 0 holds one colour, but three are asked for. The two missing entries come back zeroed
  // and are also added to the tree.
  const std::vector<CustomLightColour> colours = doc.GetCustomLightColors(0, 3);
  ASSERT_EQ(colours.size(), 3u);
  uint8_t bytes[4];
  std::memcpy(bytes, &colours[0], 4);
  EXPECT_EQ((std::vector<uint8_t>(bytes, bytes + 4)), (std::vector<uint8_t>{2, 1, 3, 4}));
  EXPECT_EQ(colours[2], CustomLightColour{});
  // The filled entry has all four keys, set to zero; Red, Green and Alpha are summed to show this,
  // and Blue is checked for presence.
  const Json::Value filled = doc.DeviceTree()["CustomLightMode"]["LightColorInfo"][0][2];
  EXPECT_EQ(filled["Red"].asInt() + filled["Green"].asInt() + filled["Alpha"].asInt(), 0);
  EXPECT_TRUE(filled.isMember("Blue"));

  // A missing group is created, earlier groups stay.
  doc.SetCustomLightColors({CustomLightColour{.green = 9, .red = 8, .blue = 7, .alpha = 6}}, 2);
  const Json::Value group2 = doc.DeviceTree()["CustomLightMode"]["LightColorInfo"][2][0];
  EXPECT_EQ(group2["Red"].asInt(), 8);
  EXPECT_EQ(group2["Green"].asInt(), 9);
  EXPECT_EQ(doc.GetCustomLightColors(0, 1)[0].red, 1);
}

// 4000000000 is above the int range and reads back as group index 0. For each out-of-range group,
// the getter still returns the requested 170 colours. The setter and SetCustomGroupIndex are
// ignored, so the tree stays equal to its snapshot.
TEST_F(ProfileSections, GroupIndicesOutOfRangeNeitherIndexNorGrow) {
  Write(Path("p.Json"), Profile(R"({"CustomLightMode":{"CustomLightModeGroupIndex":4000000000,
      "LightColorInfo":[]}})"));
  CKeyboardProfiledata doc;
  doc.LoadDeviceData(Path("p.Json"));
  const Json::Value before = doc.DeviceTree();
  EXPECT_EQ(doc.GetCustomGroupIndex(), 0);
  for (int group : {-1, CKeyboardProfiledata::kMaxCustomGroups, 4000000}) {
    EXPECT_EQ(doc.GetCustomLightColors(group, 170).size(), 170u) << group;
    doc.SetCustomLightColors({CustomLightColour{.red = 1}}, group);
    doc.SetCustomGroupIndex(group);
  }
  EXPECT_EQ(doc.DeviceTree(), before);
  // Group 0 is in range here, yet a request for 100000 colours still returns 170.
  EXPECT_EQ(doc.GetCustomLightColors(0, 100000).size(), 170u);  // count is capped too
}

// Builds twelve rows, with row r holding values r*100+b for bands 0 to 9. The null inserted at the
// front puts row r at JSON index r, so index 0 holds no row.
TEST_F(ProfileSections, EqualiserRowsFollowTheType) {
  std::string rows = "[]";
  for (int r = 1; r <= 12; ++r) {
    std::string row;
    for (int b = 0; b < 10; ++b)
      row += (b ? "," : "") + ("{\"value\":" + std::to_string(r * 100 + b) + "}");
    rows.insert(rows.size() - 1, (r > 1 ? "," : "") + std::string("[") + row + "]");
  }
  rows.insert(1, "null,");
  Write(Path("p.Json"), Profile(R"({"EQHzValueInfo":)" + rows + "}"));
  CHs6533Profiledata doc;
  doc.LoadDeviceData(Path("p.Json"));
  const Json::Value before = doc.DeviceTree();

  // Type 0 and the out-of-range types 14 and -5 all read row 1. Row 1's first band is 100; row
  // 12's last band is 1209.
  EXPECT_EQ(doc.GetEqBands(0), doc.GetEqBands(1));
  EXPECT_EQ(doc.GetEqBands(1)[0], 100);
  EXPECT_EQ(doc.GetEqBands(12)[9], 1209);
  EXPECT_EQ(doc.GetEqBands(14), doc.GetEqBands(1));
  EXPECT_EQ(doc.GetEqBands(-5), doc.GetEqBands(1));
  // Type 13 is the user equaliser: the getter returns nothing and the setter leaves the tree
  // unchanged.
  EXPECT_TRUE(doc.GetEqBands(13).empty());
  doc.SetEqBands(13, std::vector<int32_t>(10, 7));
  EXPECT_EQ(doc.DeviceTree(), before);  // nothing read or written for the user equaliser

  // Writing type 0 changes the row that type 1 reads.
  doc.SetEqBands(0, {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6});
  EXPECT_EQ(doc.GetEqBands(1)[0], -3);
}

// On a fresh document, asking for type 4 creates rows 0 to 4, five in all. Row 4 gets ten
// {"value": 0} objects. The custom equaliser list grows the same way under "CustomEQHzValueInfo".
TEST_F(ProfileSections, MissingEqualiserRowsAreFilledWithZeros) {
  CHs6533Profiledata doc;
  EXPECT_EQ(doc.GetEqBands(4), std::vector<int32_t>(10, 0));
  const Json::Value rows = doc.DeviceTree()["EQHzValueInfo"];
  ASSERT_EQ(rows.size(), 5u);
  ASSERT_EQ(rows[4].size(), 10u);
  EXPECT_EQ(rows[4][9]["value"], Json::Value(0));
  EXPECT_EQ(doc.GetCustomEqBands(2), std::vector<int32_t>(10, 0));
  EXPECT_EQ(doc.DeviceTree()["CustomEQHzValueInfo"][2].size(), 10u);
}

// The file's CustomEqSeletIndex of 5000 is kept as read. Reading that index returns ten zeros, and
// writing index -1 or kMaxCustomEqs changes nothing; the snapshot is taken before all three calls.
TEST_F(ProfileSections, CustomEqualiserIndexOutOfRangeWritesNothing) {
  Write(Path("p.Json"), Profile(R"({"SystemSetStages":{"EqType":13,"CustomEqSeletIndex":5000}})"));
  CHs6533Profiledata doc;
  doc.LoadDeviceData(Path("p.Json"));
  const HeadsetSystemSettings s = doc.GetHeadsetSystemSettings();
  const Json::Value before = doc.DeviceTree();
  EXPECT_EQ(doc.GetCustomEqBands(s.CustomEqSeletIndex), std::vector<int32_t>(10, 0));
  doc.SetCustomEqBands(-1, std::vector<int32_t>(10, 1));
  doc.SetCustomEqBands(CHs6533Profiledata::kMaxCustomEqs, std::vector<int32_t>(10, 1));
  EXPECT_EQ(doc.DeviceTree(), before);
}

TEST_F(ProfileSections, HeadsetSettingsAndNamesRoundTrip) {
  CHs6533Profiledata doc;
  doc.SetProfilePath(Path("p.Json"));
  // The last field, 50, is the one saved under "MicMoniterValue", as the final check shows.
  const HeadsetSystemSettings s{1, 2, 13, 1, 1, 80, 0, 50};
  doc.SetHeadsetSystemSettings(s);
  doc.SetCustomEqNames({"Bass", "Vocal"});
  doc.SetCustomEqBands(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  ASSERT_TRUE(doc.Save());

  CHs6533Profiledata loaded;
  loaded.LoadDeviceData(Path("p.Json"));
  EXPECT_EQ(loaded.GetHeadsetSystemSettings(), s);
  EXPECT_EQ(loaded.GetCustomEqNames(), (std::vector<std::string>{"Bass", "Vocal"}));
  EXPECT_EQ(loaded.GetCustomEqBands(1)[9], 10);
  EXPECT_EQ(loaded.DeviceTree()["SystemSetStages"]["MicMoniterValue"].asInt(), 50);
}

// The two flag fields hold 5 and 2 in the file and read as 1. AudioMode and FgColorG keep their
// stored numbers.
TEST_F(ProfileSections, AudioLightFlagsReadAsTruthValues) {
  Write(Path("p.Json"), Profile(R"({"AudioLightInfo":{"AudioMode":3,"FgColorG":128,
      "7ColorFlags":5,"ColorTypeFlags":2}})"));
  CKeyboardProfiledata doc;
  doc.LoadDeviceData(Path("p.Json"));
  const AudioLightSetting a = doc.GetAudioLightInfo();
  EXPECT_EQ(a.AudioMode, 3);
  EXPECT_EQ(a.FgColorG, 128);
  EXPECT_EQ(a.SevenColorFlags, 1);
  EXPECT_EQ(a.ColorTypeFlags, 1);
}

// The object element is marked present, and its stored LEDDirection of 7 reads as 1. The null
// element and the bare number 3 both give a default entry with present left at 0.
TEST_F(ProfileSections, LightListMarksNullElementsAbsent) {
  Write(Path("p.Json"),
        Profile(R"({"LightList":[{"LEDREGMode":2,"LEDDirection":7,"red":9},null,3]})"));
  CBasicProfiledata doc;
  doc.LoadDeviceData(Path("p.Json"));
  const std::vector<LightAreaEntry> list = doc.GetLightList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], (LightAreaEntry{.mode = 2, .direction = 1, .red = 9, .present = 1}));
  EXPECT_EQ(list[1], LightAreaEntry{});
  EXPECT_EQ(list[2], LightAreaEntry{});
}

// SetUp writes a device folder with a config whose first LightInfo list names two effects, plus a
// .light file for "effects/fire" only. It then loads the config from the path it was given.
class CustomEffects : public ProfileFixture {
 protected:
  // A device folder with its configuration naming two effects for slot 0.
  void SetUp() override {
    ProfileFixture::SetUp();
    Write(Path("dev/tavik_light.config"), R"({"LightInfo":[[
        {"LightName":"a","Guid":"effects/fire"},
        {"LightName":"b","Guid":"effects/none"}]]})");
    Write(Path("dev/effects/fire.light"), R"({"LEDEffectList":[
        {"LEDREGMode":1,"LEDBrightness":4,"LEDSpeed":2,"LEDDirection":1,"LEDMultiColor":0,
         "red":255,"green":16,"blue":8,"Time":1500,"Cyle":-2},{"red":1}]})");
    doc_.SetConfigPath(Path("dev/tavik_light.config"));
    doc_.LoadConfig(doc_.GetConfigPath());
  }
  // Picks the effect by SelectItem within the current device's LightInfo list, then reads that
  // effect's steps.
  std::vector<LedEffectStep> StepsFor(int selectItem) {
    doc_.SetLightInfo(LightSetting{.SelectItem = static_cast<uint8_t>(selectItem)});
    return doc_.GetCustomLightEffects();
  }
  CBasicProfiledata doc_;
};

TEST_F(CustomEffects, EffectFileResolvesAgainstTheDeviceFolder) {
  // Slot 0's Guid "effects/fire" is read from dev/effects/fire.light, beside the config. The
  // negative "Cyle" value is kept as it is.
  const std::vector<LedEffectStep> steps = StepsFor(0);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0], (LedEffectStep{1, 4, 2, 1, 0, 255, 16, 8, 1500, -2}));
  // The second step names only red, so its other fields are zero.
  EXPECT_EQ(steps[1], (LedEffectStep{.red = 1}));
}

TEST_F(CustomEffects, MissingFileOrIndexGivesNoSteps) {
  EXPECT_TRUE(StepsFor(1).empty());                         // names no existing file
  EXPECT_TRUE(StepsFor(2).empty());                         // beyond the list
  EXPECT_TRUE(StepsFor(255).empty());                       // far beyond
  // The failed lookups did not add entries to the config's list.
  EXPECT_EQ(doc_.ConfigTree()["LightInfo"][0].size(), 2u);  // nothing grew
  // With device index 3 there is no LightInfo list, so even slot 0 gives no steps. A document with
  // no config loaded gives none either.
  doc_.SetDeviceIndex(3);
  EXPECT_TRUE(StepsFor(0).empty());
  CBasicProfiledata unloaded;
  EXPECT_TRUE(unloaded.GetCustomLightEffects().empty());
}

}  // namespace
}  // namespace tr527::testing
