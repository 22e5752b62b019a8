/*
 * Tests the shared device base: how LED colours are packed and bounded, how control names split
 * into prefix and index, how a page's controls bind to keys and LEDs, how function tabs are
 * chosen, how the light effects are paced, and which timer the notify thread arms. FakePage and
 * FakeEntry implement the page and bar-entry interfaces by recording what the device paints, which
 * tabs it selects and which timers it arms. Most light tests call RunLightPass with chosen times,
 * so step counts are exact. NotifyFixture puts a keyboard interface on a private virtual bus for
 * the notify thread to read.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "devices/mousepad_device.h"
#include "devices/quillet_usb_device.h"
#include "devices/split_name_index.h"
#include "link/virtual_bus.h"
#include "sim/canned_descriptors.h"

namespace tr527 {
namespace {

using namespace std::chrono_literals;

// Returns the child lists each test sets and keeps the last SetLightColour per child index, so a
// later paint of a child replaces the earlier one.
class FakePage : public DevicePageView {
 public:
  std::vector<PageControl> container;
  std::vector<PageControl> panel;
  std::map<int, std::tuple<uint32_t, uint8_t, bool>> painted;
  std::vector<std::pair<int, int>> tabs;
  bool hasTabs = true;
  std::vector<PageControl> ContainerChildren() const override { return container; }
  std::vector<PageControl> PanelChildren(int) const override { return panel; }
  void SetLightColour(int child, uint32_t tint, uint8_t b, bool on) override {
    painted[child] = {tint, b, on};
  }
  bool IsPanelChildVisible(int) const override { return true; }
  bool SelectFunctionTabs(int outer, int inner) override {
    if (!hasTabs) return false;
    tabs.emplace_back(outer, inner);
    return true;
  }
  void RepaintKeyPanel() override {}
};

// ArmTimer runs on the device's notify thread, so armed is guarded by m, and the test takes the
// same lock to read it.
class FakeEntry : public DeviceBarEntry {
 public:
  std::mutex m;
  std::vector<std::pair<int, int>> armed;
  void ArmTimer(int id, int ms) override {
    std::lock_guard l(m);
    armed.emplace_back(id, ms);
  }
  void KillTimer(int) override {}
  bool IsSelected() const override { return true; }
  bool IsVisible() const override { return true; }
};

DeviceSlot SlotOfKind(uint16_t kind) {
  DeviceSlot s;
  s.kind = kind;
  return s;
}

TEST(DeviceBase, LedPackingAndBounds) {
  CQuilletUSBDevice d;
  d.SetLedCount(4);
  d.SetLedColour(2, 0x80FF0000u);  // bytes low to high: 0, 0, 255, 128
  const LedColour c = d.Leds()[2];
  EXPECT_EQ(c, (LedColour{0, 0, 255, 128}));
  // Reading packs the stored bytes back into the same value; an index below 0 or at the count
  // reads 0, and so does the untouched LED 3.
  EXPECT_EQ(d.GetLedColour(2), 0x80FF0000u);
  d.SetLedColour(4, 0xFFFFFFFFu);  // at the LED count: ignored
  d.SetLedColour(-1, 0xFFFFFFFFu);
  EXPECT_EQ(d.GetLedColour(-1), 0u);
  EXPECT_EQ(d.GetLedColour(4), 0u);
  EXPECT_EQ(d.GetLedColour(3), 0u);
}

TEST(DeviceBase, SetLedCountWithTheSameCountStillClears) {
  CQuilletUSBDevice d;
  d.SetLedCount(3);
  d.SetLedColour(1, 0x01020304u);
  // Setting the same count again still clears the buffer; a count above 170 is clamped to 170.
  d.SetLedCount(3);
  EXPECT_EQ(d.GetLedColour(1), 0u);
  d.SetLedCount(1000);  // more LEDs than any model has
  EXPECT_EQ(d.GetLedCount(), 170);
}

// Splits at the last underscore, which stays in the prefix: no underscore gives nothing, a
// non-numeric or empty suffix gives index 0, and an overlong suffix saturates at 2147483647.
TEST(SplitNameIndex, Table) {
  struct Row {
    const char* text;
    bool splits;
    const char* prefix;
    int index;
  } rows[] = {{"key_12", true, "key_", 12},
              {"Light_3", true, "Light_", 3},
              {"key12", false, "", 0},
              {"a_b_7", true, "a_b_", 7},
              {"key_x", true, "key_", 0},
              {"key_", true, "key_", 0},
              {"key_99999999999", true, "key_", 2147483647}};
  for (const Row& r : rows) {
    const auto s = SplitNameIndex(r.text);
    ASSERT_EQ(s.has_value(), r.splits) << r.text;
    if (!s) continue;
    EXPECT_EQ(s->prefix, r.prefix) << r.text;
    EXPECT_EQ(s->index, r.index) << r.text;
  }
}

TEST(DeviceBase, BindPage) {
  FakePage page;
  // The key panel is the container child of type SelectPanel, which is index 1 here.
  page.container = {{"HorizontalLayout", "x", ""}, {"SelectPanel", "device_key_light", ""}};
  // Children are matched by position: key_3 is child 0, so KeyButtons[3] = 0; KEY_5 (case ignored)
  // gives KeyButtons[5] = 4; Light_3 on child 2 gives LightButtons[3] = 2; a plain Button is
  // skipped; key_12 and light_99 exceed the counts.
  page.panel = {
      {"DeviceKeyButton", "key_3", ""},         // bound as key 3
      {"DeviceKeyButton", "key_12", ""},        // beyond 10 keys: unbound
      {"DeviceKeyButton", "key12", "Light_3"},  // no key, but LED 3 (prefix without case)
      {"Button", "key_4", "light_4"},           // not a key picture
      {"DeviceKeyButton", "KEY_5", "light_99"},
  };
  CQuilletUSBDevice d;
  d.SetPageView(&page);
  d.SetModelName("XML/DeviceXml/keyboarddevice.xml");
  d.SetKeyCount(10);
  d.SetLedCount(6);
  d.BindPage();
  EXPECT_EQ(d.GetKeyPanel(), 1);
  EXPECT_EQ(d.KeyButtons(), (std::vector<int>{-1, -1, -1, 0, -1, 4, -1, -1, -1, -1}));
  EXPECT_EQ(d.LightButtons(), (std::vector<int>{-1, -1, -1, 2, -1, -1}));
  // Binding paints each light button, and child 2 gets tint 0xFFFFFF at brightness 255, switched
  // on.
  ASSERT_EQ(page.painted.count(2), 1u);
  EXPECT_EQ(page.painted[2], std::make_tuple(0xFFFFFFu, uint8_t{255}, true));

  CQuilletUSBDevice bare;
  bare.SetKeyCount(10);
  bare.SetLedCount(6);
  bare.BindPage();  // no model attached
  // Without a model name, BindPage zeroes both counts and drops the LED buffer.
  EXPECT_EQ(bare.GetKeyCount(), 0);
  EXPECT_EQ(bare.GetLedCount(), 0);
  EXPECT_TRUE(bare.Leds().empty());
}

TEST(DeviceBase, ShowFunctionPageTable) {
  struct Row {
    int page;
    uint16_t kind;
    int outer;
    int inner;
  } rows[] = {{4, kKindKeyboard, 3, -1}, {4, kKindMouse, 3, -1}, {4, kKindMousePad, 0, 2},
              {4, kKindHeadset, 0, 2},   {1, kKindMouse, 0, 0},  {2, kKindMouse, 0, 1},
              {3, kKindMouse, 1, -1},    {5, kKindMouse, 2, -1}, {7, kKindHeadset, 0, 2},
              {9, kKindMouse, 0, 0},     {-3, kKindMouse, 0, 0}};
  // Page 4 depends on kind: keyboard and mouse give (3, -1), pad and headset give (0, 2). Pages 1,
  // 2, 3 and 5 give (0, 0), (0, 1), (1, -1) and (2, -1). Unmapped 9 and -3 fall back to (0, 0) but
  // are still stored as the current page.
  for (const Row& r : rows) {
    FakePage page;
    CQuilletUSBDevice d;
    d.SetPageView(&page);
    d.SetCatalogueRecord(SlotOfKind(r.kind));
    d.ShowFunctionPage(r.page);
    EXPECT_EQ(d.GetFunctionPage(), r.page);
    ASSERT_EQ(page.tabs.size(), 1u);
    EXPECT_EQ(page.tabs[0], std::make_pair(r.outer, r.inner)) << r.page << " kind " << r.kind;
  }
}

TEST(DeviceBase, SyncLightingMemberPausesTheEffects) {
  CQuilletUSBDevice d;
  d.SetLedCount(10);
  LightSetting s;
  s.SelectItem = 2;  // breathing
  s.Speed = 4;
  s.Light = 5;
  d.SetLightSetting(s);
  // With the channel open and the sync-lighting flag set, the light thread takes no step in 150
  // ms.
  d.CommandChannel().SetOpen(true);
  d.CommandChannel().SetSyncLightingMember(true);
  d.StartLightThread();
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(d.EffectSteps(), 0u);
  d.CommandChannel().SetSyncLightingMember(false);
  // Once woken with the flag cleared, breathing at speed 4 steps on each 2 ms tick, so 100 ms
  // leaves room for well over 5 steps.
  d.WakeLightThread();
  std::this_thread::sleep_for(100ms);
  EXPECT_GT(d.EffectSteps(), 5u);
  d.CommandChannel().SetOpen(false);
}

TEST(DeviceBase, StepTimingFollowsTheSpeedRow) {
  // Driven without a thread: breathing at speed 0 steps every 8 ticks (16 ms), at speed 4
  // on every tick.
  for (auto [speed, expected] : {std::pair{0, 10}, std::pair{4, 80}}) {
    CQuilletUSBDevice d;
    d.SetLedCount(4);
    LightSetting s;
    s.SelectItem = 2;
    s.Speed = static_cast<uint8_t>(speed);
    d.SetLightSetting(s);
    // Passes at 0, 2, ..., 158 ms make 80 ticks: speed 4 steps on each (80), and speed 0 steps on
    // every eighth (80 / 8 = 10).
    for (uint32_t now = 0; now < 160; now += kLightTickMs) d.RunLightPass(now);
    EXPECT_EQ(static_cast<int>(d.EffectSteps()), expected) << "speed " << speed;
  }
}

TEST(DeviceBase, FewerWakeupsKeepThePace) {
  // Passes 8 ms apart (the shortest wait) step as often as passes every 2 ms would, and a
  // long pause is not made up for.
  CQuilletUSBDevice d;
  d.SetLedCount(4);
  LightSetting s;
  s.SelectItem = 2;
  s.Speed = 4;
  d.SetLightSetting(s);
  int wait = 0;
  // Passes run at 0, 8, ..., 160 ms, 21 in all. The first steps once and each later one makes up
  // its 4 ticks, so 1 + 20 × 4 = 81. Each pass returns its wait in ticks.
  for (uint32_t now = 0; now <= 160; now += kLightMinWaitTicks * kLightTickMs)
    wait = d.RunLightPass(now);
  EXPECT_EQ(static_cast<int>(d.EffectSteps()), 81);
  EXPECT_EQ(wait, kLightMinWaitTicks);
  // A 1000 ms gap is 500 ticks, but one pass adds at most kLightMaxCatchUp steps.
  d.RunLightPass(160 + 1000);
  EXPECT_EQ(static_cast<int>(d.EffectSteps()), 81 + kLightMaxCatchUp);
}

// A keyboard interface on a private virtual bus; the test opens its consumer collection.
class NotifyFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries the process id and test name so that runs do not share a bus; the
    // variable must be set before the scan below enumerates.
    bus_ = std::filesystem::temp_directory_path() /
           ("tr527-devtest-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(link::CreateVirtualBus(bus_.string()));
    setenv("TR527_VIRTUAL_BUS", bus_.c_str(), 1);
    const auto desc = sim::KeyboardInterfaceDescriptor();
    link::VirtualIdentity id;
    id.vendorId = 0x320F;
    id.productId = 0x505B;
    id.interfaceNumber = 1;
    device_ = link::VirtualInterface::Create(bus_.string(), "kbd", id, desc.data(), desc.size());
    ASSERT_TRUE(device_);
    link::HidDeviceLink scan;
    ASSERT_TRUE(scan.EnumerateInterfaces());
    // Keeps the last enumerated path containing "&col03", and setup fails if there is none.
    while (const char* p = scan.NextInterfacePath())
      if (std::string(p).find("&col03") != std::string::npos) consumerPath_ = p;
    ASSERT_FALSE(consumerPath_.empty());
  }
  void TearDown() override {
    device_.reset();
    unsetenv("TR527_VIRTUAL_BUS");
    std::filesystem::remove_all(bus_);
  }
  std::filesystem::path bus_;
  std::unique_ptr<link::VirtualInterface> device_;
  std::string consumerPath_;
};

TEST_F(NotifyFixture, SyncNotificationArmsTheTimerByFamily) {
  // The family decides the delay of timer 1002: 50 ms for a keyboard and 500 ms for a mouse pad.
  for (auto [kind, delay] : {std::pair{kKindKeyboard, 50}, std::pair{kKindMousePad, 500}}) {
    FakeEntry entry;
    CQuilletUSBDevice d;
    d.SetCatalogueRecord(SlotOfKind(kind));
    d.SetDeviceBarEntry(&entry);
    link::HidDeviceLink& l = d.NotifyChannel().WiredLink();
    ASSERT_TRUE(l.Open(consumerPath_, true, false));
    d.StartNotifyThread(0, l);
    const uint8_t report[] = {sim::kConsumerReportId, 0x01, 0x04};
    // Waits up to 500 ms for the notify thread's link to connect, so the report is not sent before
    // anyone reads it.
    for (int i = 0; i < 100 && device_->ConnectionCount() == 0; ++i)
      std::this_thread::sleep_for(5ms);
    ASSERT_GT(device_->SendInputReport(report, sizeof report), 0);
    // Polls for up to 1 s under the same lock ArmTimer takes; exactly one arm is expected.
    for (int i = 0; i < 200; ++i) {
      {
        std::lock_guard lock(entry.m);
        if (!entry.armed.empty()) break;
      }
      std::this_thread::sleep_for(5ms);
    }
    std::lock_guard lock(entry.m);
    ASSERT_EQ(entry.armed.size(), 1u) << "kind " << kind;
    EXPECT_EQ(entry.armed[0], std::make_pair(1002, delay));
  }
}

TEST_F(NotifyFixture, WorkersStopWithin100ms) {
  auto d = std::make_unique<CQuilletUSBDevice>();
  d->SetLedCount(170);
  d->CommandChannel().SetOpen(true);
  LightSetting s;
  s.SelectItem = 2;
  d->SetLightSetting(s);
  link::HidDeviceLink& l = d->NotifyChannel().WiredLink();
  ASSERT_TRUE(l.Open(consumerPath_, true, false));
  d->StartLightThread();
  d->StartNotifyThread(0, l);  // blocks in a read without time-out
  std::this_thread::sleep_for(50ms);
  const auto start = std::chrono::steady_clock::now();
  // Destroying the device must stop both workers within 100 ms, including the notify thread
  // blocked in an untimed read.
  d.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
}

}  // namespace
}  // namespace tr527

#include "base/debug_channel.h"
#include "devices/family_devices.h"

namespace tr527 {
namespace {

TEST(FamilyDevices, WorkersStoppedByTheOwnerUseTheFamilysTexts) {
  std::vector<std::string> debug;
  std::mutex m;
  // Worker threads may write to the sink, hence the mutex.
  SetDebugSink([&](std::string_view t) {
    std::lock_guard lock(m);
    debug.emplace_back(t);
  });
  {
    // The keyboard is stopped and destroyed inside the block, so all its texts are in before the
    // sink is removed.
    CQuilletKeyboardDevice keyboard;
    keyboard.StartLightThread();
    keyboard.StopWorkers();
  }
  SetDebugSink(nullptr);
  EXPECT_NE(std::find(debug.begin(), debug.end(), "KB灯光线程设定退出"), debug.end());
}

}  // namespace
}  // namespace tr527

namespace tr527 {
namespace {

TEST(FamilyDevices, RingFamilyStartsItsRingOnAModeChangeAndChasesIt) {
  CQuilletMousePadDevice pad;
  pad.SetLedCount(15);
  LightSetting s;
  s.SelectItem = 6;  // chase
  s.Speed = 4;       // a step on every tick
  s.Light = 5;
  s.Red = 255;
  pad.SetLightSetting(s);
  // Choosing mode 6 on the pad family starts the ring at once: ring[0] is 1 before any pass.
  EXPECT_EQ(pad.Effects().ring[0], 1);
  uint32_t now = 0;
  for (int i = 0; i < 8; ++i) pad.RunLightPass(now += kLightTickMs);
  EXPECT_GT(pad.EffectSteps(), 0u);
  int lit = 0;
  for (const LedColour& c : pad.Leds()) lit += c.brightness > 0 ? 1 : 0;
  EXPECT_GT(lit, 0) << "the travelling position lights LEDs";
}

TEST(FamilyDevices, WithoutAChosenProfileTheFactoryProfileIsApplied) {
  CQuilletKeyboardDevice keyboard;
  keyboard.SetDeviceFolder("keyboard");
  keyboard.SetLedCount(170);
  // With no profile chosen, ReloadProfile returns 1 after loading the factory file, whose ".Json"
  // name must match exactly.
  EXPECT_EQ(keyboard.ReloadProfile(), 1);
  EXPECT_NE(keyboard.Document().GetDefaultProfilePath().find("DefaultData/keyboard.Json"),
            std::string::npos);
  EXPECT_FALSE(keyboard.Document().DeviceTree().isNull()) << "factory profile not found";
}

}  // namespace
}  // namespace tr527

namespace tr527 {
namespace {

TEST(FamilyDevices, PreviewsAndModeChangesRunBesideTheLightThread) {
  // Run under scripts/tsan.sh this shows the buffer and the effect state are shared safely.
  FakePage page;
  page.container = {{"SelectPanel", "p", ""}};
  // Children named "k" have no underscore and bind no key; their data light_0..light_14 binds one
  // light button per LED.
  for (int i = 0; i < 15; ++i)
    page.panel.push_back({"DeviceKeyButton", "k", "light_" + std::to_string(i)});
  CQuilletMousePadDevice pad;
  pad.SetPageView(&page);
  pad.SetModelName("pad");
  pad.SetLedCount(15);
  pad.BindPage();
  pad.CommandChannel().SetOpen(true);
  pad.StartLightThread();
  LightSetting s;
  s.Speed = 4;
  s.Light = 5;
  const auto end = std::chrono::steady_clock::now() + 300ms;
  // For 300 ms, every 2 ms, the mode cycles through 0..8, a frame is streamed and an LED is set,
  // while the light thread works on the same buffer and effect state.
  for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
    s.SelectItem = static_cast<uint8_t>(i % 9);
    pad.SetLightSetting(s);
    pad.StreamFrame();
    pad.SetLedColour(i % 15, 0x80FF00FFu);
    std::this_thread::sleep_for(2ms);
  }
  pad.StopWorkers();
  EXPECT_GT(pad.EffectSteps(), 0u);
  EXPECT_EQ(page.painted.size(), 15u);
}

}  // namespace
}  // namespace tr527
