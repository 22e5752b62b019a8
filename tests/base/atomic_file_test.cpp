#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "base/atomic_file.h"

namespace tr527 {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesTheFileAndClearsOldLeftovers) {
  const fs::path dir = fs::temp_directory_path() / ("tr527-atomic-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "p.Json").string();
  std::ofstream(file) << "old";
  // A writer killed before its rename long ago, and one that may still be running.
  std::ofstream(file + ".aB3xYz") << "torn";
  fs::last_write_time(file + ".aB3xYz", fs::file_time_type::clock::now() - std::chrono::hours(1));
  std::ofstream(file + ".Q1w2E3") << "in progress";
  std::ofstream((dir / "other.Json.aB3xYz").string()) << "someone else's";
  fs::last_write_time(dir / "other.Json.aB3xYz",
                      fs::file_time_type::clock::now() - std::chrono::hours(1));

  std::string error;
  ASSERT_TRUE(WriteFileAtomically(file, "new", &error)) << error;
  std::string content;
  ASSERT_TRUE(ReadWholeFile(file, content));
  EXPECT_EQ(content, "new");
  EXPECT_FALSE(fs::exists(file + ".aB3xYz"));
  EXPECT_TRUE(fs::exists(file + ".Q1w2E3"));
  EXPECT_TRUE(fs::exists(dir / "other.Json.aB3xYz"));

  EXPECT_FALSE(WriteFileAtomically((dir / "missing" / "x").string(), "y", &error));
  EXPECT_FALSE(error.empty());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tr527
