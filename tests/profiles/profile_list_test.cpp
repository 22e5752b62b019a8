// The profile list of a device family: "ProfileList.ini" and the profile files it names,
// against real files in a scratch user folder and the shipped factory profiles.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "profiles/json_file.h"
#include "profiles/profile_list.h"
#include "profiles/profile_paths.h"
#include "tests/profiles/profile_fixture.h"

namespace tr527::testing {
namespace {

// Pairs the family number passed to ProfileList and IsProfileOfFamily with the folder and shipped
// profile name of that family.
struct FamilyRow {
  int kind;
  const char* folder;
};
constexpr FamilyRow kFamilies[] = {{1, "keyboard"}, {2, "mouse"}, {3, "MousePad"}, {7, "HD"}};

class ProfileListTest : public ProfileFixture {
 protected:
  // Copies the shipped profile of each of the four families into the scratch DefaultData folder,
  // where GetFactoryProfilePath looks for them.
  void SetUp() override {
    ProfileFixture::SetUp();
    for (const FamilyRow& f : kFamilies)
      fs::copy_file(Shipped(std::string(f.folder) + ".Json"),
                    DefaultData(std::string(f.folder) + ".Json"));
  }
  // A list of the family with ids "id1", "id2" ... in the order they are asked for.
  ProfileList Make(int kind = 1, const char* folder = "keyboard") {
    ProfileList list(GetUserFolder(folder), GetFactoryProfilePath(folder), kind);
    // ids_ belongs to the test, not to the list, so lists made later in the same test continue the
    // count (id3, id4 ...) and never repeat an id.
    list.SetIdSource([this] { return "id" + std::to_string(++ids_); });
    return list;
  }
  Json::Value ListFile(const char* folder = "keyboard") {
    return ReadJsonDocument(GetUserFolder(folder) + kProfileListFile);
  }
  static std::vector<std::string> Names(const ProfileList& l) {
    std::vector<std::string> out;
    for (const auto& e : l.Entries()) out.push_back(e.name);
    return out;
  }
  int ids_ = 0;
};

// With no list file present, Load creates one entry named profile1 from the factory profile. It is
// selected, and its name and id are written both into the list file and into the profile file. The
// list file spells the link-name key as "profilelinkmame".
TEST_F(ProfileListTest, FirstStartMakesProfile1FromTheFactoryProfile) {
  for (const FamilyRow& f : kFamilies) {
    SCOPED_TRACE(f.folder);
    ProfileList list = Make(f.kind, f.folder);
    list.Load();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Entries()[0].name, "profile1");
    EXPECT_EQ(list.Selected(), 0);
    const Json::Value file = ListFile(f.folder);
    EXPECT_EQ(file["profileselect"].asInt(), 0);
    EXPECT_EQ(file["profilelist"][0]["profilename"].asString(), "profile1");
    EXPECT_EQ(file["profilelist"][0]["profileUUID"].asString(), list.Entries()[0].id);
    EXPECT_EQ(file["profilelist"][0]["profileislink"].asInt(), 0);
    EXPECT_EQ(file["profilelist"][0]["profilelinkmame"].asString(), "");
    Json::Value profile = ReadJsonDocument(list.ProfilePath(0));
    EXPECT_EQ(profile["profilename"].asString(), "profile1");
    EXPECT_EQ(profile["profileUUID"].asString(), list.Entries()[0].id);
    EXPECT_EQ(profile["Device"], ReadJsonDocument(GetFactoryProfilePath(f.folder))["Device"]);
    EXPECT_TRUE(IsProfileOfFamily(profile, f.kind));
  }
}

TEST(ProfileNames, Rules) {
  // NewProfileName picks the lowest free number, ignoring case: from profile1 and Profile2 it
  // gives profile3, and from profile2 alone it gives profile1. CopyProfileName appends " copy"
  // until the name is unused. ImportProfileName appends "(1)" and then "(2)" onto the previous
  // attempt, so x becomes x(1) and then x(1)(2).
  const NameEquals eq = AsciiNamesEqual;
  struct Row {
    const char* what;
    std::string got, want;
  } rows[] = {
      {"new, case ignored", NewProfileName({"profile1", "Profile2"}, eq), "profile3"},
      {"new, gap", NewProfileName({"profile2"}, eq), "profile1"},
      {"copy", CopyProfileName("A", {"A"}, eq), "A copy"},
      {"copy of a copy present", CopyProfileName("A", {"A", "A copy"}, eq), "A copy copy"},
      {"copy, case ignored", CopyProfileName("A", {"A", "a COPY"}, eq), "A copy copy"},
      {"import", ImportProfileName("x", {"p"}, eq), "x"},
      {"import twice", ImportProfileName("x", {"x"}, eq), "x(1)"},
      {"import thrice", ImportProfileName("x", {"x", "x(1)"}, eq), "x(1)(2)"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
}

TEST_F(ProfileListTest, CreateCopyImportAndTheirNames) {
  ProfileList list = Make();
  list.Load();
  // Renaming to A frees the name profile1 for the later Create. Each copy of A is appended at the
  // end, so the two copies are named A copy and A copy copy.
  ASSERT_EQ(list.Rename(0, "A"), ProfileResult::kDone);
  ASSERT_EQ(list.Copy(0), ProfileResult::kDone);
  ASSERT_EQ(list.Copy(0), ProfileResult::kDone);
  // Create places profile1 at index 3 and records it as the saved selection, while the current
  // selection stays at 0.
  ASSERT_EQ(list.Create(), ProfileResult::kDone);
  // Create records the new profile as the one to open next; copy leaves that alone.
  EXPECT_EQ(list.SavedSelection(), 3);
  EXPECT_EQ(list.Selected(), 0);
  ASSERT_EQ(list.Copy(0), ProfileResult::kDone);
  // The copy made after Create leaves profileselect at 3 in the list file.
  EXPECT_EQ(ListFile()["profileselect"].asInt(), 3);

  const std::string x = Path("x.json");
  ASSERT_TRUE(WriteJsonDocument(x, ReadJsonDocument(list.ProfilePath(0))));
  // Three imports of the same file are named x, x(1) and x(1)(2) and become entries 5, 6 and 7.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(list.Import(x), ProfileResult::kDone);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "A copy", "A copy copy", "profile1",
                                                   "A copy copy copy", "x", "x(1)", "x(1)(2)"}));
  // The files carry their names and ids; the list file agrees with the entries.
  const Json::Value file = ListFile();
  ASSERT_EQ(file["profilelist"].size(), 8u);
  for (int i = 0; i < list.Count(); ++i) {
    const Json::Value profile = ReadJsonDocument(list.ProfilePath(i));
    EXPECT_EQ(profile["profilename"].asString(), list.Entries()[i].name);
    EXPECT_EQ(profile["profileUUID"].asString(), list.Entries()[i].id);
    EXPECT_EQ(file["profilelist"][i]["profileUUID"].asString(), list.Entries()[i].id);
  }
}

