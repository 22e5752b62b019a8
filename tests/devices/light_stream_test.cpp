// The light stream over the virtual bus, as the simulated devices receive it: keyboard
// frames by frame position in modes 29 and 30, the headset's twelve light reports, nothing
// from the mouse and the mousepad; dropped chunks on a busy channel; newest frame wins on
// a slow device; the pause after a failed upload. StreamFrame is called the way the frame
// timer calls it, from the test thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "base/debug_channel.h"
#include "devices/family_devices.h"
#include "devices/headset_device.h"
#include "devices/mouse_device.h"
#include "devices/mousepad_device.h"
#include "sim/sim_test_support.h"

namespace tr527 {
namespace {

using namespace std::chrono_literals;
using sim::Family;
using sim::LinkKind;
using Clock = std::chrono::steady_clock;

constexpr int kKeyboardLeds = 126;  // byte 5 of the simulated keyboard's information block

// A fake page with one SelectPanel whose buttons are named key_i and carry user data light_i. It
// keeps the last tint and brightness painted on each child index.
class PreviewPage : public DevicePageView {
 public:
  explicit PreviewPage(int leds) {
    container = {{"SelectPanel", "panel", ""}};
    for (int i = 0; i < leds; ++i)
      panel.push_back(
          {"DeviceKeyButton", "key_" + std::to_string(i), "light_" + std::to_string(i)});
  }
  std::vector<PageControl> container;
  std::vector<PageControl> panel;
  std::map<int, std::pair<uint32_t, uint8_t>> painted;
  std::vector<PageControl> ContainerChildren() const override { return container; }
  std::vector<PageControl> PanelChildren(int) const override { return panel; }
  // A later paint of the same child overwrites the earlier one, so painted shows each button's
  // latest look.
  void SetLightColour(int child, uint32_t tint, uint8_t b, bool) override {
    painted[child] = {tint, b};
  }
  // Every child reports itself visible, so every LED with a button is painted.
  bool IsPanelChildVisible(int) const override { return true; }
  bool SelectFunctionTabs(int, int) override { return true; }
  void RepaintKeyPanel() override {}
};

// Every CMD_LIGHT_FRAME request the device saw: (time in ms, address).
std::vector<std::pair<int64_t, int>> FrameChunks(const sim::SimDevice& d) {
  std::vector<std::pair<int64_t, int>> out;
  for (const sim::TraceEntry& e : d.Trace()) {
    // Keeps only 64-byte requests whose byte 0 is 0x04 and byte 3 is 0x12. 0x12 is also the
    // command the delay and reject faults below target. The chunk address is little-endian in
    // bytes 5 and 6.
    if (e.kind == sim::TraceKind::kRequest && e.bytes.size() == 64 && e.bytes[0] == 0x04 &&
        e.bytes[3] == 0x12)
      out.emplace_back(e.time.count(), e.bytes[5] | e.bytes[6] << 8);
  }
  return out;
}

std::vector<std::vector<uint8_t>> LightReports(const sim::SimDevice& d) {
  std::vector<std::vector<uint8_t>> out;
  for (const sim::TraceEntry& e : d.Trace())
    if (e.kind == sim::TraceKind::kRequest && !e.bytes.empty() && e.bytes[0] == 0xFF)
      out.push_back(e.bytes);
  return out;
}

class LightStream : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(bus_.folder().empty()); }

  // Plugs the family on the chosen link, binds the shared preview page and opens interface 4.
  // Wireless mode is 2 behind the receiver and 1 on the cable.
  template <typename Device>
  void Attach(Device& d, Family family, LinkKind link, int leds) {
    sim::SimDevice& device = sim_.device(family);
    ASSERT_TRUE(device.Plug(link));
    d.SetPageView(&page_);
    d.SetModelName("model");
    d.SetLedCount(leds);
    d.BindPage();
    auto& ch = d.CommandChannel();
    const bool receiver = link == LinkKind::kReceiver;
    auto& l = receiver ? ch.WirelessLink() : ch.WiredLink();
    // Open returns 1 on success.
    ASSERT_EQ(l.Open(sim::testing::InterfacePath(device, link, 4), true, true), 1);
    ch.SetWirelessMode(receiver ? 2 : 1);
    // Marked open last. NeedsStreamedFrames stays false until the channel is open, as the headset
    // test checks.
    ch.SetOpen(true);
  }
  // The keyboard's start: its information block, and the light control taken.
  void StartKeyboard(CQuilletKeyboardDevice& kb, LinkKind link, uint8_t mode) {
    Attach(kb, Family::kKeyboard, link, kKeyboardLeds);
    // The information block sets FrameLedCount. The frame is then 3 × 126 = 378 bytes.
    kb.ReadDeviceState();
    ASSERT_EQ(kb.FrameLedCount(), kKeyboardLeds);
    Mode(kb, mode);
  }
  static void Mode(CQuilletFamilyDevice& d, uint8_t mode) {
    LightSetting s;
    s.SelectItem = mode;
    // Only SelectItem is set. ShowLightSetting is the way every mode switch in these tests reaches
    // the device.
    d.ShowLightSetting(s);
  }
  // Polls every 1 ms and returns false once the limit has passed without ready() coming true.
  static bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit = 2s) {
    const auto end = Clock::now() + limit;
    while (!ready()) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  sim::testing::TempBus bus_;
  sim::Simulator sim_{bus_.folder()};
  // Built with 126 buttons, one per keyboard LED, so each LED's preview can be looked up by its
  // index.
  PreviewPage page_{kKeyboardLeds};
};

