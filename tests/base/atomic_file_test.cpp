#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "base/atomic_file.h"

namespace tr527 {
namespace {

namespace fs = std::filesystem;

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tr527-atomic-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(AtomicFile, ReplacesTheFile) {
  const std::string file = (dir_ / "p.Json").string();
  std::ofstream(file) << "old";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(file, "new", &error)) << error;
  std::string content;
  ASSERT_TRUE(ReadWholeFile(file, content));
  EXPECT_EQ(content, "new");
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  EXPECT_FALSE(WriteFileAtomically((dir_ / "missing" / "x").string(), "y", &error));
  EXPECT_FALSE(error.empty());
}

// Only our own temporaries of the same target, and only old ones, are swept; the user's
// numbered backups ("p.Json.10.bak" is "p.Json." + six characters) are never touched.
TEST_F(AtomicFile, SweepsOnlyOldTemporariesOfTheSameTarget) {
  const std::string file = (dir_ / "p.Json").string();
  const std::string temp = std::string(kTemporaryPrefix) + "p.Json.";
  const struct {
    std::string name;
    bool old;
    bool kept;
  } files[] = {
      {temp + "aB3xYz", true, false},                                 // killed writer, long ago
      {temp + "Q1w2E3", false, true},                                 // a writer may still run
      {temp + "aB3xY", true, true},                                   // not our name pattern
      {std::string(kTemporaryPrefix) + "o.Json.aB3xYz", true, true},  // another target's
      {"p.Json.10.bak", true, true},
      {"p.Json.99.bak", true, true},
      {"p.Json.aB3xYz", true, true},
      {"p.Json.bak", true, true},
  };
  const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& f : files) {
    std::ofstream(dir_ / f.name) << "x";
    if (f.old) fs::last_write_time(dir_ / f.name, hourAgo);
  }
  ASSERT_TRUE(WriteFileAtomically(file, "new"));
  for (const auto& f : files) EXPECT_EQ(fs::exists(dir_ / f.name), f.kept) << f.name;
}

}  // namespace
}  // namespace tr527
