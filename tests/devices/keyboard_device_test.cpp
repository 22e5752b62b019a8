// The keyboard device against the simulated keyboard on a private bus: its start-up
// sequence byte by byte (cable and receiver), the settings block, options and events.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "devices/family_devices.h"
#include "devices/keyboard_options.h"
#include "devices/keyboard_settings_block.h"
#include "devices/ui_queue.h"
#include "sim/sim_test_support.h"

namespace tr527 {
namespace {

using sim::Family;
using sim::LinkKind;
using Bytes = std::vector<uint8_t>;

// A request frame as the protocol lays it out: report id 4, checksum of bytes 3-63.
Bytes Request(uint8_t command, size_t length, uint32_t address) {
  Bytes f(64, 0);
  f[0] = 0x04;
  f[3] = command;
  f[4] = static_cast<uint8_t>(length);
  f[5] = address & 0xFF;
  f[6] = (address >> 8) & 0xFF;
  unsigned sum = 0;
  for (size_t i = 3; i < 64; ++i) sum += f[i];
  f[1] = sum & 0xFF;
  f[2] = (sum >> 8) & 0xFF;
  return f;
}

// The frames of a chunked read of `total` bytes from `base` in chunks of `chunk`.
void ChunkedRead(std::vector<Bytes>& out, uint8_t command, size_t total, uint32_t base,
                 size_t chunk) {
  for (size_t offset = 0; offset < total; offset += chunk)
    out.push_back(Request(command, std::min(chunk, total - offset), base + offset));
}

class FakeOptions : public KeyboardOptionsView {
 public:
  void SetOptionSelected(const std::string& name, bool selected) override {
    selected_[name] = selected;
  }
  void SetSliderValue(const std::string& name, int value) override { slider_[name] = value; }
  void SetLabelText(const std::string& name, const std::string& text) override {
    labels_[name] = text;
  }
  void ResetEdit(const std::string& name, const std::string& prompt) override {
    labels_[name] = "<empty>" + prompt;
  }
  std::string LocalisedText(const std::string& id) override { return "[" + id + "]"; }

  std::map<std::string, bool> selected_;
  std::map<std::string, int> slider_;
  std::map<std::string, std::string> labels_;
};

// Exposes the notification entry the readers call.
class TestKeyboard : public CQuilletKeyboardDevice {
 public:
  using CQuilletKeyboardDevice::OnLinkNotification;
};

class KeyboardDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(bus_.folder().empty());
    if (const char* old = getenv("XDG_DATA_HOME")) oldData_ = old;
    setenv("XDG_DATA_HOME", (bus_.folder() + "-data").c_str(), 1);
    keyboard_.SetUiPoster(ui_.Poster());
    keyboard_.SetLedCount(170);
    keyboard_.SetDeviceFolder("keyboard");
    keyboard_.SetOptionsView(&options_);
  }
  void TearDown() override {
    keyboard_.StopWorkers();
    if (oldData_.empty())
      unsetenv("XDG_DATA_HOME");
    else
      setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
  }
  sim::SimDevice& Plug(LinkKind link) {
    EXPECT_TRUE(sim_.Plug(Family::kKeyboard, link == LinkKind::kCable
                                                 ? sim::LinkChoice::kCable
                                                 : sim::LinkChoice::kReceiver));
    sim::SimDevice& device = sim_.device(Family::kKeyboard);
    auto& ch = keyboard_.CommandChannel();
    auto& l = link == LinkKind::kCable ? ch.WiredLink() : ch.WirelessLink();
    EXPECT_TRUE(l.Open(sim::testing::InterfacePath(device, link, 4), true, true));
    ch.SetWirelessMode(link == LinkKind::kCable ? 1 : 2);
    ch.SetOpen(true);
    return device;
  }
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      keyboard_.DrainIo();
      ui_.Run();
    }
  }
  static std::vector<Bytes> Requests(sim::SimDevice& device) {
    std::vector<Bytes> out;
    for (const auto& e : device.Trace())
      if (e.kind == sim::TraceKind::kRequest) out.push_back(e.bytes);
    return out;
  }

  sim::testing::TempBus bus_;
  sim::testing::BusVariable variable_{bus_.folder()};
  sim::Simulator sim_{bus_.folder()};
  std::string oldData_;
  UiQueue ui_;
  FakeOptions options_;
  TestKeyboard keyboard_;
};