TEST_F(LightStream, KeyboardFramesHoldTheLedsAtTheirFramePositionsInChunksOfTheLink) {
  struct Row {
    LinkKind link;
    int chunk;
  };
  // A cable chunk carries 56 frame bytes and a receiver chunk carries 24.
  for (const Row row : {Row{LinkKind::kCable, 56}, Row{LinkKind::kReceiver, 24}}) {
    SCOPED_TRACE(row.chunk);
    CQuilletKeyboardDevice kb;
    StartKeyboard(kb, row.link, 29);
    sim::SimDevice& device = sim_.device(Family::kKeyboard);
    std::vector<uint8_t> positions(kKeyboardLeds);
    // A shuffled order with LED 0 at position 0.
    for (int i = 0; i < kKeyboardLeds; ++i) positions[i] = static_cast<uint8_t>(i * 53 % 126);
    positions[2] = 255;  // no place in the frame: previewed only
    positions[3] = 200;  // a position whose bytes lie past the frame: skipped
    kb.SetFramePositions(positions);
    std::vector<uint8_t> expected(3 * kKeyboardLeds, 0);
    for (int i = 0; i < kKeyboardLeds; ++i) {
      // The fields are red, green, blue and brightness. Each frame position gets the bytes green,
      // red, blue, each scaled by brightness >> 8.
      const LedColour c{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                        static_cast<uint8_t>(3 * i), static_cast<uint8_t>(128 + i)};
      kb.SetLedColour(i, PackLedColour(c));
      const size_t p = positions[i];
      if (p >= 126) continue;
      expected[3 * p] = static_cast<uint8_t>(c.green * c.brightness >> 8);
      expected[3 * p + 1] = static_cast<uint8_t>(c.red * c.brightness >> 8);
      expected[3 * p + 2] = static_cast<uint8_t>(c.blue * c.brightness >> 8);
    }
    // Overwrites LED 0 after the loop. 200/100/50 at brightness 128 gives G 100·128>>8 = 50, R 100
    // and B 25, which shows that only the latest colour is sent.
    kb.SetLedColour(0, PackLedColour({200, 100, 50, 128}));
    expected[0] = 50;
    expected[1] = 100;
    expected[2] = 25;

    const uint32_t before = device.Counters().frames;
    kb.StreamFrame();
    ASSERT_TRUE(device.WaitUntil(
        [before](const sim::Firmware& fw) { return fw.counters().frames == before + 1; }, 2s));
    // LEDs 2 and 3 would have filled positions 106 and 33. With their positions moved away,
    // nothing else fills those bytes and they stay 0.
    EXPECT_EQ(device.Bytes(sim::Memory::kFrame), expected);
    std::vector<int> addresses;
    for (const auto& [time, address] : FrameChunks(device)) addresses.push_back(address);
    std::vector<int> want;
    // 378 bytes give chunks at 0, 56, …, 336 (7 chunks) on the cable and at 0, 24, …, 360 (16
    // chunks) behind the receiver.
    for (int a = 0; a < 3 * kKeyboardLeds; a += row.chunk) want.push_back(a);
    EXPECT_EQ(addresses, want);
    // The LED without a frame position still shows on its button.
    const auto& [tint, brightness] = page_.painted.at(2);
    // LED 2 is red 2, green 253, blue 6 at brightness 130. The tint packs red | blue << 8 | green
    // << 16, and the brightness is passed on unscaled.
    EXPECT_EQ(tint, 2u | (6u << 8) | (253u << 16));
    EXPECT_EQ(brightness, 130);
    kb.StopWorkers();
    // Unplugs and clears the trace, so the next row starts on a fresh link and counts only its own
    // chunks.
    device.UnplugAll();
    device.ClearTrace();
  }
}

