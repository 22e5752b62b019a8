/*
 * Tests DeviceTimerProtocol, which turns timer ids into device work: reads, polls and presence
 * checks run as IO work, while starting and showing go through a UI poster. Fake entries record
 * each timer they are asked to arm as (id, ms), and fake devices count calls and note which thread
 * ran them. A Queue holds posted UI work until the test calls Run. Each test fires OnTimer by
 * hand, then calls Drain and Run so IO and UI work have finished before the armed timers and
 * counters are checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "devices/device_timer_protocol.h"

namespace tr527 {
namespace {

// selected and visible start false here, unlike the other fakes, so each test sets what it needs.
class RecordingEntry : public DeviceBarEntry {
 public:
  std::vector<std::pair<int, int>> armed;
  void ArmTimer(int id, int ms) override { armed.emplace_back(id, ms); }
  bool selected = false;
  bool visible = false;
  void KillTimer(int) override {}
  bool IsSelected() const override { return selected; }
  bool IsVisible() const override { return visible; }
};

// Only repaints are counted; every other override is an inert answer.
class CountingPage : public DevicePageView {
 public:
  int repaints = 0;
  std::vector<PageControl> ContainerChildren() const override { return {}; }
  std::vector<PageControl> PanelChildren(int) const override { return {}; }
  void SetLightColour(int, uint32_t, uint8_t, bool) override {}
  bool IsPanelChildVisible(int) const override { return true; }
  bool SelectFunctionTabs(int, int) override { return false; }
  void RepaintKeyPanel() override { ++repaints; }
};

class RecordingOwner : public DeviceOwner {
 public:
  std::vector<std::pair<int, int>> calls;
  void ShowHideEntry(int entry, int lParam) override { calls.emplace_back(entry, lParam); }
};

// The atomics are read by the test thread while work may run on another thread. readThread and
// startThread record which thread ran the read and the start.
class ScriptedDevice : public CQuilletUSBDevice {
 public:
  std::atomic<int> starts{0};
  std::atomic<int> polls{0};
  std::atomic<int> online{1};
  std::atomic<std::thread::id> readThread;
  std::atomic<std::thread::id> startThread;
  void ReadDeviceState() override { readThread = std::this_thread::get_id(); }
  void CompleteStart() override {
    startThread = std::this_thread::get_id();
    ++starts;
  }
  void PollPower() override { ++polls; }
  int frames = 0;
  void StreamFrame() override { ++frames; }
  // online lets a test switch the wireless answer between checks.
  int IsWirelessOnline() override { return online; }
};

// The UI poster of the tests queues calls and runs them when asked, like an event loop.
class Queue {
 public:
  // Posts can arrive from the IO thread, so pushes are taken under the lock.
  DeviceTimerProtocol::UiPoster Poster() {
    return [this](std::function<void()> fn) {
      std::lock_guard lock(m_);
      q_.push_back(std::move(fn));
    };
  }
  // The queue is swapped out under the lock and the calls run after it is released. Work posted
  // while running waits for the next Run and cannot deadlock on the non-recursive mutex.
  void Run() {
    std::vector<std::function<void()>> q;
    {
      std::lock_guard lock(m_);
      q.swap(q_);
    }
    for (auto& f : q) f();
  }

 private:
  std::mutex m_;
  std::vector<std::function<void()>> q_;
};

TEST(TimerProtocol, WiredConnectionReadsOnTheWorkerAndStartsOnTheUiThread) {
  ScriptedDevice d;
  d.SetBatteryPowered(1);
  d.CommandChannel().SetOpen(true);
  RecordingEntry entry;
  Queue ui;
  d.SetUiPoster(ui.Poster());
  DeviceTimerProtocol p(d, entry, 0, ui.Poster());
  // A wired connect on a battery device: the read must run off the test thread and the start on
  // it, the thread that runs the UI queue.
  p.OnTimer(DeviceTimerProtocol::kTimerConnect);
  p.Drain();
  ui.Run();
  EXPECT_EQ(d.starts, 1);
  EXPECT_NE(d.readThread.load(), std::this_thread::get_id());
  EXPECT_EQ(d.startThread.load(), std::this_thread::get_id());
  // After connecting, 1000 is armed at 5 ms and 1005 at 50 ms.
  EXPECT_EQ(entry.armed, (std::vector<std::pair<int, int>>{{1000, 5}, {1005, 50}}));
  entry.armed.clear();
  p.OnTimer(DeviceTimerProtocol::kTimerFrame);
  // While the channel is open, each frame re-arms 1000 at 10 ms.
  EXPECT_EQ(entry.armed, (std::vector<std::pair<int, int>>{{1000, 10}}));
  d.CommandChannel().SetOpen(false);
  entry.armed.clear();
  p.OnTimer(DeviceTimerProtocol::kTimerFrame);
  EXPECT_TRUE(entry.armed.empty()) << "the frame timer stops with the channel";
}

TEST(TimerProtocol, OfflineWirelessDeviceHidesAndTriesAgain) {
  ScriptedDevice d;
  RecordingOwner owner;
  d.SetOwnerWindow(&owner);
  d.CommandChannel().SetOpen(true);
  d.CommandChannel().SetWirelessMode(2);
  d.online = 0;
  RecordingEntry entry;
  entry.visible = true;
  Queue ui;
  d.SetUiPoster(ui.Poster());
  // Entry index 3 is the first value the owner receives in each ShowHideEntry call below.
  DeviceTimerProtocol p(d, entry, 3, ui.Poster());
  p.OnTimer(DeviceTimerProtocol::kTimerConnect);
  p.Drain();
  ui.Run();
  EXPECT_EQ(d.starts, 0);
  EXPECT_EQ(owner.calls, (std::vector<std::pair<int, int>>{{3, 0}}));
  // Offline: nothing is started, entry 3 is hidden, and 1001 is armed to try again after 3000 ms.
  EXPECT_EQ(entry.armed, (std::vector<std::pair<int, int>>{{1001, 3000}}));

  d.online = 1;
  entry.armed.clear();
  p.OnTimer(DeviceTimerProtocol::kTimerConnect);
  p.Drain();
  ui.Run();
  // Drained and run twice, so work queued by the first round also finishes before the checks.
  p.Drain();
  ui.Run();
  EXPECT_EQ(d.starts, 1);
  EXPECT_EQ(owner.calls, (std::vector<std::pair<int, int>>{{3, 0}, {3, 1}}));
  // Online again: the start runs once, entry 3 is shown, and 1000 at 5 ms and 1007 at 2000 ms are
  // armed.
  EXPECT_EQ(entry.armed, (std::vector<std::pair<int, int>>{{1000, 5}, {1007, 2000}}));
}

TEST(TimerProtocol, PowerPollSkipsWhilePausedButKeepsItsRhythm) {
  ScriptedDevice d;
  d.SetBatteryPowered(1);
  d.SetPowerPollSuspended(1);
  RecordingEntry entry;
  // No UI poster is passed; this test only watches polls and arming.
  DeviceTimerProtocol p(d, entry, 0, nullptr);
  p.OnTimer(DeviceTimerProtocol::kTimerPower);
  p.Drain();
  EXPECT_EQ(d.polls, 0);
  d.SetPowerPollSuspended(0);
  p.OnTimer(DeviceTimerProtocol::kTimerPower);
  p.Drain();
  EXPECT_EQ(d.polls, 1);
  // Both firings re-arm 1005 at 5000 ms, though the first skipped the poll.
  EXPECT_EQ(entry.armed, (std::vector<std::pair<int, int>>{{1005, 5000}, {1005, 5000}}));
}

TEST(TimerProtocol, FrameTimerRestsWhileNoFramesAreWantedAndStartsAgainOnDemand) {
  ScriptedDevice d;
  CountingPage page;
  d.SetPageView(&page);
  d.CommandChannel().SetOpen(true);
  RecordingEntry entry;
  entry.selected = true;
  Queue ui;
  d.SetUiPoster(ui.Poster());
  DeviceTimerProtocol p(d, entry, 0, ui.Poster());
  p.OnTimer(DeviceTimerProtocol::kTimerConnect);
  p.Drain();
  ui.Run();
  // Without battery power, connecting arms only the frame timer, unlike the wired test's extra
  // 1005.
  ASSERT_EQ(entry.armed, (std::vector<std::pair<int, int>>{{1000, 5}}));

  p.OnTimer(DeviceTimerProtocol::kTimerFrame);
  EXPECT_EQ(d.frames, 1);
  // The entry is selected, so the frame also repaints the key panel.
  EXPECT_EQ(page.repaints, 1);

  // The window is hidden: the next run does nothing and does not come back.
  d.SetPageVisible(false);
  ui.Run();
  entry.armed.clear();
  p.OnTimer(DeviceTimerProtocol::kTimerFrame);
  EXPECT_EQ(d.frames, 1);
  EXPECT_EQ(page.repaints, 1);
  EXPECT_TRUE(entry.armed.empty());

  // Shown again: the timer starts at once, once however often the flags say so.
  d.SetPageVisible(true);
  d.SetPreviewEnabled(1);
  ui.Run();
  EXPECT_EQ(entry.armed, (std::vector<std::pair<int, int>>{{1000, 0}}));
  d.SetPreviewEnabled(0);
  d.SetPreviewEnabled(1);
  ui.Run();
  EXPECT_EQ(entry.armed.size(), 1u) << "an armed timer is not restarted";
  p.OnTimer(DeviceTimerProtocol::kTimerFrame);
  EXPECT_EQ(d.frames, 2);
  EXPECT_EQ(page.repaints, 2);

  // Preview enabled but the entry not selected: frames, no repaint.
  entry.selected = false;
  p.OnTimer(DeviceTimerProtocol::kTimerFrame);
  EXPECT_EQ(d.frames, 3);
  EXPECT_EQ(page.repaints, 2);

  // A device that was never started gets no frame timer from a demand.
  ScriptedDevice idle;
  idle.CommandChannel().SetOpen(true);
  RecordingEntry idleEntry;
  // Entry index 1, and no connect timer ever fired for idle.
  DeviceTimerProtocol q(idle, idleEntry, 1, ui.Poster());
  idle.SetPageVisible(false);
  idle.SetPageVisible(true);
  ui.Run();
  EXPECT_TRUE(idleEntry.armed.empty());
}

// A device that does not answer: each power poll waits until the test lets it go.
class SilentDevice : public CQuilletUSBDevice {
 public:
  std::atomic<int> polls{0};
  std::atomic<int> onlineChecks{0};
  void PollPower() override {
    ++polls;
    std::unique_lock lock(m_);
    // Blocks the IO thread until Release, so any later power task would queue behind this one.
    cv_.wait(lock, [this] { return released_; });
  }
  // Always reports offline and counts each check.
  int IsWirelessOnline() override {
    ++onlineChecks;
    return 0;
  }
  void Release() {
    {
      std::lock_guard lock(m_);
      released_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool released_ = false;
};

TEST(TimerProtocol, ASilentDeviceHasOneTaskOfEachPeriodicKindAtATime) {
  SilentDevice d;
  d.SetBatteryPowered(1);
  d.CommandChannel().SetOpen(true);
  d.CommandChannel().SetWirelessMode(2);
  RecordingEntry entry;
  Queue ui;
  DeviceTimerProtocol p(d, entry, 0, ui.Poster());
  // Ten firings of each timer while the first power poll is stuck.
  for (int i = 0; i < 10; ++i) {
    p.OnTimer(DeviceTimerProtocol::kTimerPower);
    p.OnTimer(DeviceTimerProtocol::kTimerWireless);
  }
  EXPECT_LE(d.PendingIo(), 2u);  // one of each kind, however often the timers fire
  d.Release();
  p.Drain();
  ui.Run();
  // Ten firings ran one poll and one check, so skipped firings are not queued for later.
  EXPECT_EQ(d.polls, 1);
  EXPECT_EQ(d.onlineChecks, 1);
  // Once a task has ended, its timer posts the next one.
  p.OnTimer(DeviceTimerProtocol::kTimerPower);
  p.OnTimer(DeviceTimerProtocol::kTimerWireless);
  p.Drain();
  EXPECT_EQ(d.polls, 2);
  EXPECT_EQ(d.onlineChecks, 2);
  // Eleven arms of 1005 at 5000 ms: ten from the loop and one after the release.
  EXPECT_EQ(std::count(entry.armed.begin(), entry.armed.end(), std::make_pair(1005, 5000)), 11)
      << "the timer keeps its rhythm while it skips";
}

}  // namespace
}  // namespace tr527
