/*
 * Tests how the language is chosen and applied: a stored id is matched against a JSON config, and
 * the desktop locale is used when nothing is stored. FakeStore stands in for the place the chosen
 * id is kept and records every write, and WriteConfig builds small configs whose ids are 100 plus
 * the index. LanguageController is fed a font-install callback and a refresh callback, and the
 * tests count their calls, check the index it settles on and check what it wrote back. ScopedEnv
 * sets the locale variables for one loop pass at a time, so rows cannot leak into each other.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "app/language_config.h"
#include "app/language_controller.h"
#include "ui/text_catalogue.h"

namespace tr527 {
namespace {

// A stored id that is read back as given; a failed write leaves both stored and writes unchanged.
class FakeStore : public LanguageStore {
 public:
  std::optional<int> stored;
  int writes = 0;
  bool writable = true;
  std::optional<int> ReadLanguageId() override { return stored; }
  bool WriteLanguageId(int id) override {
    if (!writable) return false;
    ++writes;
    stored = id;
    return true;
  }
};

// A config with `count` languages whose ids are 100 + index.
std::string WriteConfig(const QTemporaryDir& dir, int count) {
  std::string json = "{ \"Language\": [";
  for (int i = 0; i < count; ++i) {
    json += (i ? "," : "") + std::string("{\"Language_ID\": ") + std::to_string(100 + i) +
            ", \"Language_name\": \"L" + std::to_string(i) + "\", \"Language_file\": \"missing" +
            std::to_string(i) + ".json\"}";
  }
  json += "] }";
  const std::string path = dir.filePath("Language.config").toStdString();
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before its path is returned.
  std::ofstream(path) << json;
  return path;
}

// Every failure row falls back to index 0. A match maps id 103 to index 3 because each id is 100
// plus its index, and 115 reaches the last of the 16.
TEST(ReadLanguageIndex, Table) {
  QTemporaryDir dir;
  const std::string config = WriteConfig(dir, 16);
  const std::string noFile = dir.filePath("absent.config").toStdString();
  const std::string notJson = dir.filePath("bad.config").toStdString();
  // Cut off after the opening bracket, so the text is not valid JSON.
  std::ofstream(notJson) << "{ \"Language\": [ ";
  const std::string noArray = dir.filePath("noarray.config").toStdString();
  std::ofstream(noArray) << "{ \"Other\": 1 }";

  struct Row {
    const char* what;
    std::optional<int> stored;
    std::string path;
    int expected;
  } rows[] = {
      {"no stored value", std::nullopt, config, 0}, {"no file", 103, noFile, 0},
      {"file is not JSON", 103, notJson, 0},        {"no Language array", 103, noArray, 0},
      {"no matching id", 999, config, 0},           {"match", 103, config, 3},
      {"match of the last", 115, config, 15},
  };
  for (const Row& row : rows) {
    FakeStore store;
    store.stored = row.stored;
    EXPECT_EQ(ReadLanguageIndex(store, ReadLanguageConfig(row.path)), row.expected) << row.what;
  }
}

// Each row first applies `from` and then clears the recorded installs, so only the switch from
// `from` to `to` is checked; a null family means that switch installs no font.
TEST(ApplyLanguage, FontFamilyRule) {
  QTemporaryDir dir;
  const std::string config = WriteConfig(dir, 16);
  struct Row {
    int from;
    int to;
    const char* family;  // nullptr: fonts untouched
  } rows[] = {
      {15, 1, "Verdana Unicode MS"},      {1, 3, nullptr},
      {1, 15, "Noto Sans Thai"},          {3, 0, "汉仪菱心体简"},
      {0, 2, "Noto Sans CJK TC Regular"}, {2, 4, "Verdana Unicode MS"},
  };
  for (const Row& row : rows) {
    FakeStore store;
    std::vector<QString> installs;
    LanguageController c(store, config,
                         {[&](const QString& f) { installs.push_back(f); }, nullptr});
    c.ApplyLanguage(row.from);
    installs.clear();
    c.ApplyLanguage(row.to);
    EXPECT_EQ(c.CurrentIndex(), row.to);
    if (row.family) {
      ASSERT_EQ(installs.size(), 1u) << row.from << "->" << row.to;
      EXPECT_EQ(installs[0], QString::fromUtf8(row.family));
    } else {
      EXPECT_TRUE(installs.empty()) << row.from << "->" << row.to;
    }
    // Whatever the font outcome, the new choice is written as its id: for example, index 4 is
    // stored as 104.
    EXPECT_EQ(store.stored, 100 + row.to);
  }
}

// The single install and refresh both come from the first apply; repeating index 5 must add none
// and must not write again.
TEST(ApplyLanguage, SameIndexChangesAndWritesNothing) {
  QTemporaryDir dir;
  const std::string config = WriteConfig(dir, 16);
  FakeStore store;
  int installs = 0, refreshes = 0;
  LanguageController c(store, config, {[&](const QString&) { ++installs; }, [&] { ++refreshes; }});
  c.ApplyLanguage(5);
  const int writes = store.writes;
  c.ApplyLanguage(5);
  EXPECT_EQ(store.writes, writes);
  EXPECT_EQ(installs, 1);
  EXPECT_EQ(refreshes, 1);
}

TEST(ApplyLanguage, IndexOutsideTheListKeepsTheCurrentLanguage) {
  QTemporaryDir dir;
  const std::string config = WriteConfig(dir, 16);
  FakeStore store;
  LanguageController c(store, config, {});
  c.ApplyLanguage(1);
  // 16 is one past the last index of 16 languages, -2 is negative and 1 << 30 is far out; each
  // must leave index 1 and its stored id 101 in place.
  for (int bad : {16, 17, -2, 1 << 30}) {
    c.ApplyLanguage(bad);
    EXPECT_EQ(c.CurrentIndex(), 1) << bad;
  }
  EXPECT_EQ(store.stored, 101);
}

TEST(ApplyLanguage, MissingConfigSelectsTheFirstLanguage) {
  FakeStore store;
  store.stored = 1033;
  int installs = 0;
  LanguageController c(store, "/nonexistent/Language.config",
                       {[&](const QString&) { ++installs; }, nullptr});
  // The stored id 1033 cannot be matched without a config, so the index is 0. The font is still
  // installed once, and nothing is written back.
  c.ApplyLanguage(c.ReadLanguageIndex());
  EXPECT_EQ(c.CurrentIndex(), 0);
  EXPECT_EQ(installs, 1);
  EXPECT_EQ(store.writes, 0);
}

// A refused write still switches the language for this run; only the stored value stays empty.
TEST(ApplyLanguage, UnwritableStoreLosesOnlyTheChoice) {
  QTemporaryDir dir;
  const std::string config = WriteConfig(dir, 16);
  FakeStore store;
  store.writable = false;
  LanguageController c(store, config, {});
  c.ApplyLanguage(7);
  EXPECT_EQ(c.CurrentIndex(), 7);
  EXPECT_FALSE(store.stored.has_value());
}

}  // namespace
}  // namespace tr527

namespace tr527 {
namespace {

// Sets (or with nullptr unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  // The old value is copied into a string before setenv or unsetenv runs. Only the name pointer is
  // kept, so it must outlive the object, which string literals do.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Puts back the value seen at construction, or unsets the variable if there was none.
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// LC_ALL wins over LC_MESSAGES, which wins over LANG; an empty value is skipped like an unset one,
// and with all three unset the result is empty.
TEST(DesktopLocale, LcAllThenLcMessagesThenLang) {
  struct Row {
    const char* all;
    const char* messages;
    const char* lang;
    const char* expected;
  } rows[] = {
      {"de_DE.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8", "de_DE.UTF-8"},
      {nullptr, "fr_FR.UTF-8", "ja_JP.UTF-8", "fr_FR.UTF-8"},
      {"", "fr_FR.UTF-8", "ja_JP.UTF-8", "fr_FR.UTF-8"},  // set but empty counts as unset
      {nullptr, nullptr, "ja_JP.UTF-8", "ja_JP.UTF-8"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Row& row : rows) {
    // The three objects are destroyed at the end of each pass, so every row starts from the
    // variables as they were before the loop.
    ScopedEnv all("LC_ALL", row.all), messages("LC_MESSAGES", row.messages), lang("LANG", row.lang);
    EXPECT_EQ(DesktopLocale(), row.expected)
        << (row.all ? row.all : "-") << " " << (row.messages ? row.messages : "-");
  }
}

TEST(LocaleLanguageIndex, ShippedLanguages) {
  const auto languages =
      ReadLanguageConfig(std::string(TR527_SOURCE_DIR) + "/DefaultData/Language.config");
  ASSERT_EQ(languages.size(), 16u);
  // Returns -2 for a file the shipped list lacks. That never equals a real result, not even -1 for
  // "no match", and the check below stops such a row from passing by chance.
  auto indexOf = [&](const char* file) {
    for (size_t i = 0; i < languages.size(); ++i)
      if (languages[i].file == file) return static_cast<int>(i);
    return -2;
  };
  struct Row {
    const char* locale;
    int expected;
  } rows[] = {
      {"en_US.UTF-8", indexOf("lang/en.json")},
      {"en_GB", indexOf("lang/en.json")},
      {"de_AT.UTF-8@euro", indexOf("lang/de.json")},
      {"pt_BR.UTF-8", indexOf("lang/pt_BR.json")},
      {"pt_PT.UTF-8", indexOf("lang/pt_BR.json")},  // the only Portuguese
      {"zh_CN.UTF-8", indexOf("lang/zh_CN.json")},
      {"zh_TW.UTF-8", indexOf("lang/zh_TW.json")},
      {"zh_HK.UTF-8", indexOf("lang/zh_TW.json")},
      {"zh_SG.UTF-8", indexOf("lang/zh_CN.json")},
      {"th_TH.UTF-8", indexOf("lang/th.json")},
      {"ja", indexOf("lang/ja.json")},
      {"nl_NL.UTF-8", -1},
      {"C.UTF-8", -1},
      {"POSIX", -1},
      {"", -1},
  };
  // Region variants fall to the language's one entry: pt_PT gives pt_BR, zh_HK gives zh_TW and
  // zh_SG gives zh_CN. Locales with no listed language, and C, POSIX and the empty string, give
  // -1.
  for (const Row& row : rows) {
    ASSERT_NE(row.expected, -2) << row.locale;
    EXPECT_EQ(LocaleLanguageIndex(languages, row.locale), row.expected) << row.locale;
  }
}

TEST(ReadLanguageIndex, TheLocaleDecidesOnlyWhenNothingIsStored) {
  const auto languages =
      ReadLanguageConfig(std::string(TR527_SOURCE_DIR) + "/DefaultData/Language.config");
  FakeStore store;
  // With nothing stored the locale decides, and a locale with no listed language gives 0.
  EXPECT_EQ(languages[static_cast<size_t>(ReadLanguageIndex(store, languages, "fr_FR.UTF-8"))].file,
            "lang/fr.json");
  EXPECT_EQ(ReadLanguageIndex(store, languages, "nl_NL.UTF-8"), 0);
  store.stored = languages[3].id;
  EXPECT_EQ(ReadLanguageIndex(store, languages, "fr_FR.UTF-8"), 3);
  store.stored = 999;  // a stored id the list lacks keeps the old rule
  EXPECT_EQ(ReadLanguageIndex(store, languages, "fr_FR.UTF-8"), 0);

  // The window's controller reads the desktop's locale.
  ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", "ko_KR.UTF-8"), lang("LANG", "C");
  FakeStore empty;
  LanguageController controller(empty,
                                std::string(TR527_SOURCE_DIR) + "/DefaultData/Language.config", {});
  EXPECT_EQ(languages[static_cast<size_t>(controller.ReadLanguageIndex())].file, "lang/ko.json");
}

}  // namespace
}  // namespace tr527
