#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "app/language_config.h"
#include "app/language_controller.h"
#include "ui/text_catalogue.h"

namespace tr527 {
namespace {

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
  std::ofstream(path) << json;
  return path;
}

TEST(ReadLanguageIndex, Table) {
  QTemporaryDir dir;
  const std::string config = WriteConfig(dir, 16);
  const std::string noFile = dir.filePath("absent.config").toStdString();
  const std::string notJson = dir.filePath("bad.config").toStdString();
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
    EXPECT_EQ(store.stored, 100 + row.to);
  }
}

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
  c.ApplyLanguage(c.ReadLanguageIndex());
  EXPECT_EQ(c.CurrentIndex(), 0);
  EXPECT_EQ(installs, 1);
  EXPECT_EQ(store.writes, 0);
}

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