TEST_F(LightStream, OnlyHostDrawnKeyboardModesAreSentAndTheHeadsetAlwaysIs) {
  CQuilletKeyboardDevice kb;
  // Mode 28 is one the keyboard does not take from the host. The mouse and the pad get mode 29,
  // which the keyboard would stream.
  StartKeyboard(kb, LinkKind::kCable, 28);
  CQuilletMouseDevice mouse;
  Attach(mouse, Family::kMouse, LinkKind::kCable, 10);
  CQuilletMousePadDevice pad;
  Attach(pad, Family::kMousepad, LinkKind::kCable, 15);
  Mode(mouse, 29);
  Mode(pad, 29);
  for (int i = 0; i < 5; ++i) {
    kb.StreamFrame();
    mouse.StreamFrame();
    pad.StreamFrame();
    std::this_thread::sleep_for(10ms);
  }
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(page_.painted.empty()) << "previews are painted in every mode";
  for (Family f : {Family::kKeyboard, Family::kMouse, Family::kMousepad}) {
    EXPECT_TRUE(FrameChunks(sim_.device(f)).empty()) << static_cast<int>(f);
    EXPECT_TRUE(LightReports(sim_.device(f)).empty()) << static_cast<int>(f);
  }
  for (CQuilletUSBDevice* d : std::initializer_list<CQuilletUSBDevice*>{&kb, &mouse, &pad})
    EXPECT_EQ(d->StreamCounts().requested, 0u);

  Mode(kb, 30);
  kb.StreamFrame();
  // frames == 1 means the frame sent after switching to mode 30 is the first the keyboard ever
  // received.
  EXPECT_TRUE(
      sim_.device(Family::kKeyboard)
          .WaitUntil([](const sim::Firmware& fw) { return fw.counters().frames == 1; }, 2s));
}

TEST_F(LightStream, HeadsetSendsTwelveReportsInOrderWithinTheLimit) {
  CQuilletHS6533Device headset;
  sim::SimDevice& device = sim_.device(Family::kHeadset);
  ASSERT_TRUE(device.Plug(LinkKind::kCable));
  // Fifteen LEDs are set, but the device shows only LEDs 0 to 12.
  headset.SetLedCount(15);
  auto& ch = headset.CommandChannel();
  ASSERT_EQ(
      ch.WiredLink().Open(sim::testing::InterfacePath(device, LinkKind::kCable, 0), true, true), 1);
  EXPECT_FALSE(headset.NeedsStreamedFrames()) << "closed channel";
  ch.SetOpen(true);
  EXPECT_TRUE(headset.NeedsStreamedFrames());
  for (int i = 0; i < 15; ++i)
    headset.SetLedColour(i, PackLedColour({static_cast<uint8_t>(10 * i), static_cast<uint8_t>(i),
                                           static_cast<uint8_t>(200 - i), 200}));
  headset.SetLedColour(0, PackLedColour({255, 255, 255, 255}));  // 254, then 247
  headset.StreamFrame();
  ASSERT_TRUE(device.WaitUntil(
      [](const sim::Firmware& fw) { return fw.counters().headsetReports >= 12; }, 2s));
  std::this_thread::sleep_for(20ms);
  const auto reports = LightReports(device);
  ASSERT_EQ(reports.size(), 12u) << "LEDs 13 and 14 send nothing more";
  const uint8_t order[12][2] = {{0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD},
                                {0x22, 0xAB}, {0x22, 0xAE}, {0x44, 0xAB}, {0x44, 0xAE},
                                {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF}};
  for (size_t r = 0; r < 12; ++r) {
    EXPECT_EQ(reports[r][1], order[r][0]) << r;
    EXPECT_EQ(reports[r][2], order[r][1]) << r;
    // In each pair of reports, the second repeats byte 10 of the first.
    if (r % 2 == 1) {
      EXPECT_EQ(reports[r][10], reports[r - 1][10]) << "byte 10 carried over, report " << r;
    }
  }
  EXPECT_EQ(device.Counters().badLightReports, 0u);
  for (size_t bank = 0; bank < 2; ++bank) {
    const sim::HeadsetLeds leds = device.HeadsetLedColours(bank);
    EXPECT_EQ(leds[0], (sim::LedRgb{247, 247, 247}));
    for (int i = 1; i < 13; ++i) {
      // LED i is red 10i, green i, blue 200 − i at brightness 200, each scaled by ×200 >> 8. For
      // LED 12 that gives 93, 9 and 146.
      EXPECT_EQ(leds[i], (sim::LedRgb{static_cast<uint8_t>(10 * i * 200 >> 8),
                                      static_cast<uint8_t>(i * 200 >> 8),
                                      static_cast<uint8_t>((200 - i) * 200 >> 8)}))
          << i;
    }
  }
  headset.StopWorkers();
}

