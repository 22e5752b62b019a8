/*
 * Checks where the autostart desktop entry is placed, how it is created and removed, and when an
 * existing entry counts as off. Each test runs under a fresh per-process HOME with XDG_CONFIG_HOME
 * unset, and TearDown restores HOME and removes the folder.
 */
#include "base/autostart_entry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/atomic_file.h"

namespace tr527 {
namespace {

namespace fs = std::filesystem;

class AutostartEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs of this test apart, and the remove_all clears any folder
    // a killed run left behind.
    root_ = fs::temp_directory_path() / ("tr527-autostart-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "home");
    // getenv may return null, so an unset HOME is kept as "" and restored as an empty value.
    oldHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", (root_ / "home").c_str(), 1);
    // Unset so the default HOME/.config path is tested first, whatever the runner's environment
    // holds.
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    setenv("HOME", oldHome_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(root_);
  }
  fs::path root_;
  std::string oldHome_;
};

TEST_F(AutostartEntry, FollowsXdgConfigHomeElseHome) {
  EXPECT_EQ(AutostartEntryPath(), (root_ / "home/.config/autostart/tr527.desktop").string());
  setenv("XDG_CONFIG_HOME", (root_ / "cfg").c_str(), 1);
  EXPECT_EQ(AutostartEntryPath(), (root_ / "cfg/autostart/tr527.desktop").string());
  // A relative value is not a base folder.
  setenv("XDG_CONFIG_HOME", "cfg", 1);
  EXPECT_EQ(AutostartEntryPath(), (root_ / "home/.config/autostart/tr527.desktop").string());
}

TEST_F(AutostartEntry, AppearsWithItsFolderAndGoes) {
  ASSERT_FALSE(AutostartEnabled());
  // Creation must make the missing autostart folder itself.
  ASSERT_TRUE(SetAutostart(true));  // the autostart folder does not exist yet
  EXPECT_TRUE(AutostartEnabled());
  std::string text;
  ASSERT_TRUE(ReadWholeFile(AutostartEntryPath(), text));
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_NE(text.find("\nExec=tr527 --hidden\n"), std::string::npos);
  ASSERT_TRUE(SetAutostart(false));
  EXPECT_FALSE(fs::exists(AutostartEntryPath()));
  EXPECT_TRUE(SetAutostart(false));  // removing what is not there is no failure
}

TEST_F(AutostartEntry, AnEntrySwitchedOffByTheDesktopCountsAsOff) {
  fs::create_directories(fs::path(AutostartEntryPath()).parent_path());
  // Either key marks the entry as switched off by the desktop, even though the file stays with its
  // Exec line.
  for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
    std::ofstream(AutostartEntryPath()) << "[Desktop Entry]\nExec=tr527 --hidden\n" << off << "\n";
    EXPECT_FALSE(AutostartEnabled()) << off;
  }
}

}  // namespace
}  // namespace tr527
