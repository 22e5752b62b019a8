// The mouse over the virtual bus and on a fake page: its start-up exchange on cable and
// receiver, the settings block it writes and reads, the sensitivity page, the key map and
// the notifications.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "devices/mouse_device.h"
#include "lighting/mouse_effects.h"
#include "mouse_test_support.h"

namespace tr527 {
namespace {

using sim::Family;
using sim::LinkKind;
using tr527::testing::FakeMousePage;
using tr527::testing::RecordingEntry;
using tr527::testing::Request;

class TestMouse : public CQuilletMouseDevice {
 public:
  // The default light values come from the data files in the product; here from the test.
  void LoadLibraries() override {}
  void SetDefaultLightValues(std::vector<int32_t> v) { libraries_.defaultLightValues = v; }
  // The link slot is explicit here. The reactive test uses slot 1 for a receiver event and slot 0
  // for the cable.
  void Notify(int slot, uint16_t code) { OnLinkNotification(slot, code); }
};

// A scale like the simulated mouse's: byte 9-15 of an information block.
MouseTables TablesWith(uint16_t sensor, uint8_t step, uint16_t steps, uint16_t minimum) {
  // Byte 5, the key slot count that decides whether the key table is read, is 0. The other fields
  // are little-endian: sensor in 9–10, step in 11, steps in 12–13, minimum in 14–15.
  MouseTables t;
  t.info[5] = 0;
  t.info[9] = sensor & 0xFF;
  t.info[10] = sensor >> 8;
  t.info[11] = step;
  t.info[12] = steps & 0xFF;
  t.info[13] = steps >> 8;
  t.info[14] = minimum & 0xFF;
  t.info[15] = minimum >> 8;
  return t;
}

class MouseOnBus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(bus_.folder().empty());
    mouse_.SetMousePageView(&page_);
    mouse_.SetLedCount(15);
    mouse_.SetKeyCount(11);
    mouse_.SetModelName("mouse");
  }
  // Uses EXPECT rather than ASSERT, so the device is returned even when plugging fails. The trace
  // is cleared so each test counts only its own requests.
  sim::SimDevice& Attach(LinkKind link) {
    sim::SimDevice& d = sim_.device(Family::kMouse);
    EXPECT_TRUE(d.Plug(link));
    EXPECT_TRUE(tr527::testing::OpenCommandChannel(mouse_, d, link));
    d.ClearTrace();
    return d;
  }

  sim::testing::TempBus bus_;
  sim::Simulator sim_{bus_.folder()};
  FakeMousePage page_;
  TestMouse mouse_;
};

// Fields are sensor, step, steps and minimum. The plain sensor gives 100 + 15 × 100 = 1600. The
// two-rate sensor reaches 4900 at 48 steps and adds 200 a step after that: 52 gives 5700 and 84
// gives 12100.
TEST(MouseScale, StepsAndDpiBothWays) {
  const SensorScale plain{0x1234, 100, 84, 100};
  const SensorScale twoRate{kTwoRateSensor, 100, 84, 100};
  const SensorScale noStep{0x1234, 0, 84, 400};
  struct Row {
    SensorScale scale;
    int steps;
    const char* dpi;
  };
  // DPI shown for a number of steps.
  for (const Row& r : {Row{plain, 15, "1600"}, Row{plain, 0, "100"}, Row{twoRate, 48, "4900"},
                       Row{twoRate, 52, "5700"}, Row{twoRate, 84, "12100"}, Row{noStep, 7, "400"}})
    EXPECT_EQ(std::to_string(DpiFromSteps(r.scale, r.steps)), r.dpi) << r.steps;
  // Steps of a DPI typed.
  for (const Row& r : {Row{plain, 0, "50"}, Row{plain, 0, ""}, Row{plain, 0, "abc"},
                       Row{plain, 15, "1600"}, Row{plain, 15, "1650"}, Row{plain, 84, "99999"},
                       Row{twoRate, 48, "4900"}, Row{twoRate, 49, "5000"}, Row{twoRate, 52, "5700"},
                       Row{twoRate, 49, "5100"}, Row{noStep, 0, "1600"}})
    EXPECT_EQ(StepsFromDpiText(r.scale, r.dpi), r.steps) << r.dpi;
}

