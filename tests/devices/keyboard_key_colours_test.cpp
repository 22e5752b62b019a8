// The keyboard's per-key colour table against the simulated keyboard: mode 20 loads the
// document's colours and writes them by frame position into the group's block; a read takes
// the block into the buffer and the document; a failed read changes nothing. Key events from
// another thread while the light thread steps.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "devices/family_devices.h"
#include "sim/sim_test_support.h"

namespace tr527 {
namespace {

using namespace std::chrono_literals;
using sim::Family;
using sim::LinkKind;

constexpr int kLeds = 126;
constexpr size_t kBlock = 512;

class KeyboardKeyColours : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(bus_.folder().empty());
    sim::SimDevice& device = sim_.device(Family::kKeyboard);
    ASSERT_TRUE(device.Plug(LinkKind::kCable));
    kb_.SetModelName("model");
    kb_.SetLedCount(kLeds);
    auto& ch = kb_.CommandChannel();
    ASSERT_EQ(
        ch.WiredLink().Open(sim::testing::InterfacePath(device, LinkKind::kCable, 4), true, true),
        1);
    ch.SetWirelessMode(1);
    ch.SetOpen(true);
    kb_.ReadDeviceState();
    ASSERT_EQ(kb_.FrameLedCount(), kLeds);
    // LED i at frame position 125 - i, so a table by LED number would show.
    std::vector<uint8_t> positions(kLeds);
    for (int i = 0; i < kLeds; ++i) positions[i] = static_cast<uint8_t>(kLeds - 1 - i);
    kb_.SetFramePositions(positions);
  }
  CKeyboardProfiledata& Document() { return static_cast<CKeyboardProfiledata&>(kb_.Document()); }
  void Mode(uint8_t mode, uint8_t group) {
    LightSetting s;
    s.SelectItem = mode;
    s.Light = 5;
    s.CustomGroup = group;
    s.Red = 200;
    kb_.ShowLightSetting(s);
  }
  std::vector<uint8_t> Block(int group) {
    const auto all = sim_.device(Family::kKeyboard).Bytes(sim::Memory::kKeyColours);
    return {all.begin() + group * kBlock, all.begin() + (group + 1) * kBlock};
  }

  sim::testing::TempBus bus_;
  sim::Simulator sim_{bus_.folder()};
  std::unique_ptr<CQuilletKeyboardDevice> owned_ = std::make_unique<CQuilletKeyboardDevice>();
  CQuilletKeyboardDevice& kb_ = *owned_;
};

TEST_F(KeyboardKeyColours, ModeTwentyWritesTheDocumentsColoursByFramePosition) {
  std::vector<CustomLightColour> colours(kLeds);
  colours[0] = {1, 2, 3, 255};  // green, red, blue
  colours[125] = {7, 8, 9, 255};
  Document().SetCustomLightColors(colours, 0);
  Document().SetCustomGroupIndex(0);
  Mode(5, 3);
  kb_.SetLightSetting([&] {
    LightSetting s = kb_.GetLightSetting();
    s.SelectItem = 20;
    return s;
  }());
  kb_.DrainIo();
  const std::vector<uint8_t> block = Block(3);
  EXPECT_EQ(block[3 * 125], 1);  // LED 0 at position 125
  EXPECT_EQ(block[3 * 125 + 1], 2);
  EXPECT_EQ(block[3 * 125 + 2], 3);
  EXPECT_EQ(block[0], 7);  // LED 125 at position 0
  EXPECT_EQ(block[3], 0);
  // 3 × 126 bytes were sent; the rest of the block is the device's own.
  EXPECT_EQ(block[378], Block(4)[378]);
}

TEST_F(KeyboardKeyColours, NoTableIsWrittenOutsideModeTwenty) {
  Mode(6, 2);
  const auto before = Block(2);
  kb_.WriteKeyColours();
  kb_.DrainIo();
  EXPECT_EQ(Block(2), before);
}

