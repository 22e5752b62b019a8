/*
 * Drives device discovery end to end: virtual interfaces are plugged onto a private bus, a
 * DeviceScanner scans the manager's slots, and its deliver callback hands arrivals and removals to
 * the ConnectionManager. Each plugged interface gets a Responder thread that answers command
 * requests, so channels can open. FakeBar records what the manager shows: armed timers, the
 * no-device hint and reported problems. The tests check which slots arrive and which device object
 * claims them, and how the mouse channel switches between cable and receiver. They also cover
 * selection after removal, skipped enumeration, retry backoff, and how promptly the scan thread
 * reacts and stops.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "devices/connection_manager.h"
#include "devices/device_scanner.h"
#include "link/command_channel.h"
#include "link/virtual_bus.h"
#include "sim/canned_descriptors.h"

namespace tr527 {
namespace {

using namespace std::chrono_literals;

// Entries come from a fixed array by bar index, so indices must stay below 4.
class FakeBar : public DeviceBarView {
 public:
  struct Entry : DeviceBarEntry {
    std::vector<std::pair<int, int>> armed;
    void ArmTimer(int id, int ms) override { armed.emplace_back(id, ms); }
    void KillTimer(int) override {}
    bool IsSelected() const override { return false; }
    bool IsVisible() const override { return false; }
  };
  std::array<Entry, 4> entries;
  bool hint = true;
  std::vector<std::string> problems;
  int problemsCleared = 0;
  PowerIndicator* CreatePowerIndicator(int, int) override { return nullptr; }
  DeviceBarEntry* CreateEntry(int index, CQuilletFamilyDevice&) override {
    return &entries[static_cast<size_t>(index)];
  }
  void SetEntryShown(int, bool, bool) override {}
  void ShowNoDeviceHint(bool show) override { hint = show; }
  void SetSeveralVisible(bool) override {}
  void CloseChildWindows() override {}
  // Problems and clears are counted, so a failure can be checked as reported once and cleared
  // once.
  void ReportProblem(const std::string& text) override { problems.push_back(text); }
  void ClearProblem() override { ++problemsCleared; }
};

// Answers every request of the command protocol at once: echo, status 0, and "online".
class Responder {
 public:
  explicit Responder(link::VirtualInterface& device)
      : device_(device), thread_([this](std::stop_token stop) {
          uint8_t in[64];
          while (!stop.stop_requested()) {
            size_t n = 0;
            int connection = 0;
            // A 50 ms receive time-out lets the loop see the stop request; reports under 8 bytes
            // or without the command report id are dropped.
            if (!device_.ReceiveReport(in, sizeof in, &n, 50, &connection)) continue;
            if (n < 8 || in[0] != sim::kCommandReportId) continue;
            uint8_t out[64] = {};
            // The request is echoed in a 64-byte report on the connection it came from.
            std::copy(in, in + n, out);
            out[7] = 0;
            out[8] = 0xFF;
            device_.SendInputReportTo(connection, out, sizeof out);
          }
        }) {}
  ~Responder() {
    // Stop is requested first, then Cancel is called on the device; the jthread member joins as it
    // is destroyed.
    thread_.request_stop();
    device_.Cancel();
  }

 private:
  // Held by reference, so the interface must outlive its Responder; Unplug and TearDown drop the
  // responders first.
  link::VirtualInterface& device_;
  std::jthread thread_;
};

class Discovery : public ::testing::Test {
 protected:
  void SetUp() override {
    bus_ = std::filesystem::temp_directory_path() /
           ("tr527-disc-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(link::CreateVirtualBus(bus_.string()));
    setenv("TR527_VIRTUAL_BUS", bus_.c_str(), 1);
    manager_ = std::make_unique<ConnectionManager>(&bar_, nullptr);
    manager_->wirelessPollPauseMs = 5;
    manager_->CreateDevices();
    DeviceScanner::Callbacks cb;
    // A removal finishes, link work included, before the scan continues; an arrival that cannot
    // open is answered with retry later.
    cb.deliver = [this](bool arrived, int slot) {
      events_.emplace_back(arrived, slot);
      if (!arrived) {
        manager_->OnDeviceRemoved(slot);
        manager_->WaitForLinkWork();
        return SlotEventResult::kHandled;
      }
      return Arrive(slot) ? SlotEventResult::kHandled : SlotEventResult::kRetryLater;
    };
    cb.firstPassDone = [this] { ++firstPass_; };
    // The scanner works on the manager's slot table under the manager's lock.
    scanner_ = std::make_unique<DeviceScanner>(manager_->Slots(), manager_->SlotsLock(), cb);
  }
  void TearDown() override {
    // The scanner holds references into the manager, so it is destroyed first.
    scanner_.reset();
    manager_.reset();
    responders_.clear();
    devices_.clear();
    unsetenv("TR527_VIRTUAL_BUS");
    std::filesystem::remove_all(bus_);
  }
  link::VirtualInterface& Plug(
      const std::string& name, uint16_t product,
      std::span<const uint8_t> descriptor = sim::KeyboardInterfaceDescriptor()) {
    link::VirtualIdentity id;
    id.vendorId = 0x320F;
    id.productId = product;
    id.interfaceNumber = 1;
    auto d = link::VirtualInterface::Create(bus_.string(), name, id, descriptor.data(),
                                            descriptor.size());
    EXPECT_TRUE(d);
    responders_[name] = std::make_unique<Responder>(*d);
    devices_[name] = std::move(d);
    return *devices_[name];
  }
  void Unplug(const std::string& name) {
    responders_.erase(name);
    devices_.erase(name);
  }
  // The manager's UI calls run inline here (no poster): the answer comes from its worker.
  bool Arrive(int slot) {
    std::promise<bool> opened;
    std::future<bool> answer = opened.get_future();
    manager_->OnDeviceArrived(slot, [&opened](bool ok) { opened.set_value(ok); });
    return answer.get();
  }
  std::vector<int> Arrived() const {
    std::vector<int> out;
    for (auto [a, s] : events_)
      if (a) out.push_back(s);
    return out;
  }

  FakeBar bar_;
  std::filesystem::path bus_;
  std::unique_ptr<ConnectionManager> manager_;
  std::unique_ptr<DeviceScanner> scanner_;
  std::map<std::string, std::unique_ptr<Responder>> responders_;
  std::map<std::string, std::unique_ptr<link::VirtualInterface>> devices_;
  std::vector<std::pair<bool, int>> events_;
  int firstPass_ = 0;
};

TEST_F(Discovery, WiredKeyboardClaimsItsTwoRowsAndOneObject) {
  Plug("kbd", 0x505B);
  CQuilletFamilyDevice* keyboard = manager_->Device(1);
  scanner_->RunCycle();
  // One keyboard interface fills slots 0 and 1, both served by the same device-1 object.
  EXPECT_EQ(Arrived(), (std::vector<int>{0, 1}));
  EXPECT_EQ(manager_->Device(1), keyboard);
  EXPECT_TRUE(keyboard->CommandChannel().IsOpen());
  EXPECT_TRUE(keyboard->NotifyLinkOpen(kKindKeyboard));
  EXPECT_TRUE(manager_->EntryVisible(1));
  EXPECT_EQ(manager_->CurrentEntry(), 1);
  EXPECT_FALSE(bar_.hint);
  ASSERT_FALSE(bar_.entries[1].armed.empty());
  // The latest arm on entry 1 is timer 1001 for 500 ms.
  EXPECT_EQ(bar_.entries[1].armed.back(), std::make_pair(1001, 500));
  scanner_->RunCycle();  // claimed interfaces are not claimed again
  EXPECT_EQ(events_.size(), 2u);
}

TEST_F(Discovery, RightNumbersButAnotherUsagePageClaimNothing) {
  const auto canned = sim::KeyboardInterfaceDescriptor();
  std::vector<uint8_t> patched(canned.begin(), canned.end());
  // The vendor collection's usage page 0xFF1C becomes 0xFF00.
  for (size_t i = 0; i + 2 < patched.size(); ++i) {
    if (patched[i] == 0x06 && patched[i + 1] == 0x1C && patched[i + 2] == 0xFF) patched[i + 1] = 0;
  }
  Plug("odd", 0x505B, patched);
  scanner_->RunCycle();
  EXPECT_EQ(Arrived(), std::vector<int>{1});  // only the consumer collection matches
  // With no matching vendor collection, the command channel stays closed.
  EXPECT_FALSE(manager_->Device(1)->CommandChannel().IsOpen());
}

TEST_F(Discovery, CableAndReceiverOfTheMouse) {
  CQuilletFamilyDevice* mouse = manager_->Device(0);
  Plug("receiver", 0x221D);
  scanner_->RunCycle();
  link::CommandChannel& ch = mouse->CommandChannel();
  // Through the receiver the channel is wireless with 24-byte chunks. The cable makes it wired
  // with 56, and unplugging the cable returns it to the receiver, all on the same object.
  EXPECT_TRUE(ch.IsOpen());
  EXPECT_TRUE(ch.IsWireless());
  EXPECT_EQ(ch.ChunkLength(), 24);

  Plug("cable", 0x221C);
  scanner_->RunCycle();
  // Waits for the manager to finish switching links before the channel is inspected.
  manager_->WaitForLinkWork();
  EXPECT_TRUE(ch.IsOpen());
  EXPECT_FALSE(ch.IsWireless());
  EXPECT_EQ(ch.ChunkLength(), 56);

  Unplug("cable");
  scanner_->RunCycle();
  manager_->WaitForLinkWork();
  EXPECT_TRUE(ch.IsOpen());
  EXPECT_TRUE(ch.IsWireless());
  EXPECT_EQ(ch.ChunkLength(), 24);
  EXPECT_EQ(manager_->Device(0), mouse);
}

TEST_F(Discovery, ReceiverPluggedWhileTheCableIsInChangesNothing) {
  Plug("cable", 0x221C);
  scanner_->RunCycle();
  link::CommandChannel& ch = manager_->Device(0)->CommandChannel();
  ASSERT_FALSE(ch.IsWireless());
  const std::string wiredPath = ch.WiredLink().Path();
  Plug("receiver", 0x221D);
  scanner_->RunCycle();
  manager_->WaitForLinkWork();
  // With the cable in, a receiver arrival keeps the wired path and never opens the wireless link.
  EXPECT_FALSE(ch.IsWireless());
  EXPECT_EQ(ch.WiredLink().Path(), wiredPath);
  EXPECT_FALSE(ch.WirelessLink().IsOpen());
}

TEST_F(Discovery, RemovingTheSelectedDeviceSelectsTheNextOrShowsTheHint) {
  Plug("kbd", 0x505B);
  scanner_->RunCycle();
  Plug("pad", 0x1004);
  scanner_->RunCycle();
  EXPECT_EQ(manager_->CurrentEntry(), 1);  // the first one shown stays selected
  Unplug("kbd");
  scanner_->RunCycle();
  EXPECT_FALSE(manager_->EntryVisible(1));
  // Removing the selected keyboard hides its entry and selects entry 2; removing the pad as well
  // shows the hint and closes its channel.
  EXPECT_EQ(manager_->CurrentEntry(), 2);
  EXPECT_FALSE(bar_.hint);
  Unplug("pad");
  scanner_->RunCycle();
  EXPECT_EQ(manager_->CurrentEntry(), -1);
  EXPECT_TRUE(bar_.hint);
  EXPECT_FALSE(manager_->Device(2)->CommandChannel().IsOpen());
}

TEST_F(Discovery, ReplugReusesTheObject) {
  CQuilletFamilyDevice* pad = manager_->Device(2);
  Plug("pad", 0x1004);
  scanner_->RunCycle();
  Unplug("pad");
  scanner_->RunCycle();
  Plug("pad", 0x1004);
  scanner_->RunCycle();
  // Unplugging and replugging reuse the same object, whose channel opens again.
  EXPECT_EQ(manager_->Device(2), pad);
  EXPECT_TRUE(pad->CommandChannel().IsOpen());
}

TEST_F(Discovery, NoEnumerationWhileEverySlotIsClaimed) {
  Plug("kbd", 0x505B);
  const std::string present = devices_["kbd"]->Folder() + "#vid_320f";
  {
    // Every slot is marked connected with a path under the plugged interface's folder, so no slot
    // is free.
    std::lock_guard lock(manager_->SlotsLock());
    for (DeviceSlot& s : manager_->Slots()) {
      s.connected = 1;
      s.path = present;
    }
  }
  const uint64_t before = scanner_->Enumerations();
  scanner_->RunCycle();
  scanner_->RunCycle();
  // With no free slot, the two cycles enumerate nothing.
  EXPECT_EQ(scanner_->Enumerations(), before);
  EXPECT_TRUE(events_.empty());  // the presence probe still runs and finds them all
}

TEST_F(Discovery, FirstPassIsAnnouncedOnce) {
  scanner_->RunCycle();
  scanner_->RunCycle();
  Plug("kbd", 0x505B);
  scanner_->RunCycle();
  // firstPassDone fires after the first cycle only, even when a later cycle finds a device.
  EXPECT_EQ(firstPass_, 1);
}

TEST_F(Discovery, ThreadShowsAPlugWithinACycleAndStopsPromptly) {
  scanner_->Start();
  std::this_thread::sleep_for(150ms);
  Plug("pad", 0x1004);
  const auto plugged = std::chrono::steady_clock::now();
  // events_ is written by the scan thread: poll the device instead.
  while (!manager_->Device(2)->CommandChannel().IsOpen() &&
         std::chrono::steady_clock::now() - plugged < 2s)
    std::this_thread::sleep_for(2ms);
  // The pad must open within 100 ms of the plug; the 2 s bound only ends the loop if it never
  // opens.
  EXPECT_LT(std::chrono::steady_clock::now() - plugged, 100ms);
  const auto start = std::chrono::steady_clock::now();
  scanner_->Stop();
  // Stop must also return within 100 ms.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
}

}  // namespace
}  // namespace tr527

namespace tr527 {
namespace {

TEST_F(Discovery, CommandLinkThatCannotOpenIsReportedOnceAndRetried) {
  {
    std::lock_guard lock(manager_->SlotsLock());
    // The path lies in the bus folder but no interface serves it, so opening the command link
    // fails.
    manager_->Slots()[8].connected = 1;
    manager_->Slots()[8].path = (bus_ / "gone#vid_320f&pid_1004&mi_01&col04").string();
  }
  EXPECT_FALSE(Arrive(8));
  EXPECT_FALSE(Arrive(8));
  // Two failures are reported once, naming the path, and nothing is cleared or shown.
  ASSERT_EQ(bar_.problems.size(), 1u);
  EXPECT_NE(bar_.problems[0].find("gone#vid_320f"), std::string::npos);
  EXPECT_EQ(bar_.problemsCleared, 0);
  EXPECT_FALSE(manager_->EntryVisible(2));

  // The scan frees a slot whose arrival could not be handled and tries it again later.
  Plug("pad", 0x1004);
  // deliver refuses slot 8's first arrival to exercise the retry backoff.
  int refusals = 1;
  DeviceScanner::Callbacks cb;
  std::vector<int> seen;
  cb.deliver = [&](bool arrived, int slot) {
    if (arrived) seen.push_back(slot);
    if (arrived && slot == 8 && refusals-- > 0) return SlotEventResult::kRetryLater;
    return Arrive(slot) ? SlotEventResult::kHandled : SlotEventResult::kRetryLater;
  };
  {
    std::lock_guard lock(manager_->SlotsLock());
    // Slot 8 is freed so the new scanner sees the pad's interfaces as new.
    manager_->Slots()[8].connected = 0;
    manager_->Slots()[8].path.clear();
  }
  DeviceScanner scanner(manager_->Slots(), manager_->SlotsLock(), cb);
  scanner.retryBackoff = 50ms;
  scanner.RunCycle();
  // The pad fills slots 8 and 9, and the refused slot 8 is freed again for a later try.
  EXPECT_EQ(seen, (std::vector<int>{8, 9}));
  EXPECT_TRUE(manager_->Slots()[8].IsFree());
  scanner.RunCycle();  // still backing off
  EXPECT_EQ(seen.size(), 2u);
  // 60 ms passes the 50 ms backoff, so slot 8 is offered again and opens.
  std::this_thread::sleep_for(60ms);
  scanner.RunCycle();
  EXPECT_EQ(seen, (std::vector<int>{8, 9, 8}));
  EXPECT_TRUE(manager_->Device(2)->CommandChannel().IsOpen());
  // Opened at last: the problem shown to the user goes away.
  EXPECT_EQ(bar_.problemsCleared, 1);
}

}  // namespace
}  // namespace tr527
