// The gun files: how a bullet is stored and read back, the checks an imported file must
// pass, what happens to a file that does not parse, and the image of the four patterns.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "base/atomic_file.h"
#include "macros/device_images.h"
#include "macros/gun_patterns.h"
#include "profiles/json_file.h"

namespace tr527::macros {
namespace {

namespace fs = std::filesystem;

// The factory gun files are read from the DefaultData folder of the source tree named by
// TR527_SOURCE_DIR.
const std::string kFactory = std::string(TR527_SOURCE_DIR) + "/DefaultData/";

class GunFolder : public ::testing::Test {
 protected:
  // mkdtemp edits t.data() in place, so t ends up holding the created folder name. The user files
  // go in a user/ subfolder, and factory paths built from other roots stay outside it.
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "tr527-guns-XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    root_ = t;
    user_ = t + "/user/";
    fs::create_directory(user_);
  }
  void TearDown() override {
    // The error_code overload of remove_all keeps a failed cleanup from throwing.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Write(const std::string& path, const std::string& text) const {
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string Read(const std::string& path) const {
    std::string text;
    ReadWholeFile(path, text);
    return text;
  }
  std::string root_;
  std::string user_;
};

// Builds one event with the four keys that gun files use for a step.
Json::Value Step(int type, int button, const char* action, int delay) {
  Json::Value s;
  s["Type"] = type;
  s["Button"] = button;
  s["Action"] = action;
  s["Delay"] = delay;
  return s;
}

TEST(GunBullet, WritesTheSixStepsOfTheBulletAndLeavesTheRest) {
  Json::Value file;
  file["Name"] = "kept";
  file["Events"][0] = Step(10, 4, "down", 99);
  // Bullet 2 fills events 12 to 17, that is 6 × 2 to 6 × 2 + 5. The first Bullet value (3) becomes
  // the Button of element 14 and the second (7) the Button of element 15. The third (true) makes
  // element 14 "down" and the fourth (false) makes element 15 "up". The fifth (40) is the Delay of
  // element 15, and the other four steps are fixed.
  WriteBullet(file, 2, Bullet{3, 7, true, false, 40});
  const Json::Value& e = file["Events"];
  ASSERT_EQ(e.size(), 18u);
  const Json::Value want[] = {Step(1, 1, "down", 10), Step(1, 1, "up", 0),   Step(4, 3, "down", 5),
                              Step(5, 7, "up", 40),   Step(4, 0, "down", 0), Step(5, 0, "up", 0)};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(e[12 + i], want[i]) << "element " << 12 + i;
  // "Delay" goes in as an integer, not as text.
  EXPECT_TRUE(e[15]["Delay"].isIntegral());
  EXPECT_EQ(e[0], Step(10, 4, "down", 99));
  // Elements 1 to 11 were missing, so they become null when the array grows to 18.
  EXPECT_TRUE(e[6].isNull());
  // Keys of the file other than Events are left as they were.
  EXPECT_EQ(file["Name"], "kept");
  EXPECT_EQ(ReadBullet(file, 2), (Bullet{3, 7, true, false, 40}));
}

// Only elements 6n + 2 and 6n + 3 are read. Button and Delay accept integers or decimal text, and
// anything else reads as 0. An Action of "down", in any letter case, reads true, and any other
// word reads false.
TEST(GunBullet, ReadsNumbersAndDirectionsAsTheFileHoldsThem) {
  struct Case {
    const char* name;
    Json::Value x, y;
    Bullet want;
  };
  Json::Value textX = Step(4, 0, "DOWN", 5);
  textX["Button"] = "12";
  Json::Value textY = Step(5, 0, "Down", 0);
  textY["Button"] = "-4";
  textY["Delay"] = "250";
  Json::Value junkY = Step(5, 0, "up", 0);
  junkY["Button"] = "7px";
  junkY["Delay"] = Json::Value(Json::arrayValue);
  const Case cases[] = {
      {"integers", Step(4, 9, "up", 5), Step(5, 300, "up", 70000), {9, 300, false, false, 70000}},
      {"decimal texts, action case ignored", textX, textY, {12, -4, true, true, 250}},
      {"not numbers read 0", Step(4, 1, "left", 5), junkY, {1, 0, false, false, 0}},
      {"missing steps read 0", Json::Value(), Json::Value(), {}},
  };
  for (const Case& c : cases) {
    Json::Value file;
    // For bullet 4 these are elements 26 and 27.
    file["Events"][6 * 4 + 2] = c.x;
    file["Events"][6 * 4 + 3] = c.y;
    EXPECT_EQ(ReadBullet(file, 4), c.want) << c.name;
  }
  // A document that is not an object reads as a default Bullet.
  EXPECT_EQ(ReadBullet(Json::Value("not an object"), 0), Bullet{});
}

TEST(GunBullet, EditTextsAsNumbers) {
  const std::pair<const char*, int64_t> cases[] = {
      {"40", 40}, {"", 0}, {"abc", 0}, {"12a", 0}, {"-3", -3}, {"99999999999999999999", 0}};
  // The whole text must be decimal: "12a" gives 0, and so does a value past the int64 range. A
  // leading minus sign is accepted.
  for (const auto& [text, want] : cases) EXPECT_EQ(NumberFromText(text), want) << text;
}

TEST_F(GunFolder, FourFactoryGunsMakeTheImageWithItsBlockOffsets) {
  GunFiles guns(user_, kFactory);
  guns.EnsureFiles();
  const auto blocks = guns.Blocks();
  // Each factory gun holds 180 steps.
  ASSERT_EQ(blocks.size(), 4u);
  for (const auto& b : blocks) ASSERT_EQ(b.size(), 180u);
  const std::vector<uint8_t> image = BuildMacroImage(blocks);
  // Worked size: a 16-byte header plus two offset bytes per block gives 24. Each block is a 4-byte
  // head plus 4 bytes per step, so 4 + 720 = 724. The total is 24 + 4 × 724 = 2920.
  ASSERT_EQ(image.size(), 2920u);
  EXPECT_EQ(ShootImageLength({180, 180, 180, 180}), 2920u);
  const int offsets[] = {24, 748, 1472, 2196};
  for (int g = 0; g < 4; ++g) {
    // Each block offset is read little-endian from bytes 16 + 2g and 17 + 2g. Each block starts
    // with its 16-bit step count, here 180.
    const int at = image[16 + 2 * g] | image[17 + 2 * g] << 8;
    EXPECT_EQ(at, offsets[g]) << "gun " << g;
    EXPECT_EQ(image[at] | image[at + 1] << 8, 180);
  }
  // The first step of gun 0: a left click down of 10 ms.
  EXPECT_EQ(image[28], 10);
  // The first step begins at 24 + 4 = 28, with its 16-bit delay first. By StepBytes, 0x81 is type
  // 1 with the high bit set for "down", and button 1 follows.
  EXPECT_EQ(image[30], 0x81);
  EXPECT_EQ(image[31], 1);
}

TEST_F(GunFolder, MissingAndUnparsableFilesBecomeTheFactoryCopyTheBrokenOneKept) {
  // A user file that does not parse is replaced by the factory copy and kept as .bak. Missing user
  // files are copied from the factory files as well.
  Write(user_ + "ShootData_1.Shoot", "{ broken");
  GunFiles guns(user_, kFactory);
  guns.EnsureFiles();
  for (int g = 0; g < 4; ++g)
    EXPECT_EQ(Read(guns.UserPath(g)), Read(guns.FactoryPath(g))) << "gun " << g;
  EXPECT_EQ(Read(user_ + "ShootData_1.Shoot.bak"), "{ broken");
}

TEST_F(GunFolder, SavingIntoAnUnreadableFileKeepsItAndStartsFromTheFactoryFile) {
  GunFiles guns(user_, kFactory);
  Write(guns.UserPath(2), "[1, 2");
  // The unreadable file is kept as .bak. The bullet is written into the factory contents, so all
  // 180 factory events stay and only bullet 5's steps change.
  ASSERT_TRUE(guns.SaveBullet(2, 5, Bullet{8, 2, false, true, 60}));
  EXPECT_EQ(Read(guns.UserPath(2) + ".bak"), "[1, 2");
  const Json::Value saved = ReadJsonDocument(guns.UserPath(2));
  const Json::Value factory = ReadJsonDocument(guns.FactoryPath(2));
  ASSERT_EQ(saved["Events"].size(), 180u);
  EXPECT_EQ(saved["Events"][0], factory["Events"][0]);
  EXPECT_EQ(guns.LoadBullet(2, 5), (Bullet{8, 2, false, true, 60}));
}

TEST_F(GunFolder, WithoutAFactoryCopyTheFileStaysEmptyUntilABulletIsSaved) {
  // With no factory copy, EnsureFiles creates empty user files, and loading from one gives a
  // default Bullet.
  GunFiles guns(user_, root_ + "/nowhere/");
  guns.EnsureFiles();
  EXPECT_TRUE(fs::exists(guns.UserPath(0)));
  EXPECT_EQ(Read(guns.UserPath(0)), "");
  EXPECT_EQ(guns.LoadBullet(0, 3), Bullet{});
  ASSERT_TRUE(guns.SaveBullet(0, 1, Bullet{1, 1, false, false, 20}));
  const Json::Value saved = ReadJsonDocument(guns.UserPath(0));
  // Saving bullet 1 starts from nothing, so Events grows to 6 × 1 + 6 = 12 and elements 0 to 5 are
  // null.
  ASSERT_EQ(saved["Events"].size(), 12u);
  EXPECT_TRUE(saved["Events"][5].isNull());
  EXPECT_FALSE(fs::exists(guns.UserPath(0) + ".bak"));  // nothing was there to keep
}

// Builds a gun file of the given number of identical steps as styled JSON text.
std::string GunText(size_t steps) {
  Json::Value file;
  Json::Value& e = file["Events"] = Json::Value(Json::arrayValue);
  for (size_t i = 0; i < steps; ++i) e.append(Step(1, 1, "down", 10));
  return StyledJsonText(file);
}

TEST_F(GunFolder, ImportTakesOnlyGunFilesThatFitTheMousesArea) {
  GunFiles guns(user_, kFactory);
  guns.EnsureFiles();
  // The other three guns hold 540 steps: 16 + 24 + 2160 = 2200 bytes before the import.
  struct Case {
    const char* name;
    std::string text;
    size_t area;
    bool taken;
  };
  // Worked limit: 24 header bytes, plus four 4-byte block heads (16), plus the other three guns'
  // 2160 step bytes, plus 4 × 474 gives exactly 4096. With 475 steps it would be 4100. With 16000
  // steps the total passes 65535, so the file is refused even though the area is 1 MiB.
  const Case cases[] = {
      {"factory file", Read(guns.FactoryPath(3)), 4096, true},
      {"exactly fills the area", GunText(474), 4096, true},
      {"one step too many", GunText(475), 4096, false},
      {"would wrap the 16-bit length", GunText(16000), 1u << 20, false},
      {"not JSON", "shoot!", 4096, false},
      {"a list, not an object", "[]", 4096, false},
      {"no Events", R"({"Name": "x"})", 4096, false},
      {"Events not a list", R"({"Events": {}})", 4096, false},
      {"step not an object", R"({"Events": [3]})", 4096, false},
      {"type as a word", R"({"Events": [{"Type":"one","Button":1,"Action":"up","Delay":0}]})", 4096,
       false},
      {"action missing", R"({"Events": [{"Type":1,"Button":1,"Delay":0}]})", 4096, false},
      {"texts holding numbers",
       R"({"Events": [null, {"Type":"4","Button":"300","Action":"up","Delay":"5"}]})", 4096, true},
  };
  const std::string before = Read(guns.UserPath(1));
  for (const Case& c : cases) {
    const std::string source = root_ + "/import.shoot";
    Write(source, c.text);
    std::string why;
    // An accepted file replaces user gun 1 byte for byte. A refused file sets why and leaves the
    // user file untouched.
    EXPECT_EQ(guns.Import(1, source, c.area, &why), c.taken) << c.name;
    if (c.taken) {
      EXPECT_EQ(Read(guns.UserPath(1)), c.text) << c.name;
      // Putting gun 1 back lets every case start from the same total for the other guns.
      Write(guns.UserPath(1), before);
    } else {
      EXPECT_FALSE(why.empty()) << c.name;
      EXPECT_EQ(Read(guns.UserPath(1)), before) << c.name;
    }
  }
  // A source that does not exist is refused. The why argument can be left out.
  EXPECT_FALSE(guns.Import(1, root_ + "/missing.shoot", 4096));
}

TEST_F(GunFolder, ExportAndResetCopyTheFilesAsTheyAre) {
  GunFiles guns(user_, kFactory);
  guns.EnsureFiles();
  ASSERT_TRUE(guns.SaveBullet(0, 0, Bullet{5, 6, true, true, 7}));
  const std::string out = root_ + "/out.shoot";
  // Export copies the user file unchanged, and Reset copies the factory file back over it.
  ASSERT_TRUE(guns.Export(0, out));
  EXPECT_EQ(Read(out), Read(guns.UserPath(0)));
  ASSERT_TRUE(guns.Reset(0));
  EXPECT_EQ(Read(guns.UserPath(0)), Read(guns.FactoryPath(0)));
}

}  // namespace
}  // namespace tr527::macros
