// Loading and saving profile files: what is kept, what is created, what is never lost.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "profile_fixture.h"
#include "profiles/hs6533_profiledata.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/mouse_profiledata.h"
#include "profiles/profile_paths.h"

namespace tr527::testing {
namespace {

using ProfileDocument = ProfileFixture;

// Each section is read and then written back unchanged, and the saved file must match the golden
// text byte for byte. Any reordering of members, change of number format or lost comment in the
// setters or in Save would fail this test.
TEST_F(ProfileDocument, RoundTripKeepsTheFileByteForByte) {
  const std::string golden = Read(TestData("roundtrip_keyboard.Json"));
  Write(Path("p.Json"), golden);
  CKeyboardProfiledata doc;
  doc.SetProfilePath(Path("p.Json"));
  doc.LoadDeviceData(doc.GetProfilePath());

  // Reading every section, then writing back what was read, changes nothing.
  doc.SetLightInfo(doc.GetLightInfo());
  doc.SetAudioLightInfo(doc.GetAudioLightInfo());
  // There is no setter call here; reading the light list on its own must leave the tree unchanged.
  doc.GetLightList();
  doc.SetKeyList(doc.GetKeyList());
  doc.SetKeyboardSystemSettings(doc.GetKeyboardSystemSettings());
  doc.SetCustomGroupIndex(doc.GetCustomGroupIndex());
  // The second argument sets how many entries come back, as the size check in the wrong-type test
  // shows, so both groups are read as two colours and written back to the same group index.
  doc.SetCustomLightColors(doc.GetCustomLightColors(0, 2), 0);
  doc.SetCustomLightColors(doc.GetCustomLightColors(1, 2), 1);
  ASSERT_TRUE(doc.Save());
  EXPECT_EQ(Read(Path("p.Json")), golden);
}

// Only the first element of Device takes the edited settings. The second element, Version, a
// section the class does not know and the comment before KeyList must all come through the save
// unchanged.
TEST_F(ProfileDocument, SaveReplacesOnlyTheFirstDeviceElement) {
  Write(Path("p.Json"), Read(TestData("roundtrip_keyboard.Json")));
  CKeyboardProfiledata doc;
  doc.SetProfilePath(Path("p.Json"));
  doc.LoadDeviceData(Path("p.Json"));
  LightSetting light = doc.GetLightInfo();
  light.SelectItem = 3;
  doc.SetLightInfo(light);
  ASSERT_TRUE(doc.Save());

  const Json::Value saved = ReadJsonDocument(Path("p.Json"));
  const Json::Value original = ReadJsonDocument(TestData("roundtrip_keyboard.Json"));
  EXPECT_EQ(saved["Device"][0]["LightInfo"]["SelectItem"].asInt(), 3);
  EXPECT_EQ(saved["Device"][1], original["Device"][1]);
  EXPECT_EQ(saved["Version"], original["Version"]);
  EXPECT_EQ(saved["Device"][0]["UnknownSection"], original["Device"][0]["UnknownSection"]);
  // A comment containing "key table" sits before KeyList in the test data; finding it after the
  // save shows that comments survive the write.
  EXPECT_TRUE(saved["Device"][0]["KeyList"].getComment(Json::commentBefore).find("key table") !=
              std::string::npos);
}

// The shipped mouse profile is copied into the scratch DefaultData folder. Loading a path that
// does not exist then returns the factory's first device element and writes it to the new file.
// The expected 11 keys and 5 DPI stages are counts taken from that factory profile.
TEST_F(ProfileDocument, MissingProfileIsCreatedFromTheFactoryProfile) {
  fs::copy_file(Shipped("mouse.Json"), DefaultData("mouse.Json"));
  CMouseProfiledata doc;
  doc.SetDefaultProfilePath(DefaultData("mouse.Json"));
  const std::string path = Path("data/new.Json");
  fs::create_directories(Path("data"));
  const Json::Value tree = doc.LoadDeviceData(path);

  const Json::Value factory = ReadJsonDocument(Shipped("mouse.Json"))["Device"][0];
  EXPECT_EQ(tree, factory);
  EXPECT_EQ(ReadJsonDocument(path)["Device"][0], factory);
  EXPECT_EQ(doc.GetKeyList().size(), 11u);
  EXPECT_EQ(doc.GetDpiStages().size(), 5u);
}

// The profile parses but has no Device member, so it takes the factory element while keeping
// Version. Because the file was readable, no .bak is made.
TEST_F(ProfileDocument, ProfileWithoutDeviceTakesTheFactoryElementAndKeepsTheRest) {
  Write(DefaultData("f.Json"), Profile(R"({"LightInfo":{"Light":4}})"));
  Write(Path("p.Json"), R"({"Version":"2"})");
  CBasicProfiledata doc;
  doc.SetDefaultProfilePath(DefaultData("f.Json"));
  doc.LoadDeviceData(Path("p.Json"));
  EXPECT_EQ(doc.GetLightInfo().Light, 4);
  const Json::Value saved = ReadJsonDocument(Path("p.Json"));
  EXPECT_EQ(saved["Version"].asString(), "2");
  EXPECT_EQ(saved["Device"][0]["LightInfo"]["Light"].asInt(), 4);
  EXPECT_FALSE(fs::exists(Path("p.Json.bak")));
}

// With neither the profile nor a factory file present, the tree is null, the saved file holds no
// first device element, and every getter returns a value-initialised struct or an empty list.
TEST_F(ProfileDocument, WithoutAnyFactoryProfileEverythingReadsZero) {
  CMouseProfiledata doc;
  doc.SetDefaultProfilePath(DefaultData("none.Json"));
  EXPECT_TRUE(doc.LoadDeviceData(Path("p.Json")).isNull());
  EXPECT_TRUE(ReadJsonDocument(Path("p.Json"))["Device"][0].isNull());
  EXPECT_EQ(doc.GetLightInfo(), LightSetting{});
  EXPECT_EQ(doc.GetMouseSystemSettings(), MouseSystemSettings{});
  EXPECT_TRUE(doc.GetKeyList().empty());
  EXPECT_TRUE(doc.GetDpiStages().empty());
}

// A file that exists but is no profile is moved aside, never overwritten.
TEST_F(ProfileDocument, UnreadableProfileIsKeptAsBackup) {
  // Each case either fails to parse or has the wrong shape at the root, at Device or at element 0.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"invalid JSON", R"({"Device":[{"LightInfo":{"Light":3}})"},
      {"byte-order mark", "\xEF\xBB\xBF" + Profile(R"({"LightInfo":{"Light":3}})")},
      {"root is an array", R"([{"LightInfo":{"Light":3}}])"},
      {"Device is an object", R"({"Device":{"LightInfo":{"Light":3}}})"},
      {"element 0 is a number", R"({"Device":[3]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder and debug lines are cleared for each case. Otherwise the .bak left by the
    // previous case would make this case's backup take a numbered name, and an earlier "kept as"
    // line could satisfy the check.
    fs::remove_all(Path("u"));
    debug_.clear();
    const std::string path = Path("u/p.Json");
    Write(path, c.text);
    CMouseProfiledata doc;
    doc.SetDefaultProfilePath(DefaultData("none.Json"));
    doc.LoadDeviceData(path);
    EXPECT_EQ(doc.GetLightInfo(), LightSetting{});
    EXPECT_EQ(Read(path + ".bak"), c.text);
    EXPECT_TRUE(DebugMentions("kept as " + path + ".bak"));
    EXPECT_TRUE(ReadJsonDocument(path)["Device"].isArray());  // a fresh, valid profile
  }
}

// The default data folder ships with the program (in the build tree it links into the
// sources): a broken factory profile gives zero defaults in memory and a debug text, and no
// operation writes, renames or deletes anything there.
TEST_F(ProfileDocument, BrokenFactoryProfileIsOnlyEverRead) {
  // The program folder is redirected by the fixture to root_/program, so this is the DefaultData
  // folder that the factory path resolves into; it is filled with every shipped file.
  const fs::path folder = root_ / "program" / "DefaultData";
  for (const auto& entry : fs::directory_iterator(Shipped("")))
    fs::copy_file(entry.path(), folder / entry.path().filename());
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"invalid JSON", R"({"Device":[{"LightInfo":{"Light":3}})"},
      {"byte-order mark", "\xEF\xBB\xBF" + Profile(R"({"LightInfo":{"Light":3}})")},
      {"Device is an object", R"({"Device":{"LightInfo":{"Light":3}}})"},
      {"no Device", R"({"Version":"2"})"},
      {"empty", ""},
  };
  // Name, content hash and time of every file.
  using Snapshot = std::map<std::string, std::pair<size_t, fs::file_time_type>>;
  // Records each file's name, a hash of its content and its modification time, so any write,
  // rename, creation or deletion in the folder shows up as a difference.
  const auto snapshot = [&] {
    Snapshot files;
    for (const auto& entry : fs::directory_iterator(folder))
      files[entry.path().filename().string()] = {
          std::hash<std::string>{}(Read(entry.path().string())), entry.last_write_time()};
    return files;
  };
  const std::string factory = (folder / "mouse.Json").string();
  // root_/linked points at the factory folder, so a save through Path("linked/mouse.Json") aims at
  // the factory file by another route.
  fs::create_directory_symlink(folder, root_ / "linked");  // as in the build tree
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder and file are made writable only long enough to place this case's broken text,
    // then set back to read-only before the snapshot.
    fs::permissions(folder, fs::perms::owner_all);
    fs::permissions(factory, fs::perms::owner_read | fs::perms::owner_write);
    Write(factory, c.text);
    fs::permissions(factory, fs::perms::owner_read | fs::perms::group_read);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const Snapshot before = snapshot();
    debug_.clear();