TEST(MouseKeyMap, FactoryTriplesFindTheirSlotsTheLowerOfTwoAndUnknownKeysNone) {
  // Slot 0: key 2's triple; slots 1 and 3: key 0's (the lower wins); slot 2: unknown.
  std::vector<uint8_t> table = {0x10, 0x04, 0x00, 0x10, 0x01, 0x00,
                                0x77, 0x77, 0x77, 0x10, 0x01, 0x00};
  // The map's keys are key indexes and its values are slot indexes. The table is read as 3-byte
  // triples, one per slot.
  const auto map = BuildMouseKeyMap(4, table);
  EXPECT_EQ(map.at(0), 1);
  EXPECT_EQ(map.at(2), 0);
  EXPECT_EQ(map.at(1), kMouseNoKeySlot);  // key 1 is nowhere
  EXPECT_EQ(map.at(3), kMouseNoKeySlot);  // slot-sized entry without a key of its own
  EXPECT_EQ(map.count(4), 0u);            // beyond the slots and not found: no entry
  // A slot count past the table's bytes is cut to them.
  EXPECT_EQ(BuildMouseKeyMap(200, table).size(), 4u);
}

TEST(MouseBlock, BuildsEveryFieldAndReadsBackTheLighting) {
  const std::vector<int32_t> values = {5, 7, 9, 11, 13, 15, 17, 19, 21};
  MouseBlockSource s;
  s.light.SelectItem = 12;  // past the list: the first value's code
  s.light.Light = 3;
  s.light.Speed = 1;
  s.light.Fx = 1;
  s.light.MultiColor = 1;
  s.light.Red = 0x11;
  s.light.Green = 0x22;
  s.light.Blue = 0x33;
  s.stages = {{1, 2, 0x0103, 0x0204, 9, 8, 7}, {0, 0, 15, 15, 1, 2, 3}};
  s.settings.ReportRate = 3;
  s.activeStage = 1;
  s.screenWidth = 2560;
  s.screenHeight = 1440;
  s.correct = {{4, 5, 0, "a"}, {6, 7, 1, "b"}};
  const MouseBlock b = BuildMouseBlock(s, values);
  EXPECT_EQ(b[1], 5);
  EXPECT_EQ(b[3], 3);  // 4 - speed
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ((std::vector<uint8_t>(b.begin() + 5, b.begin() + 9)),
            (std::vector<uint8_t>{1, 0x11, 0x22, 0x33}));  // red before green
  // Byte 11 holds the report rate and byte 12 the active stage.
  EXPECT_EQ(b[11], 3);
  EXPECT_EQ(b[12], 1);
  // Stage 0 takes 9 bytes from byte 14, with its 16-bit values stored low byte first, and stage 1
  // follows at 23.
  EXPECT_EQ((std::vector<uint8_t>(b.begin() + 14, b.begin() + 23)),
            (std::vector<uint8_t>{1, 2, 0x03, 0x01, 0x04, 0x02, 9, 8, 7}));
  // Bytes 32 to 58, three absent stages of 9 bytes each, stay zero.
  EXPECT_TRUE(std::all_of(b.begin() + 32, b.begin() + 59, [](uint8_t v) { return v == 0; }));
  EXPECT_EQ(b[59], 1);
  // Screen width and height are stored little-endian.
  EXPECT_EQ(b[60] | b[61] << 8, 2560);
  EXPECT_EQ(b[62] | b[63] << 8, 1440);
  EXPECT_EQ(b[64], 7);  // CorrectMinSq of the selected entry
  EXPECT_EQ(b[65], 6);

  MouseBlock read{};
  read[1] = 9;   // third value: mode 2
  read[3] = 4;   // speed 0
  read[12] = 4;  // active stage
  MouseBlockReading r = DecodeMouseBlock(read, values);
  EXPECT_EQ(r.mode, 2);
  EXPECT_EQ(r.speed, 0);
  EXPECT_EQ(r.activeStage, 4);
  read[1] = 99;   // no value matches: the code itself
  read[3] = 200;  // not a speed the page offers
  r = DecodeMouseBlock(read, values);
  EXPECT_EQ(r.mode, 99);
  EXPECT_EQ(r.speed, 0);
  EXPECT_EQ(DeviceCodeForMode(3, {}), 0);  // no list: nothing to index
}

