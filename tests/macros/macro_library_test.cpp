// The macro library on disk: names, limits, the list file, import checks, identifiers, and
// renumbering keys when a macro leaves the library.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "base/atomic_file.h"
#include "macros/macro_library.h"
#include "macros/macro_steps.h"
#include "profiles/json_file.h"

namespace tr527::macros {
namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string t = (fs::temp_directory_path() / "tr527-macros-XXXXXX").string();
    // The library sits one level down, so that escaping it still lands in the fixture.
    if (mkdtemp(t.data())) {
      root_ = t;
      path_ = t + "/lib/";
      fs::create_directory(path_);
    }
  }
  ~TempFolder() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  const std::string& path() const { return path_; }
  void Write(const std::string& name, const std::string& text) const {
    // The stream is a temporary, so the text is flushed and the file closed before Write returns
    // and the library reads it.
    std::ofstream(path_ + name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::string text;
    ReadWholeFile(path_ + name, text);
    return text;
  }

 private:
  std::string root_;
  std::string path_;
};

// A minimal macro that passes the import checks: one key step of type 10, button 4, pressed, with
// its delay written as the text "30", plus name, guid and version 64.
constexpr const char* kValidMacro =
    R"({"MacroName":"x","Guid":"g","Events":[{"Type":10,"Button":4,"Action":"down","Delay":"30"}],"Version":64})";

// NextMacroName takes the lowest free macro_N and compares without case, so "MACRO_2" blocks
// macro_2 and {"macro_2"} fills the gap with macro_1. ImportName appends _1 to the requested name
// and then _2 to that candidate, giving "m_1_2" when "m" and "m_1" exist. "M" against "m" counts
// as a clash and becomes "M_1".
TEST(MacroNames, NewAndImported) {
  EXPECT_EQ(NextMacroName({}), "macro_1");
  EXPECT_EQ(NextMacroName({"macro_1", "MACRO_2"}), "macro_3");
  EXPECT_EQ(NextMacroName({"macro_2"}), "macro_1");
  EXPECT_EQ(ImportName("m", {}), "m");
  EXPECT_EQ(ImportName("m", {"m", "m_1"}), "m_1_2");
  EXPECT_EQ(ImportName("M", {"m"}), "M_1");
}

// Only the empty string, "." and "..", and anything containing a forward or back slash is refused.
// Spaces are accepted.
TEST(MacroNames, PlainGuids) {
  const std::pair<const char*, bool> cases[] = {{"2021_03_04_05_06_07_089", true},
                                                {"", false},
                                                {".", false},
                                                {"..", false},
                                                {"../x", false},
                                                {"a/b", false},
                                                {"a\\b", false},
                                                {"name with space", true}};
  for (auto [guid, ok] : cases) EXPECT_EQ(IsPlainGuid(guid), ok) << guid;
}

// Add saves the list file each time, since a fresh library loads all kMaxMacros entries. Import
// reports kFull for a valid file once the library is full.
TEST(MacroLibraryFiles, FiftyMacrosAtMost) {
  TempFolder dir;
  MacroLibrary lib(dir.path());
  for (int i = 0; i < kMaxMacros; ++i) ASSERT_EQ(lib.Add(), LibraryResult::kOk) << i;
  EXPECT_EQ(lib.Add(), LibraryResult::kFull);
  dir.Write("m.mac", kValidMacro);
  EXPECT_EQ(lib.Import(dir.path() + "m.mac"), LibraryResult::kFull);
  MacroLibrary again(dir.path());
  again.Load();
  EXPECT_EQ(again.Count(), kMaxMacros);
  EXPECT_EQ(again.Names().back(), "macro_50");
}

// A name of only spaces is ignored. The duplicate check ignores case against the other macros but
// not against the macro itself, so "fire" can become "FIRE". The reload shows the rename was
// written to the list.
TEST(MacroLibraryFiles, RenameRules) {
  TempFolder dir;
  MacroLibrary lib(dir.path());
  lib.Add();
  lib.Add();
  EXPECT_EQ(lib.Rename(1, "   "), LibraryResult::kIgnored);
  EXPECT_EQ(lib.Rename(1, "MACRO_1"), LibraryResult::kDuplicate);
  EXPECT_EQ(lib.Rename(1, "fire"), LibraryResult::kOk);
  EXPECT_EQ(lib.Rename(1, "FIRE"), LibraryResult::kOk);  // its own name in other case
  MacroLibrary again(dir.path());
  again.Load();
  EXPECT_EQ(again.Names(), (std::vector<std::string>{"macro_1", "FIRE"}));
}