    CMouseProfiledata doc;
    // The factory path is built from the program folder override, and the debug check below
    // expects it to name the same file as factory.
    doc.SetDefaultProfilePath(GetFactoryProfilePath("mouse"));
    // A device without a chosen profile, a reset, a peer edit, saves aimed at the factory
    // file (also through other spellings of its path and a link), and a new user profile.
    EXPECT_TRUE(doc.LoadDeviceData(factory).isNull());
    EXPECT_EQ(doc.GetLightInfo(), LightSetting{});
    EXPECT_TRUE(doc.GetKeyList().empty());
    doc.LoadPeerData(factory);
    doc.SetLightInfo(LightSetting{.Light = 2});
    doc.SetProfilePath(factory);
    EXPECT_FALSE(doc.Save());
    // "folder/./mouse.Json" is a different spelling of the factory file's path; it must be refused
    // just like the plain path.
    EXPECT_FALSE(doc.SaveDeviceData(doc.DeviceTree(), (folder / "." / "mouse.Json").string()));
    EXPECT_FALSE(doc.SavePeerData(factory));
    EXPECT_FALSE(doc.SaveDeviceData(doc.DeviceTree(), Path("linked/mouse.Json")));
    // Creating a new document inside the factory folder is refused too, not only overwriting the
    // factory file.
    EXPECT_FALSE(doc.WriteDocument(doc.DeviceTree(), (folder / "new.Json").string()));
    fs::create_directories(Path("user"));
    // A new user profile under a broken factory loads as null. It is still written to disk with a
    // Device array, as the check after the snapshot confirms.
    EXPECT_TRUE(doc.LoadDeviceData(Path("user/p.Json")).isNull());

    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(DebugMentions(factory + " is not a valid factory profile"));
    EXPECT_TRUE(ReadJsonDocument(Path("user/p.Json"))["Device"].isArray());
  }
  // Owner permissions are restored so that TearDown's remove_all can delete the folder and its
  // files.
  fs::permissions(folder, fs::perms::owner_all);
}

