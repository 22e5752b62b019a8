// A process killed while it saves a profile never leaves a torn file behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "profile_fixture.h"
#include "profiles/mouse_profiledata.h"

namespace tr527::testing {
namespace {

using ProfileCrash = ProfileFixture;

// Two settings that differ in size, so a torn write would show.
LightSetting Version(int v) { return LightSetting{.SelectItem = static_cast<uint8_t>(v)}; }

TEST_F(ProfileCrash, KilledWhileSavingLeavesOldOrNewContent) {
  // On disk: each save's flush keeps a write in progress for a while, so many kills land
  // between creating the temporary file and renaming it.
  const fs::path folder = root_;
  const std::string path = Path("p.Json");
  Write(path, Read(Shipped("mouse.Json")));  // small: many saves per round
  constexpr int kKills = 200;
  std::mt19937 random(527);
  int killedMidLoop = 0;
  // Loaded once; every child inherits it and only saves.
  CMouseProfiledata doc;
  doc.SetProfilePath(path);
  doc.LoadDeviceData(path);

  for (int round = 0; round < kKills; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      for (int i = 0;; ++i) {
        doc.SetLightInfo(Version(i % 2 ? 1 : 2));
        // Every few saves, a larger tree: the file's length changes too.
        doc.SetKeyList(std::vector<KeyRecord>(i % 3 ? 11 : 40, KeyRecord{}));
        if (!doc.Save()) _exit(3);
        // Running: the parent's clock starts after the first save.
        const char go = 1;
        if (i == 0 && write(ready[1], &go, 1) != 1) _exit(2);
      }
    }
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++killedMidLoop;

    Json::Value root;
    ASSERT_EQ(ReadJsonFileState(path, root), JsonFileState::kValid) << "round " << round;
    const int select = root["Device"][0]["LightInfo"]["SelectItem"].asInt();
    const Json::ArrayIndex keys = root["Device"][0]["KeyList"].size();
    EXPECT_TRUE(select == 1 || select == 2) << round;
    EXPECT_TRUE(keys == 11 || keys == 40) << round;
    EXPECT_FALSE(fs::exists(path + ".bak")) << round;
  }
  EXPECT_EQ(killedMidLoop, kKills);
  // Temporary files left behind show kills that landed between creating and renaming one.
  int tornWrites = 0;
  const std::string prefix = TemporaryNamePrefix(path);
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.path().filename().string().starts_with(prefix)) continue;
    ++tornWrites;
    fs::remove(entry.path());
  }
  fs::remove(path);
  RecordProperty("kills", killedMidLoop);
  RecordProperty("killed_mid_write", tornWrites);
  std::printf("%d kills, %d of them during a write\n", killedMidLoop, tornWrites);
}

}  // namespace
}  // namespace tr527::testing
