/*
 * Tests PaletteFile, which reads and writes the user's palette JSON under "coloroptioninfo": the
 * preset colours, the preset index and the collected colour slots. When the user file is missing
 * or unparsable, it falls back to the default copy in the source tree. The hex helpers that
 * colours are stored with are tested as well. Each fixture test works in its own temporary
 * directory, which TearDown deletes.
 */
#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>
#include <fstream>

#include "lighting/palette_file.h"
#include "profiles/json_file.h"

namespace tr527 {
namespace {

namespace fs = std::filesystem;

class PaletteFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the buffer holds the created directory's name once
    // the call succeeds.
    char pattern[] = "/tmp/tr527-palette-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir_ = pattern;
    // The default palette copy kept under the source tree.
    shipped_ = std::string(TR527_SOURCE_DIR) + "/DefaultData/color_option_info.config";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string User() const { return (dir_ / "color_option_info.config").string(); }
  void WriteUser(const std::string& text) { std::ofstream(User()) << text; }

  fs::path dir_;
  std::string shipped_;
};

// A collected slot counts as filled only when its UserData is "1". A "0" slot keeps its colour
// value but is not filled.
TEST_F(PaletteFileTest, CollectedSlotWithoutUserDataOneIsEmpty) {
  Json::Value root;
  Json::Value& collected = root["coloroptioninfo"]["palletDialogcollectcoloroption"];
  for (int i = 0; i < 4; ++i) {
    collected[i]["color"] = "FF112233";
    collected[i]["UserData"] = i == 3 ? "0" : "1";
  }
  ASSERT_TRUE(WriteJsonDocument(User(), root));
  const PaletteData d = PaletteFile(User(), shipped_).Read();
  ASSERT_EQ(d.collected.size(), 4u);
  EXPECT_TRUE(d.collected[2].Filled());
  EXPECT_FALSE(d.collected[3].Filled());
  EXPECT_EQ(d.collected[3].colour, 0xFF112233u);  // kept, but the slot shows white
}

// A missing user file is read from the default copy: 20 presets, the first 0xFFFF0000. The user
// file is created by the read.
TEST_F(PaletteFileTest, MissingFileComesFromTheShippedCopy) {
  const PaletteData d = PaletteFile(User(), shipped_).Read();
  ASSERT_EQ(d.presets.size(), 20u);
  EXPECT_EQ(d.presets[0], 0xFFFF0000u);
  EXPECT_TRUE(fs::exists(User()));
}

// Unparsable text is moved to a .bak file unchanged, and the read falls back to the default's 20
// presets.
TEST_F(PaletteFileTest, UnparsableFileIsKeptAsideNotOverwritten) {
  WriteUser("{ not json");
  PaletteFile file(User(), shipped_);
  EXPECT_EQ(file.Read().presets.size(), 20u);
  std::ifstream kept(User() + ".bak");
  std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "{ not json");
}

// Each write replaces only its own part. Preset 1 keeps the default's 0xFFFF8000 because only one
// preset was written. The collected slot survives the later preset write.
TEST_F(PaletteFileTest, WritingOnePartKeepsTheOther) {
  PaletteFile file(User(), shipped_);
  ASSERT_TRUE(file.WriteCollected({{0xFF010203, "1"}}, 0));
  ASSERT_TRUE(file.WritePresets({0xFF00FF00}, 7));
  const PaletteData d = file.Read();
  EXPECT_EQ(d.presets[0], 0xFF00FF00u);
  EXPECT_EQ(d.presets[1], 0xFFFF8000u);
  EXPECT_EQ(d.presetIndex, 7);
  EXPECT_EQ(d.collected[0].colour, 0xFF010203u);
  EXPECT_TRUE(d.collected[0].Filled());
  EXPECT_EQ(ReadJsonDocument(User())["coloroptioninfo"]["palletDialogcoloroption"][0]["color"],
            "FF00FF00");
}

// Colours are written as eight uppercase hex digits. Reading accepts lowercase, and text that is
// not hex, or is empty, reads as 0.
TEST(PaletteHex, ReadsAndWritesEightUpperCaseDigits) {
  EXPECT_EQ(ColourHex(0xFFFF0000u), "FFFF0000");
  EXPECT_EQ(ColourHex(0x0000ab01u), "0000AB01");
  EXPECT_EQ(ParseColourHex("ff00ff00"), 0xFF00FF00u);
  EXPECT_EQ(ParseColourHex("zz"), 0u);
  EXPECT_EQ(ParseColourHex(""), 0u);
}

}  // namespace
}  // namespace tr527