TEST_F(MouseOnBus, StartUpOnTheCableReadsTablesThenTheActiveBlock) {
  sim::SimDevice& d = Attach(LinkKind::kCable);
  d.Poke(sim::Memory::kSettings, 0, {2});  // active slot 2
  mouse_.ReadDeviceState();
  mouse_.CompleteStart();
  // Begin, info 34 bytes, key table 42 bytes, end, the active slot byte, then slot 2's block at 2
  // × 128 = 256 as 56 bytes and 15 more at 312.
  const std::vector<Request> expected = {{0x01, 0, 0},   {0x03, 34, 0}, {0x07, 42, 0},
                                         {0x02, 0, 0},   {0x05, 1, 0},  {0x05, 56, 256},
                                         {0x05, 15, 312}};
  EXPECT_EQ(tr527::testing::Requests(d), expected);
  EXPECT_EQ(mouse_.ActiveSlot(), 2);
  EXPECT_EQ(mouse_.Scale().sensor, kTwoRateSensor);
  // The slider's maximum is the sensor's 84 steps. The edit's maximum is the DPI those steps give,
  // 12100.
  EXPECT_EQ(page_["DPI_slider_0"].maximum, 84);
  EXPECT_EQ(page_["DPI_edit_4"].maximum, 12100);
  // The simulated mouse stores its buttons shuffled: every key found, none twice.
  std::set<uint8_t> slots;
  for (int j = 0; j < kMouseKeys; ++j) {
    ASSERT_NE(mouse_.KeyMap().at(static_cast<uint8_t>(j)), kMouseNoKeySlot) << j;
    slots.insert(mouse_.KeyMap().at(static_cast<uint8_t>(j)));
  }
  EXPECT_EQ(slots.size(), size_t{kMouseKeys});
  // The mouse's own lighting and active stage (1 in the factory image) were adopted.
  EXPECT_EQ(mouse_.MouseDocument().GetActiveStage(), 1);
  EXPECT_EQ(mouse_.GetLightSetting().Speed, 2);
  EXPECT_EQ(mouse_.GetLightSetting().Red, 0xFF);
  mouse_.StopLightThread();
}

TEST_F(MouseOnBus, StartUpBehindTheReceiverAsksWhetherTheMouseIsThere) {
  sim::SimDevice& d = Attach(LinkKind::kReceiver);
  mouse_.ReadDeviceState();
  std::vector<uint8_t> commands;
  for (const Request& r : tr527::testing::Requests(d)) commands.push_back(r.command);
  // Information block in one chunk, key table in chunks of 24, block in 24s.
  const std::vector<uint8_t> expected = {0xAA, 0x01, 0x03, 0x03, 0x07, 0x07,
                                         0x02, 0xAA, 0x05, 0x05, 0x05, 0x05};
  EXPECT_EQ(commands, expected);

  // Switched off: the receiver answers for it, and nothing else is asked.
  d.SetSwitchedOn(false);
  d.ClearTrace();
  EXPECT_FALSE(mouse_.ReadDeviceTables());
  EXPECT_FALSE(mouse_.ReadDeviceSettings());
  EXPECT_FALSE(mouse_.SendSettingsBlock(mouse_.BuildSettingsBlock(0), 0));
  for (const Request& r : tr527::testing::Requests(d)) EXPECT_EQ(r.command, 0xAA);
}

TEST_F(MouseOnBus, AFailedReadAfterBeginStillEndsTheConfiguration) {
  sim::SimDevice& d = Attach(LinkKind::kCable);
  for (int command : {0x03, 0x07}) {
    const auto before = d.Counters();
    d.AddFault({sim::FaultKind::kRejected, 1, command, 0});
    EXPECT_FALSE(mouse_.ReadDeviceTables()) << command;
    // Each failed read is still enclosed by exactly one begin and one end.
    EXPECT_EQ(d.Counters().configBegin - before.configBegin, 1u) << command;
    EXPECT_EQ(d.Counters().configEnd - before.configEnd, 1u) << command;
  }
  // More than 170 slots: the key table is not read, the configuration still ends.
  d.Poke(sim::Memory::kInfo, 5, {200});
  d.ClearTrace();
  EXPECT_FALSE(mouse_.ReadDeviceTables());
  // Without the 0x07 key table read, only the information block is read between begin and end.
  const std::vector<Request> expected = {{0x01, 0, 0}, {0x03, 34, 0}, {0x02, 0, 0}};
  EXPECT_EQ(tr527::testing::Requests(d), expected);
}

