// The command channel end to end: real links on the virtual bus, a scripted peer on the
// device side of each interface.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "link/command_test_support.h"
#include "virtual_bus_fixture.h"

namespace tr527::link {
namespace {

using testing::Frame;
using testing::Reply;

// Identity tokens added to each virtual node path when a link opens. Their product numbers match
// those given to Add in SetUp: 0x505B for the wired device and 0x505C for the receiver.
constexpr const char* kWiredTokens = "vid_320f&pid_505b&mi_01&col04";
constexpr const char* kReceiverTokens = "vid_320f&pid_505c&mi_01&col04";

// The device side: answers each report it receives through `respond` and keeps what came.
class ScriptedPeer {
 public:
  using Respond = std::function<std::vector<Frame>(const Frame&)>;

  // thread_ is declared last, so it is constructed last. Run starts only after device_, respond_,
  // stop_, mutex_ and received_ exist.
  ScriptedPeer(VirtualInterface* device, Respond respond)
      : device_(device), respond_(std::move(respond)), thread_([this] { Run(); }) {}
  // stop_ is set before Cancel. Once the receive in Run returns, the loop condition then ends the
  // thread and join can finish.
  ~ScriptedPeer() {
    stop_ = true;
    device_->Cancel();
    thread_.join();
  }

  // Returns a copy taken under the lock, because Run appends to received_ from the peer thread.
  std::vector<Frame> Received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  void Run() {
    while (!stop_) {
      Frame f{};
      size_t length = 0;
      int connection = 0;
      // The receive waits with time-out -1. Any result other than 1, such as after Cancel, drops
      // the frame and goes back to the stop_ check.
      if (device_->ReceiveReport(f.data(), f.size(), &length, -1, &connection) != 1) continue;
      {
        std::lock_guard lock(mutex_);
        // The frame is recorded before any reply goes out. Once a channel call has its answer,
        // Received() already holds the request.
        received_.push_back(f);
      }
      // Replies go back on the connection the request came in on. respond_ may return several
      // frames (a foreign one before the echo) or none.
      for (const Frame& r : respond_(f)) device_->SendInputReportTo(connection, r.data(), r.size());
    }
  }

  VirtualInterface* device_;
  Respond respond_;
  // Atomic because the destructor writes it on the test thread while Run reads it on the peer
  // thread.
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Frame> received_;
  std::thread thread_;
};

// Echoes the command byte with status 0 and copies request bytes 5 and 6 into payload offsets 8
// and 9. A read of address 0x0038 therefore gets 0x38, 0x00 as its first two data bytes, which the
// key-table and settings checks compare against.
std::vector<Frame> Echo(const Frame& f) {
  Frame r = Reply(f[3]);
  r[8] = f[5];  // read chunks carry their address as data
  r[9] = f[6];
  return {r};
}

// Little-endian address from bytes 5 (low) and 6 (high): f[5] = 0x38 and f[6] = 0x06 give 0x0638.
uint16_t Address(const Frame& f) { return static_cast<uint16_t>(f[5] | f[6] << 8); }

class CommandOverBus : public testing::VirtualBusTest {
 protected:
  void SetUp() override {
    VirtualBusTest::SetUp();
    wiredDevice_ = Add("kbd", 0x505B);
    receiverDevice_ = Add("rcv", 0x505C);
  }
  void TearDown() override {
    // The peer goes first. Its thread holds a raw pointer to a virtual interface and is joined
    // before the links close and the bus fixture tears down.
    peer_.reset();
    channel_.WiredLink().Close();
    channel_.WirelessLink().Close();
    VirtualBusTest::TearDown();
  }

  // Opens the channel on the wired link (mode 1) or the receiver's (mode 2).
  void Connect(int mode, ScriptedPeer::Respond respond) {
    const bool wireless = mode == 2;
    peer_ = std::make_unique<ScriptedPeer>(wireless ? receiverDevice_ : wiredDevice_,
                                           std::move(respond));
    // The channel's I/O lock is held for the link open and the mode and open-state changes that
    // follow.
    std::lock_guard lock(channel_.IoLock());
    HidDeviceLink& link = wireless ? channel_.WirelessLink() : channel_.WiredLink();
    ASSERT_EQ(link.Open(Path(wireless ? "rcv" : "kbd", wireless ? kReceiverTokens : kWiredTokens),
                        true, true),
              1)
        << link.LastError();
    // Mode 2 routes the channel through the receiver link and mode 1 through the wired one. The
    // chunk sizes checked below differ between the two.
    channel_.SetWirelessMode(mode);
    channel_.SetOpen(true);
  }

