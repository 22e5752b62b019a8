// The mousepad and the headset over the virtual bus: the light record each writes per
// profile slot (mode as the device's code, speed inverted) and reads back, their lights
// running the record's mode; the pad's start and its sync event.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "devices/headset_device.h"
#include "devices/mousepad_device.h"
#include "mouse_test_support.h"

namespace tr527 {
namespace {

using sim::Family;
using sim::LinkKind;
using tr527::testing::RecordingEntry;
using tr527::testing::Request;

// Wraps a device for tests. LoadLibraries does nothing, so the default light values stay as
// SetDefaultLightValues put them. Notify always delivers the code as if it came from link slot 0.
template <typename Base>
class Testable : public Base {
 public:
  void LoadLibraries() override {}
  void SetDefaultLightValues(std::vector<int32_t> v) { this->libraries_.defaultLightValues = v; }
  void Notify(uint16_t code) { this->OnLinkNotification(0, code); }
};

// Each family trait supplies the typed fixture with the device type, the simulated family to plug
// in and that family's LED count.
struct Mousepad {
  using Device = Testable<CQuilletMousePadDevice>;
  static constexpr Family kFamily = Family::kMousepad;
  static constexpr int kLeds = 15;
};
struct Headset {
  using Device = Testable<CQuilletHS6533Device>;
  static constexpr Family kFamily = Family::kHeadset;
  static constexpr int kLeds = 13;
};

// Records each slot that OnPadSynced reports, in order, so a test can check that exactly one slot
// was announced or none.
class SyncOwner : public DeviceOwner {
 public:
  std::vector<int> synced;
  void ShowHideEntry(int, int) override {}
  void OnPadSynced(int slot) override { synced.push_back(slot); }
};

// Plugs the family's simulated device on the cable and opens the command channel before every
// test. The trace is then cleared, so each test sees only the requests it causes itself.
template <typename Family_>
class RecordOnBus : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty folder means the temporary bus could not be made, so nothing after this could run.
    ASSERT_FALSE(bus_.folder().empty());
    pad_.SetLedCount(Family_::kLeds);
    pad_.SetModelName("pad");
    // A mode's device code is the value at the mode's position in this list. For example, mode 4
    // is written as code 10 and code 2 is read back as mode 2.
    pad_.SetDefaultLightValues({0, 1, 2, 3, 10});
    ASSERT_TRUE(device_.Plug(LinkKind::kCable));
    ASSERT_TRUE(tr527::testing::OpenCommandChannel(pad_, device_, LinkKind::kCable));
    device_.ClearTrace();
  }
  static LightSetting Setting(uint8_t mode, uint8_t speed) {
    LightSetting s;
    s.SelectItem = mode;
    s.Speed = speed;
    s.Light = 5;
    s.Red = 0x12;
    s.Green = 0x34;
    s.Blue = 0x56;
    return s;
  }

  // Members are built in declaration order. sim_ needs bus_'s folder, device_ refers into sim_,
  // and the device under test is built last.
  sim::testing::TempBus bus_;
  sim::Simulator sim_{bus_.folder()};
  sim::SimDevice& device_ = sim_.device(Family_::kFamily);
  typename Family_::Device pad_;
};

using Families = ::testing::Types<Mousepad, Headset>;
// Every TYPED_TEST below runs once for the mousepad and once for the headset. PadOnBus reuses the
// fixture for tests that apply only to the pad.
TYPED_TEST_SUITE(RecordOnBus, Families);
using PadOnBus = RecordOnBus<Mousepad>;

TEST_F(PadOnBus, StartReadsTheInformationBlockBetweenBeginAndEnd) {
  pad_.ReadDeviceState();
  // The pad's channel moves 24 bytes a frame.
  const std::vector<Request> expected = {{0x01, 0, 0}, {0x03, 24, 0}, {0x03, 10, 24}, {0x02, 0, 0}};
  EXPECT_EQ(tr527::testing::Requests(device_), expected);
  // Byte 5 of the information block holds 15, the pad's LED count.
  EXPECT_EQ(pad_.DeviceInfo()[5], 15);
}

