// Power polls and wireless presence against the simulator on a private bus: what each
// family reads and shows, and a wireless mouse switched off behind its receiver.

#include <gtest/gtest.h>

#include <mutex>

#include "devices/device_timer_protocol.h"
#include "devices/family_devices.h"
#include "devices/headset_device.h"
#include "devices/mouse_device.h"
#include "devices/mousepad_device.h"
#include "devices/ui_queue.h"
#include "sim/sim_test_support.h"

namespace tr527 {
namespace {

using sim::Family;
using sim::LinkKind;
using Block = std::vector<uint8_t>;

// Copies each block handed to the indicator, so the test can compare exact bytes after the
// device's buffer is gone. Battery state is ignored.
class Power : public PowerIndicator {
 public:
  std::vector<Block> shown;
  void SetBatteryPowered(bool) override {}
  void ShowPowerBlock(const uint8_t* block, size_t length) override {
    shown.emplace_back(block, block + length);
  }
};

// visible starts true and is changed only by Owner::ShowHideEntry, so it always reflects the
// owner's last show or hide.
class Entry : public DeviceBarEntry {
 public:
  std::vector<std::pair<int, int>> armed;
  bool visible = true;
  void ArmTimer(int id, int ms) override { armed.emplace_back(id, ms); }
  void KillTimer(int) override {}
  bool IsSelected() const override { return true; }
  bool IsVisible() const override { return visible; }
};

class Owner : public DeviceOwner {
 public:
  explicit Owner(Entry& entry) : entry_(entry) {}
  std::vector<int> shows;    // lParam of each 3331
  std::vector<int> reports;  // wParam of each 0xD01
  // An lParam of 0 hides the entry; any other value shows it.
  void ShowHideEntry(int, int lParam) override {
    shows.push_back(lParam);
    entry_.visible = lParam != 0;
  }
  void OnPowerReport(int wParam) override { reports.push_back(wParam); }

 private:
  Entry& entry_;
};

// Maps each simulated family to the device class used for it. The final nullptr is reached only
// for a value outside the listed cases.
std::unique_ptr<CQuilletFamilyDevice> Make(Family f) {
  switch (f) {
    case Family::kKeyboard:
      return std::make_unique<CQuilletKeyboardDevice>();
    case Family::kMouse:
      return std::make_unique<CQuilletMouseDevice>();
    case Family::kMousepad:
      return std::make_unique<CQuilletMousePadDevice>();
    case Family::kHeadset:
      return std::make_unique<CQuilletHS6533Device>();
  }
  return nullptr;
}

// Each test gets its own temporary bus folder, shared by the bus variable and the simulator. bus_
// is declared first so its folder exists before they are built. UiQueue runs posted UI work only
// when asked.
class PowerPresence : public ::testing::Test {
 protected:
  // The device's command link on one simulated link, as the connection manager opens it.
  void Open(CQuilletUSBDevice& d, sim::SimDevice& device, LinkKind link) {
    auto& ch = d.CommandChannel();
    // Cable uses the wired link and the receiver uses the wireless one. Unlike the support
    // header's helper, this sets the wireless mode for every family. A failed ASSERT returns only
    // from this helper, not from the calling test.
    link::HidDeviceLink& l = link == LinkKind::kCable ? ch.WiredLink() : ch.WirelessLink();
    ASSERT_EQ(l.Open(sim::testing::InterfacePath(device, link, sim::testing::kCommandCollection),
                     true, true),
              1);
    ch.SetWirelessMode(link == LinkKind::kReceiver ? 2 : 1);
    ch.SetOpen(true);
  }
  // Polls once and lets the UI thread show the answer.
  void Poll(CQuilletFamilyDevice& d) {
    // PollPower runs as device IO through PostIo. RunAll then runs the UI work queued for the
    // device, which is where the indicator and owner receive the result.
    d.PostIo([&d] { d.PollPower(); });
    ui_.RunAll(d);
  }