// The copy is taken from the source's file on disk, so a change written directly into that file
// shows up in the copy.
TEST_F(ProfileListTest, ACopyHoldsTheSourcesSavedSettings) {
  ProfileList list = Make();
  list.Load();
  Json::Value source = ReadJsonDocument(list.ProfilePath(0));
  source["Device"][0]["LightInfo"]["Red"] = 17;
  ASSERT_TRUE(WriteJsonDocument(list.ProfilePath(0), source));
  ASSERT_EQ(list.Copy(0), ProfileResult::kDone);
  EXPECT_EQ(ReadJsonDocument(list.ProfilePath(1))["Device"][0]["LightInfo"]["Red"].asInt(), 17);
}

// Each row gives an index to remove from three profiles and the expected selection afterwards:
// removing 0 or 1 selects 0, and removing 2 selects 1.
TEST_F(ProfileListTest, DeleteSelectsTheEntryBeforeAndRemovesTheFile) {
  struct Row {
    int remove, select;
  } rows[] = {{0, 0}, {1, 0}, {2, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.remove);
    fs::remove_all(GetUserFolder("keyboard"));
    ProfileList list = Make();
    list.Load();
    list.Create();
    list.Create();
    const std::string gone = list.ProfilePath(r.remove);
    const std::string goneId = list.Entries()[r.remove].id;
    ASSERT_TRUE(fs::exists(gone));
    ASSERT_EQ(list.Remove(r.remove), ProfileResult::kDone);
    EXPECT_EQ(list.Selected(), r.select);
    EXPECT_EQ(ListFile()["profileselect"].asInt(), r.select);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.IndexOfId(goneId), -1);
    EXPECT_FALSE(fs::exists(gone));
  }
  // The last profile stays.
  fs::remove_all(GetUserFolder("keyboard"));
  ProfileList one = Make();
  one.Load();
  // A list never loses its last profile: Remove answers kNoSelection, and both the entry and its
  // file remain.
  EXPECT_EQ(one.Remove(0), ProfileResult::kNoSelection);
  EXPECT_EQ(one.Count(), 1);
  EXPECT_TRUE(fs::exists(one.ProfilePath(0)));
}