TEST_F(KeyboardDevice, StartUpSendsThePartsSequenceByteByByteOnCableAndReceiver) {
  for (LinkKind link : {LinkKind::kCable, LinkKind::kReceiver}) {
    SCOPED_TRACE(link == LinkKind::kCable ? "cable" : "receiver");
    sim::SimDevice& device = Plug(link);
    const uint8_t n = device.Bytes(sim::Memory::kInfo)[5];
    ASSERT_EQ(n, 126);
    // The active slot is 2: its block is read at 66.
    ASSERT_TRUE(device.Poke(sim::Memory::kSettings, 0, {2}));
    device.ClearTrace();
    keyboard_.StartDevice();
    Settle();

    const size_t c = link == LinkKind::kCable ? 56 : 24;
    std::vector<Bytes> want;
    want.push_back(Request(0x01, 0, 0));     // CMD_CONFIG_BEGIN
    ChunkedRead(want, 0x03, 34, 0, c);       // information block
    ChunkedRead(want, 0x07, 3u * n, 0, c);   // key table, 3n bytes
    ChunkedRead(want, 0x1B, n, 0, c);        // LED positions, n bytes
    want.push_back(Request(0x02, 0, 0));     // CMD_CONFIG_END
    ChunkedRead(want, 0x05, 1, 0, c);        // active slot
    ChunkedRead(want, 0x05, 34, 2 * 33, c);  // its settings block
    want.push_back(Request(0x1C, 0, 0));     // host takes the lighting
    const std::vector<Bytes> got = Requests(device);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "request " << i;

    // The maps follow the device's own tables: page key 0 (factory 20 00 29) sits on the
    // slot whose triple is 20 00 29, and its frame position is that slot's LED position.
    const Bytes keys = device.Bytes(sim::Memory::kKeyTable);
    const Bytes leds = device.Bytes(sim::Memory::kLedPositions);
    int slot = -1;
    for (int k = 0; k < n && slot < 0; ++k)
      if (keys[3 * k] == 0x20 && keys[3 * k + 1] == 0 && keys[3 * k + 2] == 0x29) slot = k;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(keyboard_.Maps().keySlots[0], slot);
    EXPECT_EQ(keyboard_.FramePosition(0), leds[static_cast<size_t>(slot)]);
    EXPECT_EQ(keyboard_.LightRecord().slot, 2);
    EXPECT_TRUE(keyboard_.LightThreadRunning());

    keyboard_.StopLightThread();
    keyboard_.CommandChannel().SetOpen(false);
    keyboard_.CommandChannel().WiredLink().Close();
    keyboard_.CommandChannel().WirelessLink().Close();
    sim_.Unplug(Family::kKeyboard);
  }
}

TEST_F(KeyboardDevice, MoreThan170SlotsStopTheTablesBeforeTheKeyTable) {
  sim::SimDevice& device = Plug(LinkKind::kCable);
  std::vector<uint8_t> info = device.Bytes(sim::Memory::kInfo);
  info[5] = 171;  // 513 bytes of key table
  ASSERT_TRUE(device.Poke(sim::Memory::kInfo, 0, info));
  device.ClearTrace();
  keyboard_.StartDevice();
  Settle();
  std::vector<uint8_t> commands;
  for (const Bytes& r : Requests(device)) commands.push_back(r[3]);
  // CONFIG_BEGIN, the information block, then straight to the settings.
  EXPECT_EQ(commands, (std::vector<uint8_t>{0x01, 0x03, 0x05, 0x05, 0x1C}));
  EXPECT_EQ(keyboard_.Maps().keySlots[0], kNoKeySlot);
  EXPECT_EQ(keyboard_.CommandChannel().TableSize(), 512);
}