  sim::testing::TempBus bus_;
  sim::testing::BusVariable variable_{bus_.folder()};
  sim::Simulator sim_{bus_.folder()};
  UiQueue ui_;
};

TEST_F(PowerPresence, EachFamilyShowsItsBlockWithTheHostsWirelessMarkAndReportsByteFour) {
  struct Row {
    Family family;
    LinkKind link;
    uint8_t phone;
    Block shown;
  };
  // All rows use power 40 and 1. Byte 3 of the block is 1 only for receiver rows, and the phone
  // value lands in byte 5, for example 2 in the mousepad row. The owner is sent 40 in every row.
  const Row rows[] = {
      {Family::kKeyboard, LinkKind::kCable, 0, {40, 1, 0, 0, 40, 0}},
      {Family::kKeyboard, LinkKind::kReceiver, 0, {40, 1, 0, 1, 40, 0}},
      {Family::kMouse, LinkKind::kReceiver, 0, {40, 1, 0, 1, 40, 0}},
      {Family::kMousepad, LinkKind::kCable, 2, {40, 1, 0, 0, 40, 2}},
      {Family::kHeadset, LinkKind::kCable, 0, {40, 1, 0, 0, 40, 0}},
  };
  for (const Row& row : rows) {
    const std::string what = std::string(sim::FamilyName(row.family)) +
                             (row.link == LinkKind::kCable ? " by cable" : " by receiver");
    ASSERT_TRUE(sim_.Plug(row.family, row.link == LinkKind::kCable ? sim::LinkChoice::kCable
                                                                   : sim::LinkChoice::kReceiver));
    sim::SimDevice& device = sim_.device(row.family);
    // Byte 3 as the device has it must not survive: the host writes its own.
    device.Poke(sim::Memory::kPower, 3, {7});
    // Byte 3 was poked to 7 first, yet every expected block has 0 or 1 there.
    device.SetPower(40, 1, row.phone);
    auto d = Make(row.family);
    Power power;
    Entry entry;
    Owner owner(entry);
    d->SetUiPoster(ui_.Poster());
    d->SetOwnerWindow(&owner);
    d->SetPowerIndicator(&power);
    Open(*d, device, row.link);
    Poll(*d);
    EXPECT_EQ(power.shown, std::vector<Block>{row.shown}) << what;
    EXPECT_EQ(owner.reports, std::vector<int>{40}) << what;
    // The device object is destroyed before its simulated device is unplugged, so each row starts
    // with nothing plugged for that family.
    d.reset();
    sim_.Unplug(row.family);
  }
}

// Three causes of a silent poll, each undone before the next. A final poll then proves the device
// still shows a block, which also shows the rejection fault did not outlast its poll.
TEST_F(PowerPresence, AFailedReadAPausedPollOrAnAbsentDeviceChangesNothing) {
  ASSERT_TRUE(sim_.Plug(Family::kMouse, sim::LinkChoice::kReceiver));
  sim::SimDevice& device = sim_.device(Family::kMouse);
  CQuilletMouseDevice mouse;
  Power power;
  mouse.SetUiPoster(ui_.Poster());
  // No owner window here; only the indicator is watched.
  mouse.SetBatteryPowered(1);
  mouse.SetPowerIndicator(&power);
  Open(mouse, device, LinkKind::kReceiver);

  device.AddFault({sim::FaultKind::kRejected, 1, sim::wire::kReadPower, 0});
  Poll(mouse);
  EXPECT_TRUE(power.shown.empty()) << "rejected read";

  mouse.SetPowerPollSuspended(1);
  Poll(mouse);
  EXPECT_TRUE(power.shown.empty()) << "paused poll";
  mouse.SetPowerPollSuspended(0);

  device.SetSwitchedOn(false);
  Poll(mouse);
  EXPECT_TRUE(power.shown.empty()) << "switched off";
  device.SetSwitchedOn(true);
  Poll(mouse);
  EXPECT_EQ(power.shown.size(), 1u);
}

TEST_F(PowerPresence, AWirelessMouseSwitchedOffHidesAtThePresenceCheckAndReturnsWithAPowerPoll) {
  ASSERT_TRUE(sim_.Plug(Family::kMouse, sim::LinkChoice::kReceiver));
  sim::SimDevice& device = sim_.device(Family::kMouse);
  device.SetPower(70, 2);
  CQuilletMouseDevice mouse;
  Power power;
  Entry entry;
  Owner owner(entry);
  mouse.SetUiPoster(ui_.Poster());
  mouse.SetOwnerWindow(&owner);
  mouse.SetBatteryPowered(1);
  mouse.SetPowerIndicator(&power);
  Open(mouse, device, LinkKind::kReceiver);
  // The test drives the protocol by calling OnTimer directly, with entry index 0.
  DeviceTimerProtocol p(mouse, entry, 0, ui_.Poster());

  EXPECT_EQ(mouse.IsWirelessOnline(), 1);
  device.SetSwitchedOn(false);
  // The presence check's result reaches the owner only through the UI queue, so RunAll must come
  // before the checks.
  p.OnTimer(DeviceTimerProtocol::kTimerWireless);
  ui_.RunAll(mouse);
  EXPECT_EQ(owner.shows, std::vector<int>{0});
  EXPECT_FALSE(entry.visible);
  // The check comes every 3 s, so a switched-off mouse is gone within about 3 s.
  EXPECT_EQ(entry.armed, (std::vector<std::pair<int, int>>{{1007, 3000}}));
  // A hidden mouse shows no power block from the presence check alone.
  EXPECT_TRUE(power.shown.empty());

  device.SetSwitchedOn(true);
  p.OnTimer(DeviceTimerProtocol::kTimerWireless);
  ui_.RunAll(mouse);
  EXPECT_EQ(owner.shows, (std::vector<int>{0, 1}));
  EXPECT_TRUE(entry.visible);
  // The return brings a power read: device power 70 and 2 give 70, 2, 0, 1, 70, 0, with byte 3 set
  // because the link is a receiver.
  EXPECT_EQ(power.shown, std::vector<Block>{Block({70, 2, 0, 1, 70, 0})});
}

}  // namespace
}  // namespace tr527