TEST_F(ProfileListTest, Rename) {
  ProfileList list = Make();
  list.Load();
  list.Create();
  // Blank names, including names of spaces only, are refused. Other names are compared without
  // case, so PROFILE2 clashes with profile2. An entry may keep its own name, and spaces around a
  // new name are kept, not trimmed.
  struct Row {
    int index;
    std::string name;
    ProfileResult want;
  } rows[] = {
      {0, "  ", ProfileResult::kNameBlank},
      {0, "", ProfileResult::kNameBlank},
      {0, "PROFILE2", ProfileResult::kNameUsed},
      {0, "profile1", ProfileResult::kDone},  // its own name
      {1, " Spaced ", ProfileResult::kDone},  // kept as entered
  };
  for (const Row& r : rows) EXPECT_EQ(list.Rename(r.index, r.name), r.want) << r.name;
  EXPECT_EQ(Names(list), (std::vector<std::string>{"profile1", " Spaced "}));
  // List and file agree.
  EXPECT_EQ(ListFile()["profilelist"][1]["profilename"].asString(), " Spaced ");
  EXPECT_EQ(ReadJsonDocument(list.ProfilePath(1))["profilename"].asString(), " Spaced ");
}

// The list is filled up to kMaxProfiles. After that, Create, Copy and Import each return kLimit
// and leave the list file's bytes and the number of files in the folder exactly as they were.
TEST_F(ProfileListTest, FiftyProfilesRefuseCreateCopyAndImportAndChangeNothing) {
  ProfileList list = Make();
  list.Load();
  while (list.Count() < kMaxProfiles) ASSERT_EQ(list.Create(), ProfileResult::kDone);
  const std::string x = Path("x.json");
  ASSERT_TRUE(WriteJsonDocument(x, ReadJsonDocument(list.ProfilePath(0))));
  const std::string before = Read(GetUserFolder("keyboard") + kProfileListFile);
  const auto filesBefore = std::distance(fs::directory_iterator(GetUserFolder("keyboard")), {});
  EXPECT_EQ(list.Create(), ProfileResult::kLimit);
  EXPECT_EQ(list.Copy(0), ProfileResult::kLimit);
  EXPECT_EQ(list.Import(x), ProfileResult::kLimit);
  EXPECT_EQ(list.Count(), kMaxProfiles);
  EXPECT_EQ(Read(GetUserFolder("keyboard") + kProfileListFile), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(GetUserFolder("keyboard")), {}), filesBefore);
}

TEST_F(ProfileListTest, ImportTakesOnlyProfilesOfTheFamily) {
  struct Row {
    const char* what;
    std::string text;
  } rows[] = {
      {"not JSON", "{ nope"},
      {"no names", Read(Shipped("keyboard.Json"))},
      {"a mouse profile", ""},
      {"no device settings", R"({"profilename":"a","profileUUID":"b","Device":[]})"},
  };
  Json::Value mouse = ReadJsonDocument(Shipped("mouse.Json"));
  mouse["profilename"] = "m";
  mouse["profileUUID"] = "m";
  rows[2].text = StyledJsonText(mouse);
  ProfileList list = Make();
  list.Load();
  const std::string listBefore = Read(GetUserFolder("keyboard") + kProfileListFile);
  for (const Row& r : rows) {
    const std::string path = Path(std::string("bad.json"));
    Write(path, r.text);
    EXPECT_EQ(list.Import(path), ProfileResult::kNotAProfile) << r.what;
  }
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(Read(GetUserFolder("keyboard") + kProfileListFile), listBefore);
  // Each family's own profile is taken only by that family.
  for (const FamilyRow& f : kFamilies) {
    Json::Value p = ReadJsonDocument(Shipped(std::string(f.folder) + ".Json"));
    p["profilename"] = "n";
    p["profileUUID"] = "u";
    for (const FamilyRow& g : kFamilies)
      EXPECT_EQ(IsProfileOfFamily(p, g.kind), f.kind == g.kind) << f.folder << " as " << g.folder;
  }
}

