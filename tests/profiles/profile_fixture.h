/*
 * Gives each test a fresh temporary root containing program/DefaultData, points XDG_DATA_HOME at
 * root/data and the program folder override at root/program, and captures debug channel text in
 * debug_. TearDown undoes these settings and deletes the root. The helpers build paths under the
 * root and under the source tree, write and read whole files, and fail the current test when a
 * write, read or parse fails.
 */
#pragma once
// A scratch program folder and user data folder per test, and the debug channel captured.

#include <gtest/gtest.h>
#include <json/value.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/debug_channel.h"
#include "base/environment_paths.h"
#include "profiles/json_file.h"

namespace tr527::testing {

namespace fs = std::filesystem;

class ProfileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tr527-profiles-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable string
    // and root_ is taken from it afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "program" / "DefaultData");
    // An unset variable is stored as an empty string, so TearDown unsets it again; a variable that
    // was set to an empty string is also restored as unset.
    oldXdg_ = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    SetProgramFolderOverride((root_ / "program").string());
    SetDebugSink([this](std::string_view text) { debug_.emplace_back(text); });
  }

  void TearDown() override {
    // The sink is cleared first, because the lambda captures this and debug_ goes away with the
    // fixture.
    SetDebugSink({});
    SetProgramFolderOverride("");
    if (oldXdg_.empty())
      unsetenv("XDG_DATA_HOME");
    else
      setenv("XDG_DATA_HOME", oldXdg_.c_str(), 1);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::string Path(const std::string& name) const { return (root_ / name).string(); }
  std::string DefaultData(const std::string& name) const {
    return (root_ / "program" / "DefaultData" / name).string();
  }
  static std::string Shipped(const std::string& name) {
    // TR527_SOURCE_DIR is a build-time macro, so shipped and test data files are read straight
    // from the source tree and never from the scratch root.
    return std::string(TR527_SOURCE_DIR) + "/DefaultData/" + name;
  }
  static std::string TestData(const std::string& name) {
    return std::string(TR527_SOURCE_DIR) + "/tests/profiles/data/" + name;
  }

  static void Write(const std::string& path, std::string_view text) {
    fs::create_directories(fs::path(path).parent_path());
    // ASSERT inside a void helper only returns from the helper; the calling test still continues
    // after a failed write.
    ASSERT_TRUE(WriteFileAtomically(path, text));
  }
  static std::string Read(const std::string& path) {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(path, text)) << path;
    return text;
  }
  static Json::Value Parse(std::string_view text) {
    Json::Value v;
    EXPECT_TRUE(ParseJsonText(text, v)) << text;
    return v;
  }
  // A profile file holding one device-settings object.
  static std::string Profile(std::string_view deviceObject) {
    return "{\"Device\":[" + std::string(deviceObject) + "]}";
  }

  bool DebugMentions(std::string_view needle) const {
    for (const auto& line : debug_)
      if (line.find(needle) != std::string::npos) return true;
    return false;
  }

  fs::path root_;
  std::string oldXdg_;
  std::vector<std::string> debug_;
};

}  // namespace tr527::testing