// When the list file does not parse, Load copies it byte for byte to a .bak file and rebuilds from
// the .mac files. Each guid is a file name without ".mac", entries are ordered by guid rather than
// by write order, and a file that is not JSON is left out.
TEST(MacroLibraryFiles, BrokenListIsKeptAndRebuiltFromTheMacroFiles) {
  TempFolder dir;
  dir.Write("2021_01_01_00_00_00_002.mac", R"({"MacroName":"second","Events":[]})");
  dir.Write("2021_01_01_00_00_00_001.mac", R"({"MacroName":"first","Events":[]})");
  dir.Write("2021_01_01_00_00_00_003.mac", "not json");
  dir.Write(kMacroListFile, "{ \"MacroInfo\": [ ");
  MacroLibrary lib(dir.path());
  lib.Load();
  EXPECT_EQ(lib.Names(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(lib.Entries()[0].guid, "2021_01_01_00_00_00_001");
  EXPECT_EQ(dir.Read(std::string(kMacroListFile) + ".bak"), "{ \"MacroInfo\": [ ");
  // The rebuilt list is on disk, and the next change keeps both macros.
  ASSERT_EQ(lib.Add(), LibraryResult::kOk);
  MacroLibrary again(dir.path());
  again.Load();
  EXPECT_EQ(again.Names(), (std::vector<std::string>{"first", "second", "macro_1"}));
}

// Import copies a file only after it passes every check. The root must be an object, and Events
// may be missing. Each step needs a Type from 1 to 10, a Button below 256 and an Action. The Delay
// may be a number or digits, but must not be negative or other text.
TEST(MacroLibraryFiles, ImportChecksTheFileFirst) {
  struct Case {
    const char* what;
    std::string text;
    bool ok;
  };
  // One byte over the size limit.
  std::string big(kMaxMacroFileBytes + 1, ' ');
  std::string many = R"({"Events":[)";
  // The loop runs kMaxRecordedSteps + 1 times, one step over the limit.
  for (int i = 0; i <= kMaxRecordedSteps; ++i)
    many += std::string(i ? "," : "") + R"({"Type":10,"Button":4,"Action":"up","Delay":"1"})";
  many += "]}";
  const Case cases[] = {
      {"valid", kValidMacro, true},
      {"numeric delay", R"({"Events":[{"Type":1,"Button":1,"Action":"up","Delay":7}]})", true},
      {"no events", R"({"MacroName":"x"})", true},
      {"not json", "garbage", false},
      {"array root", "[]", false},
      {"too large", big, false},
      {"too many steps", many, false},
      {"type 0", R"({"Events":[{"Type":0,"Button":1,"Action":"up","Delay":"1"}]})", false},
      {"type 11", R"({"Events":[{"Type":11,"Button":1,"Action":"up","Delay":"1"}]})", false},
      {"button 256", R"({"Events":[{"Type":10,"Button":256,"Action":"up","Delay":"1"}]})", false},
      {"negative delay", R"({"Events":[{"Type":10,"Button":4,"Action":"up","Delay":-1}]})", false},
      {"delay text", R"({"Events":[{"Type":10,"Button":4,"Action":"up","Delay":"1s"}]})", false},
      {"no action", R"({"Events":[{"Type":10,"Button":4,"Delay":"1"}]})", false},
  };
  for (const Case& tc : cases) {
    TempFolder dir;
    dir.Write("in.mac", tc.text);
    MacroLibrary lib(dir.path());
    int index = -1;
    const LibraryResult r = lib.Import(dir.path() + "in.mac", &index);
    EXPECT_EQ(r == LibraryResult::kOk, tc.ok) << tc.what;
    EXPECT_EQ(lib.Count(), tc.ok ? 1 : 0) << tc.what;
    if (tc.ok) {
      // On success the copy in the library holds exactly the imported text.
      EXPECT_EQ(dir.Read(fs::path(lib.MacroPath(index)).filename().string()), tc.text);
    }
  }
}

// A guid from the list that would leave the folder gets an empty MacroPath, so SaveEvents on it is
// ignored. The file would have landed in the fixture root, which is checked here. An index past
// the end also gives "".
TEST(MacroLibraryFiles, GuidsThatLeaveTheFolderAreRefused) {
  TempFolder dir;
  dir.Write(
      kMacroListFile,
      R"({"MacroInfo":[{"MacroName":"a","Guid":"../outside"},{"MacroName":"b","Guid":"ok"}]})");
  MacroLibrary lib(dir.path());
  lib.Load();
  EXPECT_EQ(lib.MacroPath(0), "");
  EXPECT_EQ(lib.MacroPath(1), dir.path() + "ok.mac");
  EXPECT_EQ(lib.SaveEvents(0, {}), LibraryResult::kIgnored);
  EXPECT_FALSE(fs::exists(dir.path() + "../outside.mac"));
  EXPECT_EQ(lib.MacroPath(2), "");
}

// Delays are stored as text and capped at 65535, so 70000 becomes "65535". The saved document also
// carries version 64 and the entry's name.
TEST(MacroLibraryFiles, SavedStepsCarryTheDelayAsText) {
  TempFolder dir;
  MacroLibrary lib(dir.path());
  lib.Add();
  ASSERT_EQ(lib.SaveEvents(0, {{kStepKey, 4, true, 0}, {kStepKey, 4, false, 70000}}),
            LibraryResult::kOk);
  const Json::Value doc = ReadJsonDocument(lib.MacroPath(0));
  EXPECT_EQ(doc["Events"][0]["Delay"], Json::Value("0"));
  EXPECT_EQ(doc["Events"][1]["Delay"], Json::Value("65535"));
  EXPECT_EQ(doc["Version"], Json::Value(64));
  EXPECT_EQ(doc["MacroName"], Json::Value("macro_1"));
}

// Action is compared to "down" without case, and any other word counts as released. A delay given
// as text or number is capped at 65535, and a missing delay reads as 0.
TEST(MacroSteps, ReadingSteps) {
  struct Case {
    const char* json;
    MacroEvent want;
  };
  const Case cases[] = {
      {R"({"Type":10,"Button":4,"Action":"down","Delay":"300"})", {10, 4, true, 300}},
      {R"({"Type":9,"Button":2,"Action":"UP","Delay":0})", {9, 2, false, 0}},
      {R"({"Type":1,"Button":1,"Action":"pressed","Delay":"70000"})", {1, 1, false, 65535}},
      {R"({"Type":4,"Button":9,"Action":"down","Delay":"65534"})", {4, 9, true, 65534}},
      {R"({"Type":5,"Button":9,"Action":"down"})", {5, 9, true, 0}},
  };
  for (const Case& tc : cases) {
    Json::Value v;
    ASSERT_TRUE(ParseJsonText(tc.json, v));
    EXPECT_EQ(EventFromJson(v), tc.want) << tc.json;
  }
}

TEST(MacroSteps, InsertedSteps) {
  // The text "300" gives button 44, its low byte (300 - 256). The left direction is step type 4
  // and pressed, the down direction type 5 and released.
  EXPECT_EQ(MoveStep(MoveDirection::kLeft, "300", 50), (MacroEvent{4, 44, true, 50}));
  EXPECT_EQ(MoveStep(MoveDirection::kDown, "7", 10), (MacroEvent{5, 7, false, 10}));
  // A click is a press and a release with the same delay, an "_up" name gives the release alone,
  // and an unknown name gives no steps.
  EXPECT_EQ(ButtonSteps("back_click", 50),
            (std::vector<MacroEvent>{{1, 0x08, true, 50}, {1, 0x08, false, 50}}));
  EXPECT_EQ(ButtonSteps("forward_up", 5), (std::vector<MacroEvent>{{1, 0x10, false, 5}}));
  EXPECT_TRUE(ButtonSteps("side_click", 5).empty());
  // Empty edit text reads as 0, and values above 65535 are capped.
  EXPECT_EQ(DelayFromEdit(""), 0);
  EXPECT_EQ(DelayFromEdit("65535"), 65535);
  EXPECT_EQ(DelayFromEdit("99999"), 65535);
}

TEST(MacroSteps, Labels) {
  // Labels depend on type and button only. Types 10 and 9 are keys, 1 mouse buttons, 4 and 5
  // moves. An unknown type (2) or an unknown key code (0xF0) gives no label.
  const std::pair<MacroEvent, std::optional<std::string>> cases[] = {
      {{10, 0x04, true, 0}, "keyboard_key_A"},
      {{9, 0x10, true, 0}, "keyboard_key_RCtrl"},
      {{1, 0x02, true, 0}, "mouse_key_right"},
      {{1, 0x10, false, 0}, "mouse_key_forward"},
      {{4, 3, true, 0}, "mouse_move_to_left_text"},
      {{5, 3, false, 0}, "mouse_move_to_down_text"},
      {{2, 1, true, 0}, std::nullopt},
      {{10, 0xF0, true, 0}, std::nullopt},
  };
  for (const auto& [e, want] : cases) EXPECT_EQ(StepLabel(e), want) << e.type << " " << e.button;
}

// Macro assignments use types 0x70 and 0x71 with the macro's index as code. Deleting macro 2
// resets keys bound to it to their default, shifts index 3 down to 2 and leaves lower indexes
// alone. Type 0x20 with code 2 is untouched because it is not a macro type.
TEST(MacroRenumber, DeletingMacroTwoOfFour) {
  auto key = [](uint8_t type, uint8_t code) {
    KeyRecord k;
    k.assignment = {type, code, 1};
    k.defaultAssignment = {0x20, 0, 0x04};
    return k;
  };
  std::vector<KeyRecord> keys = {key(0x70, 0), key(0x71, 1), key(0x70, 2),
                                 key(0x71, 3), key(0x70, 3), key(0x20, 2)};
  EXPECT_TRUE(RenumberAfterDelete(keys, 2));
  const KeyAssignment want[] = {{0x70, 0, 1}, {0x71, 1, 1}, {0x20, 0, 0x04},
                                {0x71, 2, 1}, {0x70, 2, 1}, {0x20, 2, 1}};
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i].assignment, want[i]) << i;
  std::vector<KeyRecord> none = {key(0x70, 0), key(0x20, 5)};
  // Nothing refers to macro 1 or above, so nothing changes and the call returns false.
  EXPECT_FALSE(RenumberAfterDelete(none, 1));
}

}  // namespace
}  // namespace tr527::macros