TEST_F(ProfileListTest, ExportWritesTheParsedProfile) {
  ProfileList list = Make();
  list.Load();
  const std::string out = Path("out/exported.json");
  fs::create_directories(Path("out"));
  // The exported file parses to the same value as the profile file, and importing it back takes
  // the file name without its extension, "exported", as the name.
  ASSERT_EQ(list.Export(0, out), ProfileResult::kDone);
  EXPECT_EQ(ReadJsonDocument(out), ReadJsonDocument(list.ProfilePath(0)));
  // The exported file imports as a profile of the family.
  ASSERT_EQ(list.Import(out), ProfileResult::kDone);
  EXPECT_EQ(list.Entries()[1].name, "exported");
}

// Reset restores LightInfo from the factory profile and keeps the profile's name and id. The
// custom EQ names and values survive only for the headset family (kind 7); the keyboard loses
// them.
TEST_F(ProfileListTest, ResetOfAHeadsetProfileKeepsTheUserEqualisers) {
  for (const FamilyRow& f : {FamilyRow{7, "HD"}, FamilyRow{1, "keyboard"}}) {
    SCOPED_TRACE(f.folder);
    ProfileList list = Make(f.kind, f.folder);
    list.Load();
    Json::Value p = ReadJsonDocument(list.ProfilePath(0));
    Json::Value& d = p["Device"][0];
    d["CustomEQNameInfo"][0]["Name"] = "mine";
    d["CustomEQHzValueInfo"][0][0]["value"] = 9;
    d["LightInfo"]["Red"] = 77;
    ASSERT_TRUE(WriteJsonDocument(list.ProfilePath(0), p));
    ASSERT_EQ(list.Reset(0), ProfileResult::kDone);
    const Json::Value after = ReadJsonDocument(list.ProfilePath(0));
    const Json::Value factory = ReadJsonDocument(GetFactoryProfilePath(f.folder));
    EXPECT_EQ(after["Device"][0]["LightInfo"], factory["Device"][0]["LightInfo"]);
    EXPECT_EQ(after["profilename"].asString(), "profile1");
    EXPECT_EQ(after["profileUUID"].asString(), list.Entries()[0].id);
    const bool kept = after["Device"][0]["CustomEQNameInfo"][0]["Name"].asString() == "mine" &&
                      after["Device"][0]["CustomEQHzValueInfo"][0][0]["value"].asInt() == 9;
    EXPECT_EQ(kept, f.kind == 7);
  }
}

// Entries whose ids contain a parent reference, an absolute path, a backslash or are just ".." are
// dropped at load, leaving only "good". The files that such ids would point at stay unchanged
// through create, rename, reset and remove.
TEST_F(ProfileListTest, HostileEntriesNeverReachAFileOutsideTheFolder) {
  const std::string folder = GetUserFolder("keyboard");
  // A file next to the folder that "../x" would name, and one an absolute id would.
  Write(Path("data/TR-527 Keyboard/x.Json"), "{\"keep\":1}");
  Write(Path("abs.Json"), "{\"keep\":2}");
  const std::string absolute = Path("abs");
  Write(folder + kProfileListFile, R"({"profilelist":[
      {"profilename":"up","profileUUID":"../x"},
      {"profilename":"abs","profileUUID":")" +
                                       absolute + R"("},
      {"profilename":"sep","profileUUID":"a\\b"},
      {"profilename":"dot","profileUUID":".."},
      {"profilename":"good","profileUUID":"good"}],"profileselect":0})");
  ProfileList list = Make();
  list.Load();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Entries()[0].id, "good");
  // Nothing of the hostile entries is left to delete, rename, reset or export.
  list.Create();
  list.Rename(0, "renamed");
  list.Reset(0);
  list.Remove(0);
  EXPECT_EQ(Read(Path("data/TR-527 Keyboard/x.Json")), "{\"keep\":1}");
  EXPECT_EQ(Read(Path("abs.Json")), "{\"keep\":2}");
  // Ids containing either slash, the names "." and "..", and the empty string are all refused. An
  // id in the seven-field form that MakeTimeStamp produces is accepted.
  for (const char* id : {"../x", "/etc/passwd", "a/b", "a\\b", ".", "..", ""})
    EXPECT_FALSE(IsPlainProfileId(id)) << id;
  EXPECT_TRUE(IsPlainProfileId("2026_12_12_22_54_50_123"));
}