TEST_F(KeyboardKeyColours, ReadTakesTheBlockIntoBufferAndDocument) {
  Mode(20, 1);
  kb_.DrainIo();
  sim_.device(Family::kKeyboard).Poke(sim::Memory::kKeyColours, kBlock + 3 * 120, {10, 20, 30});
  kb_.ReadKeyColours();
  kb_.DrainIo();
  // Position 120 is LED 5.
  EXPECT_EQ(kb_.Leds()[5].red, 20);
  EXPECT_EQ(kb_.Leds()[5].green, 10);
  EXPECT_EQ(kb_.Leds()[5].blue, 30);
  const auto stored = Document().GetCustomLightColors(1, kLeds);
  EXPECT_EQ(stored[5].red, 20);
  EXPECT_EQ(Block(1)[3 * 120 + 1], 20);
}

TEST_F(KeyboardKeyColours, FailedReadWritesNothingBack) {
  Mode(20, 1);
  kb_.DrainIo();
  const auto block = Block(1);
  const std::vector<LedColour> leds(kb_.Leds().begin(), kb_.Leds().end());
  sim::SimDevice& device = sim_.device(Family::kKeyboard);
  device.AddFault({sim::FaultKind::kRejected, 1, 0x0A, 0});
  device.ClearTrace();
  kb_.ReadKeyColours();
  kb_.DrainIo();
  EXPECT_EQ(Block(1), block);
  EXPECT_EQ(std::vector<LedColour>(kb_.Leds().begin(), kb_.Leds().end()), leds);
  for (const sim::TraceEntry& e : device.Trace()) {
    if (e.kind == sim::TraceKind::kRequest && e.bytes.size() > 3) {
      EXPECT_NE(e.bytes[3], 0x0B) << "a key colour write followed the failed read";
    }
  }
}

// The 200 ms pause after a failed write holds the I/O worker; going away ends it at once.
TEST_F(KeyboardKeyColours, PauseAfterAFailedWriteEndsWithTheDevice) {
  Mode(20, 0);
  kb_.DrainIo();
  sim::SimDevice& device = sim_.device(Family::kKeyboard);
  device.AddFault({sim::FaultKind::kRejected, 1, 0x0B, 0});
  kb_.WriteKeyColours();
  for (int i = 0; i < 2000 && device.PendingFaults() > 0; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(device.PendingFaults(), 0u);
  std::this_thread::sleep_for(10ms);
  const auto start = std::chrono::steady_clock::now();
  owned_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
}

TEST_F(KeyboardKeyColours, KeyEventsFromAnotherThreadReachTheGlow) {
  std::vector<uint8_t> slots(kMaxLeds, 255);
  slots[51] = 0x4F;
  kb_.SetKeySlots(slots);
  Mode(7, 0);
  kb_.StartLightThread();
  std::thread notify([this] {
    for (int i = 0; i < 200; ++i) kb_.KeyEvent(0x4F, i % 2 == 0 ? 1 : 2);
    kb_.KeyEvent(0x4F, 1);
    kb_.KeyEvent(0x10, 1);  // no page key on that slot
  });
  notify.join();
  kb_.StopLightThread();
  const KeyboardEffectState state = kb_.KeyboardEffects();
  EXPECT_EQ(state.key_states[51], 1);
  EXPECT_EQ(kb_.Effects().levels[51], 255);
  EXPECT_EQ(state.key_states[50], 0);
}

// The preset colour comes from the light thread's copy of the setting: the UI thread saving
// new settings into the document meanwhile is no race (ThreadSanitizer checks this suite).
TEST_F(KeyboardKeyColours, PresetColourReadsTheLightThreadsCopy) {
  Mode(17, 0);
  kb_.StartLightThread();
  LightSetting s = kb_.GetLightSetting();
  for (int i = 0; i < 200; ++i) {
    s.ZZCCLedMode = static_cast<uint8_t>(i % 4);
    kb_.SetLightSetting(s);
  }
  s.ZZCCLedMode = 2;
  kb_.SetLightSetting(s);
  const uint64_t steps = kb_.EffectSteps();
  for (int i = 0; i < 500 && kb_.EffectSteps() < steps + 2; ++i) std::this_thread::sleep_for(2ms);
  kb_.StopLightThread();
  EXPECT_EQ(kb_.Leds()[60], (LedColour{0, 255, 18, 255}));  // Wheel[70]
}

}  // namespace
}  // namespace tr527