// The text "not json" is moved to p.Json.bak, and the factory's Light value of 4 is loaded in its
// place.
TEST_F(ProfileDocument, UnreadableProfileIsReplacedByTheFactoryOne) {
  Write(DefaultData("f.Json"), Profile(R"({"LightInfo":{"Light":4}})"));
  Write(Path("p.Json"), "not json");
  CBasicProfiledata doc;
  doc.SetDefaultProfilePath(DefaultData("f.Json"));
  doc.LoadDeviceData(Path("p.Json"));
  EXPECT_EQ(doc.GetLightInfo().Light, 4);
  EXPECT_EQ(Read(Path("p.Json.bak")), "not json");
}

// SaveDeviceData finds text at the target that cannot be parsed, so it keeps that text as
// p.Json.bak before writing the new tree with Light 2.
TEST_F(ProfileDocument, SavingOverAnUnreadableFileKeepsItFirst) {
  Write(Path("p.Json"), "{broken");
  CBasicProfiledata doc;
  doc.SetLightInfo(LightSetting{.Light = 2});
  ASSERT_TRUE(doc.SaveDeviceData(doc.DeviceTree(), Path("p.Json")));
  EXPECT_EQ(Read(Path("p.Json.bak")), "{broken");
  EXPECT_EQ(ReadJsonDocument(Path("p.Json"))["Device"][0]["LightInfo"]["Light"].asInt(), 2);
}