TYPED_TEST(RecordOnBus, WritesTheRecordAtSlotTimes64WithTheModesCode) {
  this->pad_.SetLightSetting(TestFixture::Setting(4, 1));
  // The return value only says the write was accepted for the I/O worker. The device's answer
  // shows up in LastWriteResult after DrainIo.
  ASSERT_EQ(this->pad_.WriteSettingsBlock(2, 0), 1);
  this->pad_.DrainIo();
  EXPECT_EQ(this->pad_.LastWriteResult(), 1);
  const auto [address, bytes] = tr527::testing::SettingsWrite(this->device_);
  // Slot 2 × 64 gives address 128.
  EXPECT_EQ(address, 128);
  ASSERT_EQ(bytes.size(), kPadRecordSize);
  // Mode 4 is sent as the fifth default value, 10. Speed 1 is sent inverted as 4 − 1 = 3.
  EXPECT_EQ(bytes[1], 10);
  EXPECT_EQ(bytes[3], 3);
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 6, bytes.begin() + 9)),
            (std::vector<uint8_t>{0x12, 0x34, 0x56}));
  EXPECT_EQ(this->pad_.Record()[1], 4);  // the record keeps its position and speed
  EXPECT_EQ(this->pad_.Record()[3], 1);
  // The write request's length field, 21, is the record size, and it sits between begin and end.
  const std::vector<Request> order = {{0x01, 0, 0}, {0x06, 21, 128}, {0x02, 0, 0}};
  EXPECT_EQ(tr527::testing::Requests(this->device_), order);

  // Rejects the next 0x06 request once, so the second write fails and LastWriteResult drops to 0.
  this->device_.AddFault({sim::FaultKind::kRejected, 1, 0x06, 0});
  this->pad_.WriteSettingsBlock(0, 0);
  this->pad_.DrainIo();
  EXPECT_EQ(this->pad_.LastWriteResult(), 0);
}

TYPED_TEST(RecordOnBus, ASyncReadsTheRecordAndThePreviewRunsItsModeAndSpeed) {
  // The user's own setting is mode 0 at speed 3, so the test can show that a sync leaves it alone.
  this->pad_.SetLightSetting(TestFixture::Setting(0, 3));
  // Slot 1's read block starts at 33: mode code 2 (third value), speed byte 4, bytes 9-20.
  std::vector<uint8_t> block(34, 0);
  // Code 2 decodes to mode 2, and speed byte 4 decodes to speed 4 − 4 = 0.
  block[1] = 2;
  block[3] = 4;
  block[6] = 0xAB;
  for (size_t i = 9; i < 21; ++i) block[i] = static_cast<uint8_t>(i);
  ASSERT_TRUE(this->device_.Poke(sim::Memory::kSettings, 33, block));
  // Address 0 holds the active slot. Setting it to 1 makes the sync read slot 1's record.
  ASSERT_TRUE(this->device_.Poke(sim::Memory::kSettings, 0, {1}));
  SyncOwner owner;
  this->pad_.SetOwnerWindow(&owner);
  this->pad_.OnDeviceSync();
  EXPECT_EQ(owner.synced, std::vector<int>{1});  // the window hears of the slot read
  const PadRecord r = this->pad_.Record();
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[1], 2);
  EXPECT_EQ(r[3], 0);
  EXPECT_EQ(r[6], 0xAB);
  EXPECT_EQ(r[20], 20);
  // The running effect takes its mode and speed from the record read back, while its colours still
  // come from the user's setting.
  EXPECT_EQ(this->pad_.EffectSetting().SelectItem, 2);
  EXPECT_EQ(this->pad_.EffectSetting().Speed, 0);
  EXPECT_EQ(this->pad_.EffectSetting().Red, 0x12);        // the profile's colours
  EXPECT_EQ(this->pad_.GetLightSetting().SelectItem, 0);  // the user's setting is not changed

  // A failed read changes nothing.
  this->device_.AddFault({sim::FaultKind::kRejected, 1, 0x05, 0});
  // Points the sync at slot 0 while its 0x05 read is rejected. The record and the owner's list
  // must stay as after the first sync.
  ASSERT_TRUE(this->device_.Poke(sim::Memory::kSettings, 0, {0}));
  this->pad_.OnDeviceSync();
  EXPECT_EQ(this->pad_.Record(), r);
  EXPECT_EQ(owner.synced, std::vector<int>{1});  // nothing read, nothing told
  this->pad_.SetOwnerWindow(nullptr);
}