TEST_F(MouseOnBus, WritesTheBlockOfSlotZeroAndReportsAFailedWrite) {
  sim::SimDevice& d = Attach(LinkKind::kCable);
  mouse_.SetDefaultLightValues({0, 1, 2, 3, 4, 5, 6, 7, 8});
  LightSetting s;
  // 12 is past the nine values, so the mode is written as the first value's code, 0.
  s.SelectItem = 12;
  s.Light = 5;
  mouse_.SetLightSetting(s);
  // Stage 0's x is 15 steps, stored at byte 14 + 2 of the block.
  mouse_.SetStageList({{1, 0, 15, 15, 1, 2, 3}});
  ASSERT_EQ(mouse_.WriteSettingsBlock(0, 0), 1);
  mouse_.DrainIo();
  EXPECT_EQ(mouse_.LastWriteResult(), 1);
  const auto [address, bytes] = tr527::testing::SettingsWrite(d);
  EXPECT_EQ(address, 0);
  ASSERT_EQ(bytes.size(), kMouseBlockSize);
  EXPECT_EQ(bytes[1], 0);  // SelectItem 12: default light 0's code
  EXPECT_EQ(d.Bytes(sim::Memory::kSettings)[14 + 2], 15);

  // Slot 3 lands at 3 x 128.
  ASSERT_TRUE(mouse_.SendSettingsBlock(mouse_.BuildSettingsBlock(0), 3));
  EXPECT_EQ(d.Bytes(sim::Memory::kSettings)[3 * 128 + 14 + 2], 15);

  d.AddFault({sim::FaultKind::kRejected, 1, 0x06, 0});
  mouse_.WriteSettingsBlock(0, 0);
  mouse_.DrainIo();
  EXPECT_EQ(mouse_.LastWriteResult(), 0);
}

TEST_F(MouseOnBus, AFailedSettingsReadChangesNothing) {
  sim::SimDevice& d = Attach(LinkKind::kCable);
  d.AddFault({sim::FaultKind::kRejected, 1, 0x05, 0});
  LightSetting s;
  s.SelectItem = 3;
  mouse_.SetLightSetting(s);
  mouse_.OnDeviceSync();
  EXPECT_EQ(mouse_.GetLightSetting().SelectItem, 3);
}

TEST_F(MouseOnBus, SlotEventsSetTheActiveSlotAndStage) {
  Attach(LinkKind::kCable);
  struct Case {
    uint16_t code;
    uint8_t slot, stage;
  };
  for (const Case c :
       {Case{0x1123, 3, 2}, Case{0x1005, 5, 2}, Case{0x2001, 5, 2}, Case{0x403, 5, 2}}) {
    mouse_.Notify(1, c.code);
    EXPECT_EQ(mouse_.ActiveSlot(), c.slot) << std::hex << c.code;
    EXPECT_EQ(mouse_.BlockCache()[12], c.stage) << std::hex << c.code;
  }
}

TEST_F(MouseOnBus, SyncEventsArmTheSyncTimerSoon) {
  RecordingEntry entry;
  mouse_.SetDeviceBarEntry(&entry);
  for (uint16_t code : {0x401, 0x402, 0x404}) mouse_.Notify(0, code);
  // Of the three codes, two arm timer 1002 for 50 ms, and one arms nothing.
  const std::vector<std::pair<int, int>> expected = {{1002, 50}, {1002, 50}};
  EXPECT_EQ(entry.armed, expected);
}

TEST_F(MouseOnBus, AButtonPressLightsEveryLedOnlyInTheReactiveModeOnTheCable) {
  LightSetting s;
  s.SelectItem = 6;
  mouse_.SetLightSetting(s);
  mouse_.Notify(1, 0x403);  // receiver: a slot event, which ignores it
  EXPECT_EQ(mouse_.Effects().levels[0], 0);
  mouse_.Notify(0, 0x403);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(mouse_.Effects().levels[static_cast<size_t>(i)], 255) << i;
    EXPECT_EQ(mouse_.KeyStates()[static_cast<size_t>(i)], kKeyRising) << i;
    // A press in mode 6 lights all 15 LEDs to level 255 and marks each key as rising.
    EXPECT_LT(mouse_.Effects().colour_positions[static_cast<size_t>(i)], 192) << i;
  }
  s.SelectItem = 0;
  // Switching to mode 0 clears the levels, and a press no longer lights anything.
  mouse_.SetLightSetting(s);  // a new mode starts dark
  mouse_.Notify(0, 0x403);
  EXPECT_EQ(mouse_.Effects().levels[3], 0);
}