// The folder does not exist and Save does not create it, so the save reports failure.
TEST_F(ProfileDocument, FailedSaveIsReported) {
  CBasicProfiledata doc;
  doc.SetProfilePath(Path("missing-folder/p.Json"));
  EXPECT_FALSE(doc.Save());
}

// An empty string leaves the profile and default paths as they were ("a" and "b"), but it does
// replace the config path.
TEST_F(ProfileDocument, EmptyPathsAreIgnoredButConfigPathIsAlwaysTaken) {
  CBasicProfiledata doc;
  doc.SetProfilePath("a");
  doc.SetProfilePath("");
  doc.SetDefaultProfilePath("b");
  doc.SetDefaultProfilePath("");
  doc.SetConfigPath("c");
  doc.SetConfigPath("");
  EXPECT_EQ(doc.GetProfilePath(), "a");
  EXPECT_EQ(doc.GetDefaultProfilePath(), "b");
  EXPECT_EQ(doc.GetConfigPath(), "");
}

// LoadPeerData builds a second tree from another file. Getters, setters and SavePeerData on that
// tree leave the loaded profile and its file unchanged.
TEST_F(ProfileDocument, PeerTreeEditsAnotherProfileWithoutTouchingTheLoadedOne) {
  const std::string mine = Path("mine.Json"), other = Path("other.Json");
  Write(mine, Profile(R"({"KeyList":[{"Assignment":1,"DefaultAssignment":1}]})"));
  Write(other, Profile(R"({"KeyList":[{"Assignment":7340288,"DefaultAssignment":2}]})"));
  CBasicProfiledata doc;
  doc.SetProfilePath(mine);
  doc.LoadDeviceData(mine);
  doc.LoadPeerData(other);
  std::vector<KeyRecord> peer = doc.GetPeerKeyList();
  ASSERT_EQ(peer.size(), 1u);
  // 7340288 is 0x700100, which splits into the bytes 0x70, 0x01, 0x00 from high to low; in the
  // same way, Assignment 1 reads as {0, 0, 1}.
  EXPECT_EQ(peer[0].assignment, (KeyAssignment{0x70, 0x01, 0x00}));
  peer[0].assignment = peer[0].defaultAssignment;
  doc.SetPeerKeyList(peer);
  ASSERT_TRUE(doc.SavePeerData(other));

  EXPECT_EQ(ReadJsonDocument(other)["Device"][0]["KeyList"][0]["Assignment"].asInt(), 2);
  EXPECT_EQ(doc.GetKeyList()[0].assignment, (KeyAssignment{0, 0, 1}));
  // Saving the loaded profile afterwards still writes its own Assignment of 1, not the peer's new
  // value of 2.
  ASSERT_TRUE(doc.Save());
  EXPECT_EQ(ReadJsonDocument(mine)["Device"][0]["KeyList"][0]["Assignment"].asInt(), 1);
}