  VirtualInterface* wiredDevice_ = nullptr;
  VirtualInterface* receiverDevice_ = nullptr;
  CommandChannel channel_;
  std::unique_ptr<ScriptedPeer> peer_;
};

TEST_F(CommandOverBus, ConfigBeginBytesOnTheWire) {
  Connect(1, Echo);
  ASSERT_EQ(channel_.ConfigBegin(), 1);
  const auto got = peer_->Received();
  ASSERT_EQ(got.size(), 1u);
  // The whole frame is compared: these eight bytes, then zeros up to kFrameSize.
  const Frame expected{0x04, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(got[0], expected);
}

// 312 bytes split into 56-byte chunks: five full chunks (280 bytes) and a sixth of 32. Addresses
// step by 56 (0x38) from 0x0600, which equals 3 × 512, and byte 4 carries each chunk's length.
TEST_F(CommandOverBus, WriteKeyColoursChunks) {
  Connect(1, Echo);
  std::vector<uint8_t> data(312);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 3 + 1);
  ASSERT_EQ(channel_.WriteKeyColours(data.data(), data.size(), 3, 512), 1);
  const auto got = peer_->Received();
  const std::vector<uint16_t> addresses = {0x0600, 0x0638, 0x0670, 0x06A8, 0x06E0, 0x0718};
  ASSERT_EQ(got.size(), addresses.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(Address(got[i]), addresses[i]);
    EXPECT_EQ(got[i][4], i < 5 ? 56 : 32);
  }
  // Stale tail of the fifth chunk behind the sixth one's 32 bytes.
  EXPECT_TRUE(std::equal(got[5].begin() + 40, got[5].end(), got[4].begin() + 40));
}

// A 512-byte table takes 10 chunks of 56 bytes on the wired link and 22 chunks of 24 bytes on the
// receiver. For example, 9 × 56 = 504 leaves 8 bytes for a tenth chunk. A fresh peer each round
// keeps the counts separate.
TEST_F(CommandOverBus, KeyTableFramesWiredAndWireless) {
  for (const auto& [mode, frames] : {std::pair{1, 10u}, std::pair{2, 22u}}) {
    Connect(mode, Echo);
    std::vector<uint8_t> table(512, 0x11);
    EXPECT_EQ(channel_.WriteKeyTable(table.data(), 0), 1);
    EXPECT_EQ(peer_->Received().size(), frames) << "mode " << mode;
    std::vector<uint8_t> back(512);
    EXPECT_EQ(channel_.ReadKeyTable(back.data()), 1);
    // Echo puts each chunk's address into its data. The first byte of the second chunk therefore
    // holds that chunk's start, 56 or 24.
    const size_t second = mode == 1 ? 56 : 24;  // first byte of the second chunk
    EXPECT_EQ(back[second], second);
    peer_.reset();
  }
}

// A status of 0xFE or 0xFF in an echoed reply maps to busy or rejected. On the receiver link, a
// reply carrying command 0xAA instead of the request's command maps to ERR_WIRELESS_OFFLINE.
TEST_F(CommandOverBus, StatusAndReceiverCodes) {
  struct Case {
    int mode;
    uint8_t echo;  // 0: the command
    uint8_t status;
    int result;
  };
  for (const Case& c : {Case{1, 0, 0xFE, ERR_DEVICE_BUSY}, Case{1, 0, 0xFF, ERR_DEVICE_REJECTED},
                        Case{2, 0xAA, 0x00, ERR_WIRELESS_OFFLINE}}) {
    Connect(c.mode, [c](const Frame& f) {
      return std::vector<Frame>{Reply(c.echo ? c.echo : f[3], c.status)};
    });
    uint8_t data[21] = {};
    EXPECT_EQ(channel_.WriteSettings(data, sizeof data, 128), c.result) << int(c.status);
    peer_.reset();
  }
}

// The peer sends a reply for command 0x12 ahead of the real echo. ReadPower must pass over it and
// take its data, 0x42, from the echo, not 0xEE.
TEST_F(CommandOverBus, ForeignReplyThenEcho) {
  Connect(1, [](const Frame& f) {
    Frame foreign = Reply(0x12, 0, {0xEE});
    Frame echo = Reply(f[3], 0, {0x42});
    return std::vector<Frame>{foreign, echo};
  });
  uint8_t power[6] = {};
  EXPECT_EQ(channel_.ReadPower(power, 6, 0), 1);
  EXPECT_EQ(power[0], 0x42);
}

// A bad page, QueryWireless on the wired link and ConfigBegin on a closed channel must all put
// nothing on the wire. The one frame the peer then holds must be the later LightControlOn.
TEST_F(CommandOverBus, NothingSentWhenClosedOrBadPageOrWired) {
  Connect(1, Echo);
  std::vector<uint8_t> table(512);
  EXPECT_EQ(channel_.WriteKeyTable(table.data(), 1), ERR_BAD_PAGE);
  EXPECT_TRUE(channel_.QueryWireless());
  channel_.SetOpen(false);
  EXPECT_EQ(channel_.ConfigBegin(), 0);
  // Anything sent before would reach the peer ahead of this frame, and the peer records a
  // frame before it answers.
  channel_.SetOpen(true);
  ASSERT_EQ(channel_.LightControlOn(), 1);
  const auto got = peer_->Received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][3], CMD_LIGHT_CONTROL_ON);
}

// One thread streams 510-byte light frames while this one issues settings reads, each at a new
// address (commands × 2). A reply delivered to the wrong caller shows up as data that does not
// match its own address.
TEST_F(CommandOverBus, LightStreamAndCommandsFromTwoThreads) {
  Connect(1, Echo);
  std::atomic<bool> stop{false};
  std::atomic<int> lightFailures{0};
  std::thread light([&] {
    uint8_t leds[170 * 3] = {};
    while (!stop) {
      if (channel_.LightFrame(leds, sizeof leds) != 1) ++lightFailures;
    }
  });
  int commands = 0;
  int wrong = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    const uint16_t base = static_cast<uint16_t>(commands * 2);
    uint8_t out[2] = {};
    if (channel_.ReadSettings(out, sizeof out, base) != 1 || out[0] != (base & 0xFF) ||
        out[1] != (base >> 8)) {
      ++wrong;
    }
    ++commands;
  }
  stop = true;
  light.join();
  EXPECT_EQ(wrong, 0) << "of " << commands;
  // At least 50 reads in two seconds, so the two threads really do interleave on the link.
  EXPECT_GT(commands, 50);
  EXPECT_EQ(lightFailures.load(), 0);
}

}  // namespace
}  // namespace tr527::link