class MousePage : public MouseOnBus {
 protected:
  void SetUp() override {
    MouseOnBus::SetUp();
    // A scale of 100 DPI per step from a 100 minimum over 84 steps. All five stages are enabled at
    // 3 steps.
    mouse_.AdoptTables(TablesWith(0x1234, 100, 84, 100));
    std::vector<DpiStage> stages(5, DpiStage{1, 0, 3, 3, 0, 0, 0});
    mouse_.SetStageList(stages);
    mouse_.SelectStage(0);
    mouse_.RefreshPages();
  }
};

TEST_F(MousePage, SliderAndEditFollowEachOtherOnTheSensorsScale) {
  page_["DPI_slider_1"].value = 15;
  mouse_.OnStageSliderMoving(1);
  EXPECT_EQ(page_["DPI_edit_1"].text, "1600");
  EXPECT_EQ(mouse_.GetStageList()[1].x, 3);  // dragging stores nothing
  mouse_.OnStageSliderChanged(1);
  EXPECT_EQ(mouse_.GetStageList()[1].x, 15);
  struct Typed {
    const char* text;
    int steps;
    const char* shown;
  };
  // 50 is below the minimum and empty text gives 0 steps, both shown as 100. 2050 gives 19 steps
  // and is shown back as 2000.
  for (const Typed t : {Typed{"50", 0, "100"}, Typed{"", 0, "100"}, Typed{"2050", 19, "2000"}}) {
    page_["DPI_edit_2"].text = t.text;
    mouse_.OnStageEditDone(2);
    EXPECT_EQ(mouse_.GetStageList()[2].x, t.steps) << t.text;
    EXPECT_EQ(page_["DPI_slider_2"].value, t.steps) << t.text;
    EXPECT_EQ(page_["DPI_edit_2"].text, t.shown) << t.text;
  }
}

TEST_F(MousePage, TheLastEnabledStageCannotBeSwitchedOff) {
  // Disables stages 4, 3 and 2, leaving stages 0 and 1 enabled.
  for (int k = 4; k >= 2; --k) {
    page_["DPI_enable_check_" + std::to_string(k)].selected = false;
    mouse_.OnStageEnableChanged(k);
  }
  EXPECT_TRUE(page_["DPI_enable_check_1"].enabled);
  page_["DPI_enable_check_1"].selected = false;  // the second-last enabled stage
  mouse_.OnStageEnableChanged(1);
  EXPECT_FALSE(page_["DPI_layout_1"].enabled);
  // With stage 1 off, stage 0's check stays selected but can no longer be cleared.
  EXPECT_FALSE(page_["DPI_enable_check_0"].enabled);
  EXPECT_TRUE(page_["DPI_enable_check_0"].selected);
  EXPECT_EQ(mouse_.GetStageList()[1].enabled, 0);
  EXPECT_EQ(mouse_.GetStageList()[0].enabled, 1);
}

TEST_F(MousePage, SelectingAStageMovesTheMarkAndTheOptionsOutOfRangeMeanTheFirst) {
  mouse_.OnStageSelected(3);
  EXPECT_EQ(mouse_.MouseDocument().GetActiveStage(), 3);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(page_["DPI_select_check_" + std::to_string(k)].selected, k == 3) << k;
    EXPECT_EQ(page_["DPI_slider_" + std::to_string(k)].active, k == 3) << k;
    // The selected stage's enable check is disabled, so the stage in use cannot be switched off.
    EXPECT_EQ(page_["DPI_enable_check_" + std::to_string(k)].enabled, k != 3) << k;
  }
  // Rates 5 and −1 are out of range and mark option 0. Rate 4 marks option 4.
  for (const auto& [v, option] : {std::pair{5, 0}, {-1, 0}, {4, 4}}) {
    mouse_.ShowPollingRate(v);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(page_["polling_rate_option_" + std::to_string(i)].selected, i == option) << v;
  }
}

TEST_F(MousePage, ACorruptStepFromTheMouseGivesTheMinimum) {
  // Step 0 from the mouse makes every typed DPI fall to the minimum, 400, at 0 steps.
  mouse_.AdoptTables(TablesWith(0x1234, 0, 84, 400));
  page_["DPI_edit_0"].text = "1600";
  mouse_.OnStageEditDone(0);
  EXPECT_EQ(page_["DPI_edit_0"].text, "400");
  EXPECT_EQ(mouse_.GetStageList()[0].x, 0);
}

