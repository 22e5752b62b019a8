// The running programs as /proc shows them, with real processes started by the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "base/process_scan.h"

namespace tr527 {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(ProcessScan, AProgramStartedFromACopyIsFoundUnderItsOwnPathUntilItEnds) {
  const fs::path dir = fs::temp_directory_path() / ("tr527-scan-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path copy = dir / "quiet-game";
  fs::copy_file("/bin/sleep", copy, fs::copy_options::overwrite_existing);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl(copy.c_str(), copy.c_str(), "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The exec has happened once the link names the copy.
  std::string exe;
  for (int i = 0; i < 200 && exe != copy.string(); ++i) {
    exe = ExecutableOfProcess(child);
    usleep(5000);
  }
  EXPECT_EQ(exe, copy.string());
  EXPECT_TRUE(Contains(RunningExecutables(), copy.string()));
  // Removing the file while it runs does not change the name it is known by.
  fs::remove(copy);
  EXPECT_EQ(ExecutableOfProcess(child), copy.string());
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  EXPECT_FALSE(Contains(RunningExecutables(), copy.string()));
  EXPECT_EQ(ExecutableOfProcess(child), "");
  fs::remove_all(dir);
}

TEST(ProcessScan, NonsenseIsNobody) {
  EXPECT_EQ(ExecutableOfProcess(0), "");
  EXPECT_EQ(ExecutableOfProcess(-4), "");
  EXPECT_TRUE(RunningProcesses("/no/such/proc").empty());
}

}  // namespace
}  // namespace tr527
