// One hand-written profile per family with a distinct non-zero value in every member (truth
// values once set and once clear, so that swapped members show): loading it must give back
// exactly those values in every record field.
#include <gtest/gtest.h>

#include "profile_fixture.h"
#include "profiles/hs6533_profiledata.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/mouse_profiledata.h"

namespace tr527::testing {
namespace {

// Each family test loads one hand-written fixture and compares every reader against fully
// spelled-out expected records.
class FamilyFixture : public ProfileFixture {
 protected:
  // A copy of the fixture is loaded, so nothing can touch the source tree.
  void Load(CBasicProfiledata& doc, const std::string& fixture) {
    Write(Path(fixture), Read(TestData(fixture)));
    // The copied path becomes the profile path and is then loaded; a null device tree means the
    // copy did not load.
    doc.SetProfilePath(Path(fixture));
    doc.LoadDeviceData(doc.GetProfilePath());
    ASSERT_FALSE(doc.DeviceTree().isNull()) << fixture;
  }
};

// Builds a record whose default key index equals its own index. The fields not listed stay
// value-initialised, so comparing against loaded keys also checks that those fields stay at their
// defaults.
KeyRecord Key(uint16_t index, KeyAssignment assignment, KeyAssignment factory) {
  return KeyRecord{.keyIndex = index,
                   .assignment = assignment,
                   .defaultKeyIndex = index,
                   .defaultAssignment = factory};
}

TEST_F(FamilyFixture, Mouse) {
  CMouseProfiledata doc;
  Load(doc, "family_mouse.Json");
  // Compared field by field in declaration order, so two swapped members would fail even though
  // every value is distinct.
  EXPECT_EQ(doc.GetLightInfo(), (LightSetting{1, 2, 3, 4, 1, 6, 7, 8, 9, 10, 11}));
  // The middle entry must equal a value-initialised LightAreaEntry.
  EXPECT_EQ(doc.GetLightList(), (std::vector<LightAreaEntry>{
                                    {21, 22, 23, 1, 0, 26, 27, 28, 1},
                                    {},
                                    {31, 32, 33, 0, 1, 36, 37, 38, 1},
                                }));
  EXPECT_EQ(doc.GetKeyList(), (std::vector<KeyRecord>{
                                  Key(0, {0x13, 0x02, 0x01}, {0x10, 0x04, 0x05}),
                                  Key(1, {0x16, 0x90, 0x01}, {0x14, 0x78, 0x02}),
                              }));
  // Stage 1 holds 65000 and 300, and the active stage reads as 1.
  EXPECT_EQ(doc.GetDpiStages(), (std::vector<DpiStage>{
                                    {41, 42, 1600, 3200, 43, 44, 45},
                                    {51, 52, 65000, 300, 53, 54, 55},
                                }));
  EXPECT_EQ(doc.GetActiveStage(), 1);
  EXPECT_EQ(doc.GetMouseSystemSettings(), (MouseSystemSettings{500, 61, 62, 63, 64, 1000}));
  EXPECT_EQ(doc.GetCorrectList(), (std::vector<CorrectEntry>{
                                      {71, 72, 73, "cloth"},
                                      {74, 75, 76, "glass"},
                                  }));
}

TEST_F(FamilyFixture, Keyboard) {
  CKeyboardProfiledata doc;
  Load(doc, "family_keyboard.Json");
  EXPECT_EQ(doc.GetLightInfo(),
            (LightSetting{101, 102, 103, 104, 1, 106, 107, 108, 109, 110, 111}));
  EXPECT_EQ(doc.GetLightList(),
            (std::vector<LightAreaEntry>{{121, 122, 123, 1, 1, 126, 127, 128, 1}}));
  // Keys 0 to 2 each differ from their factory assignment in type, code or parameter.
  EXPECT_EQ(doc.GetKeyList(), (std::vector<KeyRecord>{
                                  Key(0, {0x20, 0x01, 0x29}, {0x20, 0x02, 0x3A}),
                                  Key(1, {0xA0, 0x1B, 0x03}, {0xA0, 0x24, 0x05}),
                                  Key(2, {0xD0, 0xA2, 0x01}, {0x20, 0x80, 0x04}),
                              }));
  // The last two members are truth values, one set and one clear, so a swap between them shows.
  EXPECT_EQ(doc.GetAudioLightInfo(), (AudioLightSetting{131, 132, 133, 134, 135, 136, 137, 1, 0}));
  EXPECT_EQ(doc.GetKeyboardSystemSettings(),
            (KeyboardSystemSettings{141, 300, 142, 1000, 143, 144}));
  EXPECT_EQ(doc.GetCustomGroupIndex(), 1);
  // Colours in the keyboard's byte order: green, red, blue, alpha.
  EXPECT_EQ(doc.GetCustomLightColors(0, 1), (std::vector<CustomLightColour>{{152, 151, 153, 154}}));
  // Group 1 read with count 2 gives two colours, each with its first two values in the same
  // swapped order.
  EXPECT_EQ(doc.GetCustomLightColors(1, 2), (std::vector<CustomLightColour>{
                                                {162, 161, 163, 164},
                                                {166, 165, 167, 168},
                                            }));
}

TEST_F(FamilyFixture, Mousepad) {
  CBasicProfiledata doc;
  Load(doc, "family_mousepad.Json");
  EXPECT_EQ(doc.GetLightInfo(),
            (LightSetting{201, 202, 203, 204, 1, 206, 207, 208, 209, 210, 211}));
  // Here the first light entry must read as value-initialised and the second carries the values.
  EXPECT_EQ(doc.GetLightList(), (std::vector<LightAreaEntry>{
                                    {},
                                    {221, 222, 223, 1, 1, 226, 227, 228, 1},
                                }));
}

TEST_F(FamilyFixture, Headset) {
  CHs6533Profiledata doc;
  Load(doc, "family_headset.Json");
  EXPECT_EQ(doc.GetLightInfo(),
            (LightSetting{231, 232, 233, 234, 1, 236, 237, 238, 239, 240, 241}));
  EXPECT_EQ(doc.GetLightList(),
            (std::vector<LightAreaEntry>{{242, 243, 244, 0, 1, 247, 248, 249, 1}}));
  // 70000 is a member value above 65535.
  EXPECT_EQ(doc.GetHeadsetSystemSettings(),
            (HeadsetSystemSettings{301, 302, 4, 1, 303, 304, 305, 70000}));
  const struct {
    int eqType;
    std::vector<int32_t> bands;
  } rows[] = {
      {1, {-11, 12, -13, 14, -15, 16, -17, 18, -19, 20}},
      {2, {21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
      {3, {31, 32, 33, 34, 35, 36, 37, 38, 39, 40}},
      {4, {41, 42, 43, 44, 45, 46, 47, 48, 49, 50}},
  };
  // Type 1 alternates signs, so negative band values must survive loading; types 2 to 4 each have
  // their own values.
  for (const auto& r : rows) EXPECT_EQ(doc.GetEqBands(r.eqType), r.bands) << r.eqType;
  EXPECT_EQ(doc.GetCustomEqNames(), (std::vector<std::string>{"bass", "voice"}));
  // Custom bands are read by index in the order of the names above: 0 is "bass" and 1 is "voice".
  EXPECT_EQ(doc.GetCustomEqBands(0),
            (std::vector<int32_t>{51, 52, 53, 54, 55, 56, 57, 58, 59, 60}));
  EXPECT_EQ(doc.GetCustomEqBands(1),
            (std::vector<int32_t>{-61, -62, -63, -64, -65, -66, -67, -68, -69, -70}));
}

}  // namespace
}  // namespace tr527::testing