TEST_F(MousePage, AStageChangeOnThePageReachesTheMouse) {
  sim::SimDevice& d = Attach(LinkKind::kCable);
  std::vector<int64_t> ms;
  for (int i = 0; i < 20; ++i) {
    page_["DPI_slider_2"].value = 10 + i;
    const auto start = std::chrono::steady_clock::now();
    mouse_.OnStageSliderChanged(2);
    ASSERT_TRUE(d.WaitUntil(
        [&](const sim::Firmware& f) {
          // Byte 14 + 9 × 2 + 2 is stage 2's x in slot 0's block.
          return f.Bytes(sim::Memory::kSettings)[14 + 9 * 2 + 2] == 10 + i;
        },
        std::chrono::milliseconds(2000)));
    ms.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  RecordProperty("stage_write_median_us", std::to_string(ms[ms.size() / 2]));
  // ms holds microseconds. After sorting 20 values, index 10 is the same median that was recorded
  // above.
  std::printf("stage change to the mouse: median %lld us\n", static_cast<long long>(ms[10]));
}

// Run by hand: a stage's DPI changed as the page's slider does, timed until the simulated
// mouse holds the whole new settings block of slot 0. Each change starts from an idle link
// (the previous write's configuration end, with its 10 ms pause, is drained first).
TEST_F(MousePage, DISABLED_MeasureStageWriteLatency) {
  sim::SimDevice& d = Attach(LinkKind::kCable);
  constexpr int kRuns = 20;
  std::vector<double> us;
  for (int i = 0; i < kRuns; ++i) {
    page_["DPI_slider_2"].value = 10 + i;
    const auto start = std::chrono::steady_clock::now();
    mouse_.OnStageSliderChanged(2);
    // The block the device must hold at address 0 once the change has landed.
    const MouseBlock sent = mouse_.BuildSettingsBlock(0);
    std::chrono::steady_clock::time_point arrived;
    ASSERT_TRUE(d.WaitUntil(
        [&](const sim::Firmware& f) {
          const auto& memory = f.Bytes(sim::Memory::kSettings);
          if (memory.size() < sent.size() || !std::equal(sent.begin(), sent.end(), memory.begin()))
            return false;
          // The arrival time is taken on the first poll that sees the whole block.
          arrived = std::chrono::steady_clock::now();
          return true;
        },
        std::chrono::milliseconds(2000)))
        << i;
    us.push_back(std::chrono::duration<double, std::micro>(arrived - start).count());
    mouse_.DrainIo();
  }
  std::sort(us.begin(), us.end());
  // For 20 runs, (1900 + 99) / 100 − 1 = 18, the 19th smallest value.
  const size_t p95 = (us.size() * 95 + 99) / 100 - 1;
  std::printf(
      "stage DPI change to the simulated mouse (cable, %d runs): median %.0f us, p95 %.0f us, "
      "min %.0f us, max %.0f us\n",
      kRuns, (us[kRuns / 2 - 1] + us[kRuns / 2]) / 2, us[p95], us.front(), us.back());
}

}  // namespace
}  // namespace tr527