TYPED_TEST(RecordOnBus, ANewModeStartsTheRingAtItsFirstPosition) {
  this->pad_.SetLightSetting(TestFixture::Setting(7, 4));
  uint32_t now = 0;
  // Forty passes 8 ms apart, 320 ms of effect time, light some LEDs, so the reset that follows is
  // visible.
  for (int i = 0; i < 40; ++i) this->pad_.RunLightPass(now += 8);
  ASSERT_TRUE(std::any_of(this->pad_.Effects().levels.begin(), this->pad_.Effects().levels.end(),
                          [](uint8_t v) { return v != 0; }));
  this->pad_.SetLightSetting(TestFixture::Setting(6, 4));
  const EffectState& e = this->pad_.Effects();
  EXPECT_EQ(e.ring[0], 1);
  // After the mode change only ring position 0 holds 1. The other kRingSize − 1 entries and every
  // level are 0.
  EXPECT_EQ(std::count(e.ring.begin(), e.ring.end(), 0), static_cast<long>(kRingSize - 1));
  EXPECT_TRUE(std::all_of(e.levels.begin(), e.levels.end(), [](uint8_t v) { return v == 0; }));
}

TEST_F(PadOnBus, OnlyTheSyncEventArmsTheSyncTimerAfterHalfASecond) {
  RecordingEntry entry;
  pad_.SetDeviceBarEntry(&entry);
  for (uint16_t code : {0x401, 0x404, 0x1123}) pad_.Notify(code);
  // Of the three codes, exactly one arms timer 1002, and it arms it for 500 ms. The mouse test
  // arms the same id with 50 ms.
  EXPECT_EQ(entry.armed, (std::vector<std::pair<int, int>>{{1002, 500}}));
}

// The headset's streamed light reports show what its record holds: the profile's static red,
// then, after the headset reported another mode (off, a code no default value names), dark.
TEST(HeadsetRecord, TheStreamedReportsFollowTheRecordReadBack) {
  sim::testing::TempBus bus;
  ASSERT_FALSE(bus.folder().empty());
  sim::Simulator sim{bus.folder()};
  sim::SimDevice& device = sim.device(Family::kHeadset);
  Headset::Device headset;
  headset.SetLedCount(Headset::kLeds);
  headset.SetDefaultLightValues({0, 1, 2, 3, 10});
  ASSERT_TRUE(device.Plug(LinkKind::kCable));
  ASSERT_TRUE(tr527::testing::OpenCommandChannel(headset, device, LinkKind::kCable));
  LightSetting red;
  red.SelectItem = 3;  // static
  red.Light = 5;
  red.Red = 200;
  headset.SetLightSetting(red);

  uint32_t now = 0;
  // Runs 320 ms of effect, streams one frame, and waits for the firmware's running total of
  // headset reports. That total grows by 12 per frame, so the two calls wait for 12 and then 24.
  auto streamAndRead = [&](uint32_t reports) {
    for (int i = 0; i < 40; ++i) headset.RunLightPass(now += 8);
    headset.StreamFrame();
    EXPECT_TRUE(device.WaitUntil(
        [reports](const sim::Firmware& fw) { return fw.counters().headsetReports >= reports; },
        std::chrono::seconds(2)));
    return device.HeadsetLedColours(0);
  };
  const sim::HeadsetLeds lit = streamAndRead(12);
  for (const sim::LedRgb& led : lit) {
    EXPECT_GT(led.red, 0);
    EXPECT_EQ(led.green, 0);
  }

  std::vector<uint8_t> block(34, 0);
  // Code 8 is not in the default list {0, 1, 2, 3, 10}, so it is read back as mode 8 itself.
  block[1] = 8;
  // The block is poked at address 0, so its byte 0 also sets the active slot to 0.
  ASSERT_TRUE(device.Poke(sim::Memory::kSettings, 0, block));
  headset.OnDeviceSync();
  EXPECT_EQ(headset.EffectSetting().SelectItem, 8);
  const sim::HeadsetLeds dark = streamAndRead(24);
  for (const sim::LedRgb& led : dark) EXPECT_EQ(led, (sim::LedRgb{0, 0, 0}));
  headset.StopWorkers();
}

}  // namespace
}  // namespace tr527
