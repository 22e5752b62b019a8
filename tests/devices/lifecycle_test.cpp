// Stopping devices and the connection manager, link switches decided when they run, and
// calls queued for the UI thread that outlive their target. The devices run against the
// simulator on a private bus.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/debug_channel.h"
#include "devices/connection_manager.h"
#include "devices/device_scanner.h"
#include "devices/headset_device.h"
#include "devices/mouse_device.h"
#include "devices/mousepad_device.h"
#include "sim/sim_test_support.h"

namespace tr527 {
namespace {

using namespace std::chrono_literals;
using sim::Family;
using sim::LinkKind;

// The poster of a UI thread that has not got round to its queue yet.
class LaterQueue {
 public:
  ConnectionManager::UiPoster Poster() {
    return [this](std::function<void()> fn) {
      std::lock_guard lock(m_);
      q_.push_back(std::move(fn));
    };
  }
  size_t Run() {
    std::vector<std::function<void()>> q;
    {
      std::lock_guard lock(m_);
      q.swap(q_);
    }
    for (auto& f : q) f();
    return q.size();
  }

 private:
  std::mutex m_;
  std::vector<std::function<void()>> q_;
};

template <typename Fn>
std::chrono::milliseconds Timed(Fn&& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

class Lifecycle : public ::testing::Test {
 protected:
  // Starting devices load profiles: keep them out of the user's folders.
  void SetUp() override {
    ASSERT_FALSE(bus_.folder().empty());
    if (const char* old = getenv("XDG_DATA_HOME")) oldData_ = old;
    setenv("XDG_DATA_HOME", (bus_.folder() + "-data").c_str(), 1);
  }
  void TearDown() override {
    scanner_.reset();
    manager_.reset();
    if (oldData_.empty())
      unsetenv("XDG_DATA_HOME");
    else
      setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
  }
  // A manager whose UI calls run at once on the link worker, and a scan that hands it
  // every slot event without waiting for the link work.
  void StartManager(ConnectionManager::UiPoster poster = nullptr) {
    manager_ = std::make_unique<ConnectionManager>(nullptr, std::move(poster));
    manager_->wirelessPollPauseMs = 20;
    manager_->CreateDevices();
    DeviceScanner::Callbacks cb;
    cb.deliver = [this](bool arrived, int slot) {
      if (arrived)
        manager_->OnDeviceArrived(slot, nullptr);
      else
        manager_->OnDeviceRemoved(slot);
      return SlotEventResult::kHandled;
    };
    scanner_ = std::make_unique<DeviceScanner>(manager_->Slots(), manager_->SlotsLock(), cb);
  }
  void Scan() { scanner_->RunCycle(); }
  std::string SlotPath(int slot) {
    std::lock_guard lock(manager_->SlotsLock());
    return manager_->Slots()[static_cast<size_t>(slot)].path;
  }
  // The command link of a device opened on one simulated link, as the manager does.
  static void OpenCommandLink(CQuilletUSBDevice& d, sim::SimDevice& device) {
    auto& ch = d.CommandChannel();
    ASSERT_EQ(
        ch.WiredLink().Open(sim::testing::InterfacePath(device, LinkKind::kCable, 4), true, true),
        1);
    ch.SetWirelessMode(1);
    ch.SetOpen(true);
  }

  sim::testing::TempBus bus_;
  sim::testing::BusVariable variable_{bus_.folder()};
  sim::Simulator sim_{bus_.folder()};
  std::unique_ptr<ConnectionManager> manager_;
  std::unique_ptr<DeviceScanner> scanner_;
  std::string oldData_;
};

constexpr int kMouse = 0;  // entry of the mouse
constexpr int kMouseCableRow = 4;
constexpr int kMouseReceiverRow = 6;

TEST_F(Lifecycle, StopDuringAStartOnASilentDeviceIsPromptAndLeavesNoLightThread) {
  ASSERT_TRUE(sim_.Plug(Family::kKeyboard, sim::LinkChoice::kCable));
  sim::SimDevice& device = sim_.device(Family::kKeyboard);
  CQuilletKeyboardDevice keyboard;
  keyboard.SetLedCount(170);
  OpenCommandLink(keyboard, device);
  device.AddFault({sim::FaultKind::kSilent, 100, -1, 0});
  keyboard.StartDevice();  // waits for the information block that never comes
  std::this_thread::sleep_for(50ms);
  EXPECT_LT(Timed([&] { keyboard.StopWorkers(); }), 200ms);
  EXPECT_FALSE(keyboard.LightThreadRunning());
  keyboard.StartLightThread();
  EXPECT_FALSE(keyboard.LightThreadRunning()) << "a stopped device starts nothing";
}

TEST(FamilyLifecycle, EachFamilyStopsItsOwnWorkersWhenDestroyed) {
  // The exit texts are the families' own: the workers ended while the family still existed.
  struct Case {
    std::function<std::unique_ptr<CQuilletFamilyDevice>()> make;
    const char* exitText;
  };
  const Case cases[] = {
      {[] { return std::make_unique<CQuilletKeyboardDevice>(); }, "KB灯光线程设定退出"},
      {[] { return std::make_unique<CQuilletMouseDevice>(); }, "MS灯光线程设定退出"},
      {[] { return std::make_unique<CQuilletMousePadDevice>(); }, "MS设备同步线程设定退出"},
      {[] { return std::make_unique<CQuilletHS6533Device>(); }, "MS设备同步线程设定退出"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> debug;
    std::mutex m;
    SetDebugSink([&](std::string_view t) {
      std::lock_guard lock(m);
      debug.emplace_back(t);
    });
    {
      auto device = c.make();
      device->StartLightThread();
      // A reader on a link that is not open idles until it is stopped.
      device->StartNotifyThread(0, device->NotifyChannel().WiredLink());
    }
    SetDebugSink(nullptr);
    EXPECT_THAT(debug, ::testing::Contains(c.exitText));
  }
}

TEST_F(Lifecycle, CableInOutInOutWhileTheReceiverIsPolledEndsOnTheRightLink) {
  // The mouse is switched off behind its receiver: every switch to the receiver polls it
  // 26 times, and the cable comes and goes meanwhile.
  for (const int cableEvents : {4, 5}) {
    SCOPED_TRACE(cableEvents);
    sim_.UnplugAll();
    StartManager();
    sim::SimDevice& mouse = sim_.device(Family::kMouse);
    mouse.SetSwitchedOn(false);
    ASSERT_TRUE(mouse.Plug(LinkKind::kReceiver));
    Scan();
    manager_->WaitForLinkWork();
    link::CommandChannel& ch = manager_->Device(kMouse)->CommandChannel();
    ASSERT_TRUE(ch.IsOpen());
    ASSERT_TRUE(ch.IsWireless());
    bool cableIn = false;
    for (int i = 0; i < cableEvents; ++i) {
      cableIn = !cableIn;
      if (cableIn)
        ASSERT_TRUE(mouse.Plug(LinkKind::kCable));
      else
        mouse.Unplug(LinkKind::kCable);
      Scan();
      if (i == 1) std::this_thread::sleep_for(60ms);  // back to the receiver: polling it
    }
    manager_->WaitForLinkWork();
    ASSERT_TRUE(ch.IsOpen());
    if (cableIn) {
      EXPECT_FALSE(ch.IsWireless());
      EXPECT_EQ(ch.WiredLink().Path(), SlotPath(kMouseCableRow));
    } else {
      EXPECT_TRUE(ch.IsWireless());
      EXPECT_EQ(ch.WirelessLink().Path(), SlotPath(kMouseReceiverRow));
    }
    scanner_.reset();
    manager_.reset();
  }
}

TEST_F(Lifecycle, ShutdownWithASilentReceiverTakesUnderASecond) {
  StartManager();
  ASSERT_TRUE(sim_.Plug(Family::kMouse, sim::LinkChoice::kBoth));
  Scan();
  manager_->WaitForLinkWork();
  CQuilletFamilyDevice& mouse = *manager_->Device(kMouse);
  ASSERT_TRUE(mouse.CommandChannel().IsOpen());
  sim::SimDevice& device = sim_.device(Family::kMouse);
  device.AddFault({sim::FaultKind::kSilent, 1000, -1, 0});
  mouse.StartDevice();              // the device's worker waits for a reply
  device.Unplug(LinkKind::kCable);  // the switch polls the silent receiver
  Scan();
  std::this_thread::sleep_for(100ms);
  scanner_.reset();
  EXPECT_LT(Timed([&] { manager_.reset(); }), 1000ms);
}

TEST_F(Lifecycle, QueuedCallsOfAManagerThatIsGoneDoNothing) {
  LaterQueue ui;
  StartManager(ui.Poster());
  ASSERT_TRUE(sim_.Plug(Family::kMousepad, sim::LinkChoice::kCable));
  bool told = false;
  manager_->OnDeviceArrived(8, [&](bool) { told = true; });  // before the scan: not claimed
  Scan();
  manager_->WaitForLinkWork();
  scanner_.reset();
  manager_.reset();
  EXPECT_GT(ui.Run(), 0u);  // the link pass posted what the UI thread was to do
  EXPECT_FALSE(told);
}

TEST(DeviceLifecycle, QueuedCallsOfADeviceThatIsGoneDoNothing) {
  LaterQueue ui;
  auto pad = std::make_unique<CQuilletMousePadDevice>();
  pad->SetUiPoster(ui.Poster());
  bool started = false;
  pad->StartDevice([&] { started = true; });
  pad->DrainIo();
  pad.reset();
  EXPECT_EQ(ui.Run(), 1u);
  EXPECT_FALSE(started);
}

}  // namespace
}  // namespace tr527