// Values of the wrong type read as absent and never throw; setters replace them.
TEST_F(ProfileDocument, MembersOfTheWrongTypeReadAsAbsent) {
  // Strings, arrays, objects and null in number fields read as 0, as does a LightInfo that is not
  // an object. Numbers are cut down to a byte: 3.9 becomes 3, 300 becomes 44 (300 minus 256), true
  // becomes 1, -1 becomes 255, 2^64-1 becomes 255, and 1e300 becomes 0. MultiColor 2 reads as 1.
  const struct {
    const char* device;
    LightSetting expected;
  } cases[] = {
      {R"({"LightInfo":{"Light":"4","Red":[1],"Green":{"x":1},"Blue":null,"MultiColor":"yes"}})",
       {}},
      {R"({"LightInfo":[1,2,3]})", {}},
      {R"({"LightInfo":7})", {}},
      {R"({"LightInfo":{"Light":3.9,"Red":300,"MultiColor":2,"Speed":true,"Fx":-1}})",
       {.Light = 3, .Speed = 1, .Fx = 255, .MultiColor = 1, .Red = 44}},
      {R"({"LightInfo":{"Light":1e300,"Red":18446744073709551615}})", {.Red = 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    Write(Path("p.Json"), Profile(c.device));
    CBasicProfiledata doc;
    doc.LoadDeviceData(Path("p.Json"));
    EXPECT_EQ(doc.GetLightInfo(), c.expected);
  }
}

// Every section here has the wrong JSON type, such as an object where a list belongs or a string
// where an object belongs. Each must read as empty or zero, and a setter must replace it with a
// section of the right type.
TEST_F(ProfileDocument, SectionsOfTheWrongTypeReadEmptyAndAreReplacedOnWrite) {
  Write(Path("p.Json"),
        Profile(R"({"KeyList":{"0":1},"LightList":"x","DPIStages":[1],"SystemStages":5,
                    "ReportStages":{"StageActive":"9"},"CorrectInfo":{"a":1},
                    "CustomLightMode":[],"EQHzValueInfo":{"1":2},"CustomEQNameInfo":[3,{"Name":4}]})"));
  CMouseProfiledata mouse;
  mouse.LoadDeviceData(Path("p.Json"));
  EXPECT_TRUE(mouse.GetKeyList().empty());
  EXPECT_TRUE(mouse.GetLightList().empty());
  EXPECT_TRUE(mouse.GetDpiStages().empty());
  EXPECT_TRUE(mouse.GetCorrectList().empty());
  EXPECT_EQ(mouse.GetMouseSystemSettings(), MouseSystemSettings{});
  mouse.SetKeyList({KeyRecord{.assignment = {0x20, 0, 4}}});
  mouse.SetDpiStages({DpiStage{.enabled = 1, .x = 15}});
  mouse.SetMouseSystemSettings(MouseSystemSettings{.MouseSpeed = 4, .ReportRate = 2});
  EXPECT_EQ(mouse.GetKeyList()[0].assignment, (KeyAssignment{0x20, 0, 4}));
  EXPECT_EQ(mouse.GetDpiStages()[0].x, 15);
  EXPECT_EQ(mouse.GetMouseSystemSettings().ReportRate, 2);

  CKeyboardProfiledata keyboard;
  keyboard.LoadDeviceData(Path("p.Json"));
  // The keyboard's group index falls back to 0, and the custom colours still come back as two
  // entries even though CustomLightMode is an empty array.
  EXPECT_EQ(keyboard.GetCustomGroupIndex(), 0);
  EXPECT_EQ(keyboard.GetCustomLightColors(0, 2).size(), 2u);

  CHs6533Profiledata headset;
  headset.LoadDeviceData(Path("p.Json"));
  // The headset still returns 10 zero bands for EQ 1 and two empty names, even though
  // EQHzValueInfo is an object and CustomEQNameInfo holds a number and a nameless object.
  EXPECT_EQ(headset.GetEqBands(1), std::vector<int32_t>(10, 0));
  EXPECT_EQ(headset.GetCustomEqNames(), (std::vector<std::string>{"", ""}));
}

}  // namespace
}  // namespace tr527::testing