TEST_F(LightStream, KeyboardPreviewsAreLitOnlyOnTheFirstFunctionPage) {
  struct Row {
    const char* name;
    bool keyboard;
    int page;
    uint32_t tint;
    uint8_t brightness;
  };
  // Red 10, green 20, blue 30 packed as the page expects.
  const uint32_t lit = 10u | (30u << 8) | (20u << 16);  // red, blue << 8, green << 16
  const Row rows[] = {
      {"keyboard, page 1", true, 1, lit, 90},
      {"keyboard, page 2", true, 2, 0, 0},
      {"mouse, page 2", false, 2, lit, 90},
  };
  // Each row gets a fresh page and device, so no paint carries over from the previous row.
  for (const Row& row : rows) {
    PreviewPage page(4);
    std::unique_ptr<CQuilletFamilyDevice> d;
    if (row.keyboard)
      d = std::make_unique<CQuilletKeyboardDevice>();
    else
      d = std::make_unique<CQuilletMouseDevice>();
    d->SetPageView(&page);
    d->SetModelName("model");
    d->SetLedCount(4);
    d->BindPage();
    // On a keyboard, any function page other than 1 paints tint 0 at brightness 0. On a mouse,
    // page 2 is lit as usual.
    d->ShowFunctionPage(row.page);
    d->SetLedColour(1, PackLedColour({10, 20, 30, 90}));
    d->StreamFrame();
    // at() throws if child 1 was never painted, so each row also checks that StreamFrame painted
    // at all.
    EXPECT_EQ(page.painted.at(1), std::make_pair(row.tint, row.brightness)) << row.name;
  }
}

TEST_F(LightStream, EnablingStreamingTakesTheKeyboardsLightingOffTheCallersThread) {
  CQuilletKeyboardDevice kb;
  Attach(kb, Family::kKeyboard, LinkKind::kCable, kKeyboardLeds);
  CQuilletMouseDevice mouse;
  Attach(mouse, Family::kMouse, LinkKind::kCable, 10);
  sim::SimDevice& keyboard = sim_.device(Family::kKeyboard);
  // Delays the next 0x1C reply by 300 ms. The 50 ms bound below then holds only if the caller
  // never waits for it.
  keyboard.AddFault({sim::FaultKind::kDelay, 1, 0x1C, 300});
  const auto start = Clock::now();
  // Clearing the flag first makes the second call a real change, which is what sends the request.
  kb.SetStreamingEnabled(0);
  kb.SetStreamingEnabled(1);
  mouse.SetStreamingEnabled(1);
  EXPECT_LT(Clock::now() - start, 50ms) << "the reply is awaited on the device's worker";
  kb.DrainIo();
  mouse.DrainIo();
  EXPECT_EQ(keyboard.Counters().lightControlOn, 1u) << "sent only when the flag is set";
  EXPECT_EQ(sim_.device(Family::kMouse).Counters().lightControlOn, 0u);
  kb.StopWorkers();
}

TEST_F(LightStream, ABusyChannelDropsTheChunkAndTheFrameCountsAsSent) {
  std::mutex m;
  int dropped = 0;
  // The sink runs on the uploader's thread, so the count is guarded. It is removed before the
  // count is read, because the lambda holds references to locals.
  SetDebugSink([&](std::string_view t) {
    std::lock_guard lock(m);
    if (t == "放弃灯光数据") ++dropped;
  });
  CQuilletKeyboardDevice kb;
  StartKeyboard(kb, LinkKind::kCable, 29);
  sim::SimDevice& device = sim_.device(Family::kKeyboard);
  // A command whose reply takes 300 ms keeps the channel busy meanwhile.
  device.AddFault({sim::FaultKind::kDelay, 1, 0x05, 300});
  // This read holds the channel for the 300 ms delayed reply while the frame is streamed.
  std::thread command([&] {
    uint8_t out[4];
    kb.CommandChannel().ReadSettings(out, sizeof out, 0);
  });
  // The frame is streamed only after the channel is seen busy. Otherwise its chunks could go out
  // before the read starts.
  ASSERT_TRUE(WaitFor([&] { return kb.CommandChannel().IsBusy(); }));
  kb.StreamFrame();
  ASSERT_TRUE(WaitFor([&] { return kb.StreamCounts().uploaded == 1; }));
  command.join();
  SetDebugSink(nullptr);
  // 378 bytes in 56-byte chunks make 7 chunks, and each one is dropped.
  EXPECT_EQ(dropped, 7) << "every chunk of the frame met the busy channel";
  EXPECT_TRUE(FrameChunks(device).empty());
  EXPECT_EQ(kb.StreamCounts().failed, 0u) << "dropped chunks count as sent: no pause";
  kb.StopWorkers();
}