// The edge cases of the keyboard, one row each.
TEST_F(KeyboardDevice, EdgeCases) {
  sim::SimDevice& device = Plug(LinkKind::kCable);
  struct Row {
    const char* name;
    std::function<void()> check;
  };
  const Row rows[] = {
      {"block byte 1 = 254 keeps the mode; byte 3 = 4 gives speed 0",
       [&] {
         LightSetting s;
         s.SelectItem = 6;
         s.Speed = 3;
         keyboard_.SetLightSetting(s);
         SettingsBlock raw{};
         raw[1] = 254;
         raw[3] = 4;
         keyboard_.ApplyDeviceSettings(0, raw);
         EXPECT_EQ(keyboard_.GetLightSetting().SelectItem, 6);
         EXPECT_EQ(keyboard_.GetLightSetting().Speed, 0);
       }},
      {"WriteSettingsBlock (2, 0) writes 34 bytes at settings address 66",
       [&] {
         device.ClearTrace();
         EXPECT_EQ(keyboard_.WriteSettingsBlock(2, 0), 1);
         Settle();
         const auto got = Requests(device);
         ASSERT_EQ(got.size(), 3u);
         EXPECT_EQ(got[1][3], 0x06);
         EXPECT_EQ(got[1][4], 34);
         EXPECT_EQ(got[1][5] | got[1][6] << 8, 66);
       }},
      {"default light values 1, 5, 29 and SelectItem 2 give mode byte 254",
       [] {
         const int32_t values[] = {1, 5, 29};
         LightSetting s;
         s.SelectItem = 2;
         SettingsBlock cache{};
         cache[1] = 0x33;
         EXPECT_EQ(EncodeSettingsBlock(cache, 0, s, {}, values)[1], 254);
         // A mode past the list has no code: the device keeps the one it has.
         s.SelectItem = 3;
         EXPECT_EQ(EncodeSettingsBlock(cache, 0, s, {}, values)[1], 0x33);
       }},
      {"ShowPollingRate (7) selects option 0",
       [&] {
         ShowPollingRate(options_, 7);
         EXPECT_TRUE(options_.selected_["polling_rate_option_0"]);
         for (int i = 1; i < 4; ++i)
           EXPECT_FALSE(options_.selected_["polling_rate_option_" + std::to_string(i)]);
       }},
      {"ShowRepeatDelay (2) shows 750 ms",
       [&] {
         ShowRepeatDelay(options_, 2);
         EXPECT_TRUE(options_.selected_["repeat_delay_check_2"]);
         EXPECT_EQ(options_.labels_["repeat_delay_time_label1"], "[Repeat_Delay_Time]750ms");
       }},
      {"event 0x1123 sets slot 3 and block byte 17 to 2",
       [&] {
         keyboard_.OnLinkNotification(0, 0x1123);
         // The reader only posts: the record belongs to the UI thread.
         EXPECT_NE(keyboard_.LightRecord().slot, 3);
         ui_.Run();
         EXPECT_EQ(keyboard_.LightRecord().slot, 3);
         EXPECT_EQ(keyboard_.BlockCache()[17], 2);
       }},
      {"key released 0x64F reaches KeyEvent with slot 0x4F, kind 2",
       [&] {
         LightSetting s;
         s.SelectItem = 7;  // the glow remembers the kind of a key's last event
         keyboard_.SetLightSetting(s);
         std::array<uint8_t, 170> slots;
         slots.fill(255);
         slots[40] = 0x4F;
         slots[41] = 0x4E;
         keyboard_.SetKeySlots(slots);
         keyboard_.OnLinkNotification(0, 0x64F);
         EXPECT_EQ(keyboard_.KeyboardEffects().key_states[40], 2);
         EXPECT_EQ(keyboard_.KeyboardEffects().key_states[41], 0);
         // The receiver's reader does not pass key events on.
         keyboard_.OnLinkNotification(1, 0x64E);
         EXPECT_EQ(keyboard_.KeyboardEffects().key_states[41], 0);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.check();
  }
}

TEST_F(KeyboardDevice, AFailedSettingsReadChangesNothing) {
  sim::SimDevice& device = Plug(LinkKind::kCable);
  LightSetting s;
  s.SelectItem = 4;
  s.Red = 9;
  keyboard_.SetLightSetting(s);
  const auto record = keyboard_.LightRecord();
  const auto settings = keyboard_.GetKeyboardSettings();
  // A refused read, then an active slot no block can be read for.
  device.AddFault({sim::FaultKind::kRejected, 1, 0x05, 0});
  keyboard_.OnDeviceSync();
  Settle();
  ASSERT_TRUE(device.Poke(sim::Memory::kSettings, 0, {0x14}));
  keyboard_.OnDeviceSync();
  Settle();
  EXPECT_EQ(keyboard_.GetLightSetting(), s);
  EXPECT_EQ(keyboard_.LightRecord(), record);
  EXPECT_EQ(keyboard_.GetKeyboardSettings(), settings);
  EXPECT_EQ(keyboard_.Document().GetLightInfo(), s);
}

TEST_F(KeyboardDevice, AFailedBlockReadAfterTheSlotReadChangesNothing) {
  // The slot read passes; the block's read fails in its only chunk on the cable, in its
  // first or its second 24-byte chunk on the receiver (the first already filled with the
  // device's bytes).
  struct Row {
    const char* name;
    LinkKind link;
    int passedReads;
  } rows[] = {
      {"cable, the block's chunk", LinkKind::kCable, 1},
      {"receiver, first chunk", LinkKind::kReceiver, 1},
      {"receiver, second chunk", LinkKind::kReceiver, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::SimDevice& device = Plug(row.link);
    LightSetting s;
    s.SelectItem = 4;
    s.Red = 9;
    keyboard_.SetLightSetting(s);
    // Active slot 1, its block at 33 unlike the host's state.
    ASSERT_TRUE(device.Poke(sim::Memory::kSettings, 0, {1}));
    ASSERT_TRUE(device.Poke(sim::Memory::kSettings, 33, {1, 2, 3, 1, 0, 0, 0x11, 0x55, 0x22}));
    ASSERT_TRUE(device.Poke(sim::Memory::kSettings, 33 + 21, {1}));
    const auto record = keyboard_.LightRecord();
    const auto cache = keyboard_.BlockCache();
    const auto settings = keyboard_.GetKeyboardSettings();
    device.AddFault({sim::FaultKind::kRejected, 1, 0x05, 0, row.passedReads});
    keyboard_.OnDeviceSync();
    Settle();
    EXPECT_EQ(device.PendingFaults(), 0u) << "the fault met its read";
    EXPECT_EQ(keyboard_.GetLightSetting(), s);
    EXPECT_EQ(keyboard_.LightRecord(), record);
    EXPECT_EQ(keyboard_.BlockCache(), cache);
    EXPECT_EQ(keyboard_.GetKeyboardSettings(), settings);
    EXPECT_EQ(keyboard_.Document().GetLightInfo(), s);
    // Read in full, the same block does change the state.
    keyboard_.OnDeviceSync();
    Settle();
    EXPECT_EQ(keyboard_.LightRecord().slot, 1);
    EXPECT_EQ(keyboard_.GetLightSetting().Red, 0x55);
    EXPECT_EQ(keyboard_.GetKeyboardSettings().WinFlag, 1);
  }
}

TEST_F(KeyboardDevice, AFailedSettingsWriteIsReported) {
  sim::SimDevice& device = Plug(LinkKind::kCable);
  std::vector<int> reported;
  keyboard_.SetSettingsWriteListener([&](int r) { reported.push_back(r); });
  device.AddFault({sim::FaultKind::kBusy, 1, 0x06, 0});
  EXPECT_EQ(keyboard_.WriteSettingsBlock(0, 0), 1);
  Settle();
  EXPECT_EQ(reported, std::vector<int>{link::ERR_DEVICE_BUSY});
  // A closed channel reports at once.
  keyboard_.CommandChannel().SetOpen(false);
  EXPECT_EQ(keyboard_.WriteSettingsBlock(0, 0), 0);
}

TEST_F(KeyboardDevice, AnOptionChangeReachesTheDeviceBlock) {
  sim::SimDevice& device = Plug(LinkKind::kCable);
  EXPECT_TRUE(keyboard_.ChangeOption("polling_rate_option_2", 1));
  EXPECT_TRUE(keyboard_.ChangeOption("winlockflag_option", 1));
  EXPECT_FALSE(keyboard_.ChangeOption("polling_rate_option_9", 1));
  Settle();
  const Bytes block = device.Bytes(sim::Memory::kSettings);
  EXPECT_EQ(block[22], 2);  // polling rate
  EXPECT_EQ(block[21], 1);  // Win-key lock
  EXPECT_EQ(keyboard_.GetKeyboardSettings().PollingRate, 2);
}

}  // namespace
}  // namespace tr527
