// The device-bar entry's timers as the entry sees them: which timers each run arms, when
// the owner window is told to show or hide the entry, the presence misses, the debug texts.
// The device is scripted; the bus tests are in power_presence_test.cpp.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "base/debug_channel.h"
#include "devices/connection_manager.h"
#include "devices/device_timer_protocol.h"
#include "devices/ui_queue.h"

namespace tr527 {
namespace {

using Armed = std::vector<std::pair<int, int>>;
using Calls = std::vector<std::pair<int, int>>;

// Records each ArmTimer call as an (id, ms) pair so tests can compare the armed list. KillTimer
// records nothing, so the list only grows until a test clears it. IsVisible reports the visible
// field, which Owner sets.
class Entry : public DeviceBarEntry {
 public:
  Armed armed;
  bool visible = false;
  void ArmTimer(int id, int ms) override { armed.emplace_back(id, ms); }
  void KillTimer(int) override {}
  bool IsSelected() const override { return false; }
  bool IsVisible() const override { return visible; }
};

// The owner window shows and hides the entry, as message 3331 does.
class Owner : public DeviceOwner {
 public:
  explicit Owner(Entry& entry) : entry_(entry) {}
  Calls calls;
  // Logs every call with its index. Any nonzero lParam makes the entry visible and zero hides it,
  // so a later timer sees the visibility the protocol asked for.
  void ShowHideEntry(int index, int lParam) override {
    calls.emplace_back(index, lParam);
    entry_.visible = lParam != 0;
  }

 private:
  Entry& entry_;
};

// Counts CompleteStart and PollPower calls. IsWirelessOnline returns online, which tests set to 1
// for a present device and 0 for an absent one.
class Scripted : public CQuilletUSBDevice {
 public:
  std::atomic<int> online{0};
  std::atomic<int> polls{0};
  std::atomic<int> starts{0};
  void CompleteStart() override { ++starts; }
  void PollPower() override { ++polls; }
  int IsWirelessOnline() override { return online; }
};

// Installs a debug sink for as long as the object lives and removes it in the destructor, so an
// instance scoped to one step sees only that step's texts. The mutex guards texts_ between the
// sink and Has.
class DebugTexts {
 public:
  DebugTexts() {
    SetDebugSink([this](std::string_view t) {
      std::lock_guard lock(m_);
      texts_.emplace_back(t);
    });
  }
  ~DebugTexts() { SetDebugSink(nullptr); }
  bool Has(const std::string& text) {
    std::lock_guard lock(m_);
    for (const auto& t : texts_)
      if (t == text) return true;
    return false;
  }

 private:
  std::mutex m_;
  std::vector<std::string> texts_;
};

class EntryTimers : public ::testing::Test {
 protected:
  // Wires the owner window and the poster before any timer fires. The channel is opened because
  // the last test shows that a closed channel gets no presence timer.
  void SetUp() override {
    d_.SetOwnerWindow(&owner_);
    d_.SetUiPoster(ui_.Poster());
    d_.CommandChannel().SetOpen(true);
  }
  // Mode 2 is how these tests select the wireless link; the connection table below uses 1 for
  // wired.
  void Wireless() { d_.CommandChannel().SetWirelessMode(2); }
  // Runs the timer handler, then the UI work it posted, so effects that the protocol queues are in
  // place before the assertions.
  void Fire(int id) {
    p_.OnTimer(id);
    ui_.RunAll(d_);
  }