TEST_F(LightStream, OnASlowDeviceTheNewestFrameReplacesTheWaitingOne) {
  CQuilletKeyboardDevice kb;
  StartKeyboard(kb, LinkKind::kCable, 29);
  sim::SimDevice& device = sim_.device(Family::kKeyboard);
  std::vector<uint8_t> positions(kKeyboardLeds);
  // Identity positions put LED 0 at frame bytes 0 to 2, so frame[0] carries LED 0's green.
  for (int i = 0; i < kKeyboardLeds; ++i) positions[i] = static_cast<uint8_t>(i);
  kb.SetFramePositions(positions);
  // Each of the 7 chunk requests is delayed 10 ms, so a frame takes 70 ms. The 1000 delays outlast
  // the test.
  device.AddFault({sim::FaultKind::kDelay, 1000, 0x12, 10});  // 70 ms per frame
  auto longest = Clock::duration::zero();
  for (int i = 0; i < 50; ++i) {
    // Only green changes, at brightness 255, so frame[0] becomes i × 255 >> 8.
    kb.SetLedColour(0, PackLedColour({0, static_cast<uint8_t>(i), 0, 255}));
    const auto start = Clock::now();
    kb.StreamFrame();
    longest = std::max(longest, Clock::now() - start);
    std::this_thread::sleep_for(10ms);
  }
  const FrameUploader::Counts atEnd = kb.StreamCounts();
  // Waits until the device has every frame that was uploaded and the channel is idle, so later
  // counts see no frame still in flight.
  ASSERT_TRUE(WaitFor([&] {
    return device.FrameArrivals().size() >= atEnd.uploaded && !kb.CommandChannel().IsBusy();
  }));
  std::this_thread::sleep_for(100ms);
  const FrameUploader::Counts after = kb.StreamCounts();
  EXPECT_LT(longest, 40ms) << "the caller never waits for the device (a frame takes 70 ms)";
  EXPECT_EQ(atEnd.requested, 50u);
  // About 550 ms of requests at 70 ms a frame; the rest were replaced, not queued.
  EXPECT_LE(atEnd.uploaded, 10u);
  EXPECT_GE(atEnd.uploaded, 5u);
  EXPECT_LE(after.uploaded, atEnd.uploaded + 1) << "at most the one waiting frame follows";
  // Every requested frame is either uploaded or replaced by a newer one. None is lost or counted
  // twice.
  EXPECT_EQ(after.uploaded + after.replaced, after.requested);
  const auto frames = device.FrameArrivals();
  ASSERT_FALSE(frames.empty());
  // The last frame was i = 49, and 49 × 255 >> 8 = 48.
  EXPECT_EQ(frames.back().frame[0], 49 * 255 >> 8) << "the last frame carries the newest buffer";
  kb.StopWorkers();
}

TEST_F(LightStream, AFailedUploadPausesTheStreamNotTheCaller) {
  CQuilletKeyboardDevice kb;
  StartKeyboard(kb, LinkKind::kCable, 29);
  sim::SimDevice& device = sim_.device(Family::kKeyboard);
  // Only the first 0x12 chunk is rejected. The chunks after the pause are accepted.
  device.AddFault({sim::FaultKind::kRejected, 1, 0x12, 0});
  auto longest = Clock::duration::zero();
  for (int i = 0; i < 40; ++i) {
    const auto start = Clock::now();
    kb.StreamFrame();
    longest = std::max(longest, Clock::now() - start);
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(WaitFor([&] { return !kb.CommandChannel().IsBusy(); }));
  // Well under the pause even on a loaded machine under the race detector.
  EXPECT_LT(longest, 100ms) << "the caller never waits out the 200 ms pause";
  EXPECT_EQ(kb.StreamCounts().failed, 1u);
  const auto chunks = FrameChunks(device);
  ASSERT_GE(chunks.size(), 2u);
  // The first chunk is the rejected one, so the gap to the next is the pause. The upper bound
  // allows for scheduling delays.
  const int64_t gap = chunks[1].first - chunks[0].first;
  EXPECT_GE(gap, 199) << "the stream pauses 200 ms after the rejected chunk";
  EXPECT_LT(gap, 300);
  kb.StopWorkers();
}

}  // namespace
}  // namespace tr527
