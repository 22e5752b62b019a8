// The music styles in "AudioFile.json": factory copy, user copy, edits and reset.
#include <gtest/gtest.h>

#include "profile_fixture.h"
#include "profiles/audio_styles.h"
#include "profiles/json_file.h"

namespace tr527::testing {
namespace {

// Factory document with style 1 selected, four names and an R, G, B level for each of styles 0 to
// 3; names are numbered from 1 and levels from 0, so names[0] is read from nStyleName1 and
// levels[0] from nStyleR0/G0/B0.
constexpr const char* kFactory = R"({"Device":{"AudioLightInfo":{"nAudioStyle":1,
  "nStyleName1":"Pop","nStyleName2":"Rock","nStyleName3":"Jazz","nStyleName4":"Dance",
  "nStyleR0":1,"nStyleG0":2,"nStyleB0":3,"nStyleR1":4,"nStyleG1":5,"nStyleB1":6,
  "nStyleR2":7,"nStyleG2":8,"nStyleB2":9,"nStyleR3":9,"nStyleG3":0,"nStyleB3":1}}})";

using AudioStyles = ProfileFixture;

// The first three cases fall back to the factory copy: no file, text that does not parse, and a
// document with no "Device" member. The fourth keeps its own values although it sets only two
// members.
TEST_F(AudioStyles, LoadTakesTheFactoryCopyWhenTheUserCopyIsUnusable) {
  struct Case {
    const char* name;
    const char* user;  // nullptr: no user copy
    bool factoryTaken;
    bool backupKept;
  } cases[] = {
      {"missing", nullptr, true, false},
      {"does not parse: kept as .bak", "{\"Device\":", true, true},
      {"without Device", R"({"Other":1})", true, false},
      {"own styles", R"({"Device":{"AudioLightInfo":{"nAudioStyle":3,"nStyleName1":"Mine"}}})",
       false, false},
  };
  Write(Path("factory.json"), kFactory);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own user file, for example "user-missing.json", so the missing case
    // really has no file and no case sees another case's backup.
    const std::string user = Path(std::string("user-") + c.name + ".json");
    if (c.user) Write(user, c.user);
    AudioStyleStore store(Path("factory.json"), user);
    store.Load();
    const AudioStyleSet set = store.Read();
    EXPECT_EQ(set.names[0], c.factoryTaken ? "Pop" : "Mine");
    EXPECT_EQ(set.selected, c.factoryTaken ? 1 : 3);
    // Only the unparsable case leaves a ".bak" beside the user path; a missing file or one without
    // "Device" leaves no backup.
    EXPECT_EQ(fs::exists(user + ".bak"), c.backupKept);
    if (c.factoryTaken) {
      // Taking the factory copy also rewrites the user file as that copy, compared as parsed JSON
      // rather than as text.
      EXPECT_EQ(ReadJsonDocument(user), ReadJsonDocument(Path("factory.json")));
    }
  }
}

// Store and Save replace only the style members, so the unrelated "Keep" and "Device.Also" must
// come back unchanged.
TEST_F(AudioStyles, StoreAndSaveKeepTheFilesOtherMembers) {
  Write(Path("factory.json"), kFactory);
  Write(Path("user.json"), R"({"Keep":7,"Device":{"Also":"kept","AudioLightInfo":{}}})");
  AudioStyleStore store(Path("factory.json"), Path("user.json"));
  store.Load();
  AudioStyleSet set;
  set.selected = 3;
  // DefaultAudioStyleName(2) is the name for index 2, which is saved as nStyleName3 and checked
  // against its literal below.
  set.names = {"a", "b", DefaultAudioStyleName(2), "d"};
  // levels[3] is the row for style 3, so its first value 9 is saved as nStyleR3.
  set.levels[3] = {9, 4, 0};
  store.Store(set);
  ASSERT_TRUE(store.Save());
  const Json::Value saved = ReadJsonDocument(Path("user.json"));
  EXPECT_EQ(saved["Keep"].asInt(), 7);
  EXPECT_EQ(saved["Device"]["Also"].asString(), "kept");
  EXPECT_EQ(saved["Device"]["AudioLightInfo"]["nStyleName3"].asString(), "第三组");
  EXPECT_EQ(saved["Device"]["AudioLightInfo"]["nStyleR3"].asInt(), 9);
  // A second store on the same files shows the round trip: Read gives back exactly the stored set,
  // including the levels left at their defaults.
  AudioStyleStore again(Path("factory.json"), Path("user.json"));
  again.Load();
  EXPECT_EQ(again.Read(), set);

  // The profile reset: factory styles over the edited ones.
  again.Reset();
  // Reset both restores the factory names and rewrites the user file as the factory copy, without
  // a call to Save.
  EXPECT_EQ(again.Read().names[0], "Pop");
  EXPECT_EQ(ReadJsonDocument(Path("user.json")), ReadJsonDocument(Path("factory.json")));
}

// The factory path does not exist, but the user file parses and has "Device", so no fallback
// happens. 258 is 256 + 2, so keeping one byte gives 2. A string where a number belongs reads 0,
// and a number where a name belongs reads "".
TEST_F(AudioStyles, MissingAndOddMembersReadAsZeroOrEmpty) {
  Write(Path("user.json"),
        R"({"Device":{"AudioLightInfo":{"nAudioStyle":258,"nStyleR0":"x","nStyleName2":5}}})");
  AudioStyleStore store(Path("none.json"), Path("user.json"));
  store.Load();
  const AudioStyleSet set = store.Read();
  EXPECT_EQ(set.selected, 2) << "integers are truncated to a byte";
  EXPECT_EQ(set.levels[0][0], 0);
  EXPECT_EQ(set.names[1], "");
}

}  // namespace
}  // namespace tr527::testing