  static constexpr int kIndex = 2;
  Scripted d_;
  Entry entry_;
  Owner owner_{entry_};
  UiQueue ui_;
  // Declared after d_, entry_ and ui_ because members are built in declaration order, and p_ is
  // constructed from those three.
  DeviceTimerProtocol p_{d_, entry_, kIndex, ui_.Poster()};
};

// Absent wireless device: timer 1001 is rearmed at 3000 ms and each run adds a presence miss. The
// owner is called (2, 0) only when the entry is visible, and the device is never started.
TEST_F(EntryTimers, ConnectionTimerOfAnAbsentWirelessDeviceHidesOnlyAVisibleEntryAndRetries) {
  Wireless();
  // Hidden (as created): no message, a miss, again in 3000 ms.
  Fire(DeviceTimerProtocol::kTimerConnect);
  EXPECT_TRUE(owner_.calls.empty());
  EXPECT_EQ(entry_.armed, (Armed{{1001, 3000}}));
  EXPECT_EQ(entry_.PresenceMisses(), 1);
  EXPECT_EQ(d_.starts, 0);
  // Visible: hidden with 3331/0.
  entry_.visible = true;
  entry_.armed.clear();
  Fire(DeviceTimerProtocol::kTimerConnect);
  EXPECT_EQ(owner_.calls, (Calls{{kIndex, 0}}));
  EXPECT_FALSE(entry_.visible);
  EXPECT_EQ(entry_.armed, (Armed{{1001, 3000}}));
  EXPECT_EQ(entry_.PresenceMisses(), 2);
  EXPECT_EQ(d_.starts, 0);
}

// Misses count 1 to 19, the twentieth wraps the count to 0 and the next gives 1. Once the device
// answers, the count resets and the entry is shown with (kIndex, 1).
TEST_F(EntryTimers, PresenceMissesWrapAtTwentyAndAnAnswerResetsThem) {
  Wireless();
  for (int i = 0; i < 19; ++i) Fire(DeviceTimerProtocol::kTimerConnect);
  EXPECT_EQ(entry_.PresenceMisses(), 19);
  Fire(DeviceTimerProtocol::kTimerConnect);
  EXPECT_EQ(entry_.PresenceMisses(), 0);
  Fire(DeviceTimerProtocol::kTimerConnect);
  EXPECT_EQ(entry_.PresenceMisses(), 1);
  d_.online = 1;
  Fire(DeviceTimerProtocol::kTimerConnect);
  EXPECT_EQ(entry_.PresenceMisses(), 0);
  EXPECT_EQ(owner_.calls.back(), std::make_pair(kIndex, 1));
}

// Every row builds its own objects so armed timers and owner calls do not carry over. Timer 1000
// at 5 ms is always armed, 1005 at 50 ms only on battery, and 1007 at 2000 ms plus a show call
// only on wireless.
TEST_F(EntryTimers, ConnectionTimerStartsTheDeviceAndArmsTheTimersItsLinkAndPowerCallFor) {
  struct Row {
    bool wireless;
    bool battery;
    Armed armed;
    Calls calls;
  };
  const Row rows[] = {
      {false, false, {{1000, 5}}, {}},
      {false, true, {{1000, 5}, {1005, 50}}, {}},
      {true, false, {{1000, 5}, {1007, 2000}}, {{kIndex, 1}}},
      {true, true, {{1000, 5}, {1005, 50}, {1007, 2000}}, {{kIndex, 1}}},
  };
  for (const Row& row : rows) {
    Scripted d;
    Entry entry;
    Owner owner(entry);
    UiQueue ui;
    d.SetOwnerWindow(&owner);
    d.SetUiPoster(ui.Poster());
    d.SetBatteryPowered(row.battery);
    d.CommandChannel().SetOpen(true);
    d.CommandChannel().SetWirelessMode(row.wireless ? 2 : 1);
    d.online = 1;
    DeviceTimerProtocol p(d, entry, kIndex, ui.Poster());
    p.OnTimer(DeviceTimerProtocol::kTimerConnect);
    ui.RunAll(d);
    const std::string what =
        std::string(row.wireless ? "wireless" : "wired") + (row.battery ? ", battery" : ", mains");
    EXPECT_EQ(d.starts, 1) << what;
    EXPECT_EQ(entry.armed, row.armed) << what;
    EXPECT_EQ(owner.calls, row.calls) << what;
  }
}

// Battery: poll, then rearm 1005 at 5000 ms. Mains: the poll still happens, but nothing is
// rearmed.
TEST_F(EntryTimers, PowerTimerPollsAndComesBackOnlyWhileBatteryPowered) {
  d_.SetBatteryPowered(1);
  Fire(DeviceTimerProtocol::kTimerPower);
  EXPECT_EQ(d_.polls, 1);
  EXPECT_EQ(entry_.armed, (Armed{{1005, 5000}}));
  d_.SetBatteryPowered(0);
  entry_.armed.clear();
  Fire(DeviceTimerProtocol::kTimerPower);
  EXPECT_EQ(d_.polls, 2);
  EXPECT_TRUE(entry_.armed.empty());
}

// On wireless the presence timer rearms 1007 at 3000 ms in every step. The owner is called only
// when presence differs from visibility, and power is polled only when a hidden entry's device
// comes back.
TEST_F(EntryTimers, PresenceTimerShowsAndHidesOnChangeOnlyAndPollsPowerOnReturn) {
  Wireless();
  d_.SetBatteryPowered(1);
  struct Step {
    int online;
    bool visibleBefore;
    Calls calls;
    int polls;
    const char* debug;
  };
  const Step steps[] = {
      {1, true, {}, 0, nullptr},  // there and shown: nothing to do
      {0, true, {{kIndex, 0}}, 0, "2.4gcesvdfherhue"},
      {0, false, {}, 0, nullptr},
      {1, false, {{kIndex, 1}}, 1, "2.4gcesvdfherhue  12312423 123342341"},
  };
  // Each step resets the visibility, calls, armed list and poll count, and gets its own
  // DebugTexts, so the expectations apply to that one firing.
  for (const Step& s : steps) {
    DebugTexts debug;
    d_.online = s.online;
    entry_.visible = s.visibleBefore;
    owner_.calls.clear();
    entry_.armed.clear();
    d_.polls = 0;
    Fire(DeviceTimerProtocol::kTimerWireless);
    const std::string what =
        "online " + std::to_string(s.online) + (s.visibleBefore ? ", shown" : ", hidden");
    EXPECT_EQ(owner_.calls, s.calls) << what;
    EXPECT_EQ(d_.polls, s.polls) << what;
    EXPECT_EQ(entry_.armed, (Armed{{1007, 3000}})) << what;
    if (s.debug) {
      EXPECT_TRUE(debug.Has(s.debug)) << what;
    }
  }
}

// Without Wireless() the presence timer leaves a debug text and arms nothing. StartPresenceTimer
// arms 1007 only while the channel is open.
TEST_F(EntryTimers, PresenceTimerOnACableOnlySaysSoAndEndsAndAClosedChannelGetsNone) {
  {
    DebugTexts debug;
    Fire(DeviceTimerProtocol::kTimerWireless);
    EXPECT_TRUE(debug.Has("2.4gcesvdfherhue  12312423"));
    EXPECT_TRUE(entry_.armed.empty());
    EXPECT_TRUE(owner_.calls.empty());
  }
  Wireless();
  d_.CommandChannel().SetOpen(false);
  p_.StartPresenceTimer(2000);
  EXPECT_TRUE(entry_.armed.empty());
  d_.CommandChannel().SetOpen(true);
  p_.StartPresenceTimer(2000);
  EXPECT_EQ(entry_.armed, (Armed{{1007, 2000}}));
}

// Two visible entries keep the membership set by joinAll. When one or none is visible, every
// device's membership is cleared, even after rejoining.
TEST(SyncLightingChoice, FewerThanTwoVisibleEntriesTakeEveryDeviceOutOfSynchronisedLighting) {
  ConnectionManager manager(nullptr, nullptr);
  manager.CreateDevices();
  auto joinAll = [&] {
    for (size_t i = 0; i < kDefinitionCount; ++i)
      manager.Device(i)->CommandChannel().SetSyncLightingMember(true);
  };
  auto members = [&] {
    int n = 0;
    for (size_t i = 0; i < kDefinitionCount; ++i)
      n += manager.Device(i)->CommandChannel().SyncLightingMember() ? 1 : 0;
    return n;
  };
  manager.ShowDeviceEntry(0, true, true);
  joinAll();
  manager.ShowDeviceEntry(1, true, false);
  EXPECT_EQ(members(), 4) << "two visible: synchronised lighting stays";
  manager.HideDeviceEntry(0);
  EXPECT_EQ(members(), 0) << "one visible";
  joinAll();
  manager.HideDeviceEntry(1);
  EXPECT_EQ(members(), 0) << "none visible";
}

}  // namespace
}  // namespace tr527