namespace tr527 {
namespace {

// The mouse picture as the page lists it: buttons by name and user data.
class PicturePage : public DevicePageView {
 public:
  std::vector<PageControl> panel;
  // Children listed here report themselves hidden through IsPanelChildVisible.
  std::set<int> hidden;
  std::map<int, std::tuple<uint32_t, uint8_t, bool>> painted;
  int repaints = 0;
  std::vector<PageControl> ContainerChildren() const override {
    return {{"SelectPanel", "mouse_device_key_light", ""}};
  }
  std::vector<PageControl> PanelChildren(int) const override { return panel; }
  void SetLightColour(int child, uint32_t tint, uint8_t b, bool on) override {
    painted[child] = {tint, b, on};
  }
  bool IsPanelChildVisible(int child) const override { return hidden.count(child) == 0; }
  bool SelectFunctionTabs(int, int) override { return true; }
  void RepaintKeyPanel() override { ++repaints; }
};

TEST(MousePicture, LightZeroPicturesAndTheLogoShowTheirLeds) {
  PicturePage page;
  // Names are matched regardless of case. light_0_200 names no LED, mouse_logo is found by its
  // Logo data, and light_5 belongs to the other light list.
  page.panel = {{"DeviceKeyButton", "key_0", ""},       {"DeviceKeyButton", "light_0_3", ""},
                {"DeviceKeyButton", "LIGHT_0_14", ""},  {"DeviceKeyButton", "mouse_logo", "Logo"},
                {"DeviceKeyButton", "light_0_200", ""}, {"DeviceKeyButton", "light_5", ""},
                {"DeviceKeyButton", "light_0_1", ""}};
  page.hidden = {6};
  FakeMousePage settings;
  TestMouse mouse;
  mouse.SetKeyCount(11);
  mouse.SetLedCount(15);
  mouse.SetModelName("mouse");
  mouse.SetMousePageView(&settings);
  mouse.SetPageView(&page);
  mouse.BindPage();
  const std::vector<int>& zero = mouse.LightZeroButtons();
  // LED 1 maps to child 6 even though child 6 is hidden. LED 0 has no button, so its entry is −1.
  ASSERT_EQ(zero.size(), 15u);  // up to the highest LED named; 200 is no LED
  EXPECT_EQ(zero[3], 1);
  EXPECT_EQ(zero[14], 2);
  EXPECT_EQ(zero[1], 6);
  EXPECT_EQ(zero[0], -1);
  EXPECT_EQ(mouse.LogoButton(), 3);
  EXPECT_EQ(mouse.LightButtons()[5], 5);
  for (int child : {1, 2, 5, 6})
    EXPECT_EQ(page.painted[child], std::make_tuple(0xFFFFFFu, 255, true));
  EXPECT_EQ(page.painted.count(3), 0u);
  EXPECT_EQ(settings.tabShown, 0);  // the picture is bound: the first settings tab shows

  mouse.SetLedColour(3, PackLedColour({0x10, 0x20, 0x30, 200}));
  mouse.SetLedColour(14, PackLedColour({0xA0, 0xB0, 0xC0, 90}));
  // LED 1's button is hidden, so this colour is not painted.
  mouse.SetLedColour(1, PackLedColour({1, 2, 3, 4}));
  page.painted.clear();
  mouse.StreamFrame();  // no logo LED: the logo keeps its look
  EXPECT_EQ(page.painted[1], std::make_tuple(0x10u | 0x30u << 8 | 0x20u << 16, 200, true));
  EXPECT_EQ(page.painted[2], std::make_tuple(0xA0u | 0xC0u << 8 | 0xB0u << 16, 90, true));
  EXPECT_EQ(page.painted.count(3), 0u);
  EXPECT_EQ(page.painted.count(6), 0u);  // hidden
  EXPECT_GE(page.repaints, 1);
  // Once the logo follows LED 14, the logo button gets exactly LED 14's paint.
  mouse.SetLogoLed(14);
  mouse.StreamFrame();
  EXPECT_EQ(page.painted[3], page.painted[2]);
  page.painted.clear();
  mouse.SetPageVisible(false);  // nobody looks: nothing is painted
  mouse.StreamFrame();
  EXPECT_TRUE(page.painted.empty());
  mouse.StopWorkers();
}

TEST(MouseSettingsTabs, ATabOutOfRangeShowsTheFirstAndItsOptionIsMarked) {
  struct Case {
    int n;
    int shown;
    bool first, second;
  };
  for (const Case c : {Case{1, 1, false, true}, Case{0, 0, true, false}, Case{2, 0, true, false},
                       Case{-1, 0, true, false}}) {
    FakeMousePage page;
    TestMouse mouse;
    mouse.SetMousePageView(&page);
    // Each option starts in the opposite state, so the checks show that ShowSettingsTab set both
    // options.
    page["mouse_device_seting_option_0"].selected = !c.first;
    page["Mouse_Device_Seting_Option_1"].selected = !c.second;
    mouse.ShowSettingsTab(c.n);
    EXPECT_EQ(page.tabShown, c.shown) << c.n;
    EXPECT_EQ(page["mouse_device_seting_option_0"].selected, c.first) << c.n;
    EXPECT_EQ(page["Mouse_Device_Seting_Option_1"].selected, c.second) << c.n;
    mouse.StopWorkers();
  }
}

}  // namespace
}  // namespace tr527