// A selection past the end of the two entries, a negative one, or one given as a string all fall
// back to entry 0, and the list file is rewritten with 0.
TEST_F(ProfileListTest, ASelectionOutsideTheListFallsBackToTheFirst) {
  const std::string folder = GetUserFolder("keyboard");
  for (const char* select : {"7", "-1", "\"1\""}) {
    Write(folder + kProfileListFile,
          std::string(R"({"profilelist":[{"profilename":"a","profileUUID":"a"},)"
                      R"({"profilename":"b","profileUUID":"b"}],"profileselect":)") +
              select + "}");
    ProfileList list = Make();
    list.Load();
    EXPECT_EQ(list.Selected(), 0) << select;
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 0) << select;
  }
}

// The unparseable list file is kept as .bak, and the list is rebuilt from the keyboard profile
// files in the folder. The config file and the mouse profile are skipped. Entries come back sorted
// by id, so the file written second is first, and TakeRebuildNotice reports the rebuild only once.
TEST_F(ProfileListTest, AListThatDoesNotParseIsKeptAndRebuiltFromTheProfileFiles) {
  const std::string folder = GetUserFolder("keyboard");
  for (const char* id : {"2026_01_02_00_00_00_000", "2026_01_01_00_00_00_000"}) {
    Json::Value p = ReadJsonDocument(Shipped("keyboard.Json"));
    p["profilename"] = std::string("n") + id;
    p["profileUUID"] = id;
    Write(folder + id + ".Json", StyledJsonText(p));
  }
  Write(folder + "tavik_light.config", "{}");
  Write(folder + "other.Json", Read(Shipped("mouse.Json")));  // not a keyboard profile
  Write(folder + kProfileListFile, "{ broken");
  ProfileList list = Make();
  list.Load();
  EXPECT_EQ(Read(folder + kProfileListFile + ".bak"), "{ broken");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Entries()[0].id, "2026_01_01_00_00_00_000");
  EXPECT_EQ(list.Entries()[1].name, "n2026_01_02_00_00_00_000");
  EXPECT_EQ(ListFile()["profilelist"].size(), 2u);
  EXPECT_TRUE(list.TakeRebuildNotice());
  EXPECT_FALSE(list.TakeRebuildNotice());  // told once

  // Without profile files to rebuild from, a fresh list starts.
  fs::remove_all(folder);
  Write(folder + kProfileListFile, "nope");
  ProfileList fresh = Make();
  fresh.Load();
  EXPECT_EQ(fresh.Count(), 1);
  EXPECT_EQ(fresh.Entries()[0].name, "profile1");
  EXPECT_TRUE(fs::exists(folder + kProfileListFile + ".bak"));
}

// Members the list does not know about, at the top level and inside an entry, must still be in the
// file after Create rewrites it.
TEST_F(ProfileListTest, MembersOfTheListFileSurviveChanges) {
  const std::string folder = GetUserFolder("keyboard");
  Write(folder + kProfileListFile,
        R"({"extra":5,"profilelist":[{"profilename":"a","profileUUID":"a","note":"n"}],)"
        R"("profileselect":0})");
  ProfileList list = Make();
  list.Load();
  list.Create();
  const Json::Value file = ListFile();
  EXPECT_EQ(file["extra"].asInt(), 5);
  EXPECT_EQ(file["profilelist"][0]["note"].asString(), "n");
}

}  // namespace
}  // namespace tr527::testing
