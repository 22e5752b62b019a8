// Transactions over a scripted link: framing, time-outs, the echo check, result codes,
// the debug dump.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "base/debug_channel.h"
#include "link/command_test_support.h"

namespace tr527::link {
namespace {

using testing::Frame;
using testing::Reply;
using testing::ScriptedChannel;

// Collects debug-sink lines for its lifetime. The destructor detaches the sink so no later write
// reaches the destroyed vector.
class DebugCapture {
 public:
  DebugCapture() {
    SetDebugSink([this](std::string_view s) { lines.emplace_back(s); });
  }
  ~DebugCapture() { SetDebugSink(nullptr); }
  std::vector<std::string> lines;
};

TEST(ReportChecksum, StoresSumOfBytes3To63LittleEndian) {
  Frame f{};
  f[0] = 0x04;
  f[1] = 0xEE;  // bytes 0..2 are not part of the sum
  f[2] = 0xDD;
  // 0x1234 = 4660 = 18 * 255 + 70
  for (int i = 3; i < 21; ++i) f[i] = 0xFF;
  // Byte 63 is inside the summed range, so the range's end is inclusive.
  f[63] = 70;
  ReportChecksum(f.data());
  EXPECT_EQ(f[1], 0x34);
  EXPECT_EQ(f[2], 0x12);
}

TEST(CommandChannel, NewChannelState) {
  CommandChannel c;
  // A new channel reports a 24-byte chunk length even though it is not wireless. Only
  // SetWirelessMode(1) switches it to 56.
  EXPECT_EQ(c.TableSize(), 512);
  EXPECT_FALSE(c.IsBusy());
  EXPECT_FALSE(c.IsOpen());
  EXPECT_FALSE(c.SyncLightingMember());
  EXPECT_FALSE(c.IsWireless());
  EXPECT_EQ(c.ChunkLength(), 24);
  EXPECT_FALSE(c.WiredLink().IsOpen());
  EXPECT_FALSE(c.WirelessLink().IsOpen());
}

TEST(CommandChannel, WirelessModeSelectsChunkLength) {
  CommandChannel c;
  c.SetWirelessMode(2);
  EXPECT_TRUE(c.IsWireless());
  EXPECT_EQ(c.ChunkLength(), 24);
  c.SetWirelessMode(1);
  EXPECT_FALSE(c.IsWireless());
  EXPECT_EQ(c.ChunkLength(), 56);
  c.SetWirelessMode(7);  // anything but 2 is wired
  EXPECT_FALSE(c.IsWireless());
}

TEST(CommandChannel, SetTableSizeRefusesMoreThan512) {
  CommandChannel c;
  // A refused size returns 0 and keeps the previous size.
  EXPECT_EQ(c.SetTableSize(513), 0);
  EXPECT_EQ(c.TableSize(), 512);
  EXPECT_EQ(c.SetTableSize(312), 1);
  EXPECT_EQ(c.TableSize(), 312);
}

TEST(CommandTransact, ClosedChannelWritesNothing) {
  ScriptedChannel s;
  s.channel->SetOpen(false);
  uint8_t request[kFrameSize] = {4, 0, 0, 1};
  uint8_t reply[kFrameSize];
  size_t read = 99;
  // A closed channel returns 0, zeroes *read and sends nothing. Commands built on Transact fail
  // the same way.
  EXPECT_EQ(s.channel->Transact(request, sizeof request, reply, sizeof reply, &read), 0);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(s.channel->ConfigBegin(), 0);
  uint8_t data[100] = {};
  EXPECT_EQ(s.channel->WriteMacros(data, sizeof data), 0);
  EXPECT_TRUE(s.wired->writes.empty());
  EXPECT_TRUE(s.wireless->writes.empty());
}

TEST(CommandTransact, PadsShortRequestAndCutsLongOne) {
  ScriptedChannel s;
  s.EchoAll();
  uint8_t reply[kFrameSize];
  size_t read = 0;
  const uint8_t shortRequest[5] = {4, 9, 9, 0x05, 3};
  // A short request is zero-padded to a full 64-byte frame.
  EXPECT_EQ(s.channel->Transact(shortRequest, sizeof shortRequest, reply, sizeof reply, &read), 1);
  EXPECT_EQ(read, kFrameSize);
  Frame expected{4, 9, 9, 0x05, 3};
  EXPECT_EQ(s.wired->writes.back(), expected);

  std::vector<uint8_t> longRequest(100);
  std::iota(longRequest.begin(), longRequest.end(), 0);
  longRequest[3] = 0x06;
  EXPECT_EQ(s.channel->Transact(longRequest.data(), longRequest.size(), reply, sizeof reply, &read),
            1);
  // A long request is cut to its first 64 bytes.
  EXPECT_TRUE(std::equal(s.wired->writes.back().begin(), s.wired->writes.back().end(),
                         longRequest.begin()));
}

TEST(CommandTransact, LinkAndTimeoutFollowMode) {
  struct Case {
    int mode;
    bool quiet;
    bool wirelessLink;
    int timeout;
  };
  // Wired transactions use 1000 ms for both the write and the read. Wireless uses 5000 ms, or 500
  // ms when quiet.
  for (const Case& c : {Case{1, false, false, 1000}, Case{1, true, false, 1000},
                        Case{2, false, true, 5000}, Case{2, true, true, 500}}) {
    ScriptedChannel s;
    s.EchoAll();
    s.channel->SetWirelessMode(c.mode);
    uint8_t request[kFrameSize] = {4, 0, 0, 1};
    uint8_t reply[kFrameSize];
    const int r = c.quiet ? s.channel->TransactQuiet(request, 64, reply, 64, nullptr)
                          : s.channel->Transact(request, 64, reply, 64, nullptr);
    EXPECT_EQ(r, 1);
    testing::ScriptedLink* used = c.wirelessLink ? s.wireless : s.wired;
    testing::ScriptedLink* other = c.wirelessLink ? s.wired : s.wireless;
    EXPECT_EQ(used->writes.size(), 1u) << c.mode << c.quiet;
    EXPECT_TRUE(other->writes.empty());
    EXPECT_EQ(used->lastWriteTimeout, c.timeout);
    EXPECT_EQ(used->lastReadTimeout, c.timeout);
  }
}

TEST(CommandTransact, FailedWriteIsErrNoReplyWithoutRead) {
  ScriptedChannel s;
  s.wired->writeResult = 0;
  uint8_t request[kFrameSize] = {4, 0, 0, 1};
  uint8_t reply[kFrameSize];
  // If the write fails, no read is attempted. Busy is cleared again afterwards.
  EXPECT_EQ(s.channel->Transact(request, 64, reply, 64, nullptr), ERR_NO_REPLY);
  EXPECT_EQ(s.wired->reads, 0);
  EXPECT_EQ(s.channel->ConfigBegin(), ERR_NO_REPLY);
  EXPECT_FALSE(s.channel->IsBusy());
}

// Which replies a transaction accepts, and the result it makes of them.
TEST(CommandTransact, EchoCheck) {
  struct Case {
    const char* name;
    bool wireless;
    std::vector<Frame> replies;
    int result;
    int reads;
    uint8_t acceptedMarker;  // payload byte 0 of the reply left in the buffer
  };
  const Frame echo = Reply(0x05, 0, {0xE1});
  const Frame foreign = Reply(0x12, 0, {0xF1});
  const Frame foreign2 = Reply(0x0B, 0, {0xF2});
  const Frame receiver = Reply(0xAA, 0, {0xA1});
  // At most two reads are made. One foreign reply is skipped, and a second foreign reply is taken
  // as the answer. Silence gives 0, with the buffer zeroed rather than keeping its 0x77 fill. In
  // wireless mode a 0xAA reply ends the transaction at once, while in wired mode 0xAA is just
  // foreign.
  const std::vector<Case> cases = {
      {"echo", false, {echo}, 1, 1, 0xE1},
      {"foreign then echo", false, {foreign, echo}, 1, 2, 0xE1},
      {"two foreign: second taken", false, {foreign, foreign2, echo}, 1, 2, 0xF2},
      {"silent", false, {}, 0, 2, 0},
      {"foreign then silence", false, {foreign}, 0, 2, 0},
      {"receiver answers, wireless", true, {receiver, echo}, ERR_WIRELESS_OFFLINE, 1, 0xA1},
      {"receiver after foreign, wireless",
       true,
       {foreign, receiver},
       ERR_WIRELESS_OFFLINE,
       2,
       0xA1},
      {"0xAA on wired is just foreign", false, {receiver, echo}, 1, 2, 0xE1},
  };
  for (const Case& c : cases) {
    ScriptedChannel s;
    s.channel->SetWirelessMode(c.wireless ? 2 : 1);
    testing::ScriptedLink* link = c.wireless ? s.wireless : s.wired;
    for (const Frame& f : c.replies) link->Queue(f);
    uint8_t request[kFrameSize] = {4, 0, 0, 0x05};
    uint8_t reply[kFrameSize];
    std::memset(reply, 0x77, sizeof reply);
    EXPECT_EQ(s.channel->Transact(request, 64, reply, 64, nullptr), c.result) << c.name;
    EXPECT_EQ(link->reads, c.reads) << c.name;
    EXPECT_EQ(reply[8], c.acceptedMarker) << c.name;
  }
}

// Reports already waiting when a request starts answer an earlier request that gave up:
// they are dropped, so that the request reads its own reply.
TEST(CommandTransact, RepliesWaitingBeforeTheRequestAreDropped) {
  struct Case {
    const char* name;
    std::vector<Frame> waiting;
  };
  const Frame late = Reply(0x05, 0, {0x1A});
  const Frame other = Reply(0x12, 0, {0x2B});
  const std::vector<Case> cases = {
      {"nothing waiting", {}},
      {"late reply of the same command", {late}},
      {"late reply of another command", {other}},
      {"several", {late, other, late}},
      {"more than one drain takes", std::vector<Frame>(40, late)},
  };
  for (const Case& c : cases) {
    ScriptedChannel s;
    // Arrived places a report before the request is sent, whereas Queue supplies the answer to it.
    for (const Frame& f : c.waiting) s.wired->Arrived(f);
    s.wired->Queue(Reply(0x05, 0, {0xE1}));
    uint8_t request[kFrameSize] = {4, 0, 0, 0x05};
    uint8_t reply[kFrameSize] = {};
    const int result = s.channel->Transact(request, 64, reply, 64, nullptr);
    // Up to 32 waiting reports are drained, so the answer comes on the first read. With 40
    // waiting, draining stops after 32 polls.
    if (c.waiting.size() <= 32) {
      EXPECT_EQ(result, 1) << c.name;
      EXPECT_EQ(reply[8], 0xE1) << c.name;
      EXPECT_EQ(s.wired->reads, 1) << c.name;
    } else {
      // A flood is not drained without end.
      EXPECT_EQ(s.wired->polls, 32) << c.name;
    }
  }
}

TEST(CommandTransact, ReplyBufferSizesAndShortReports) {
  ScriptedChannel s;
  s.wired->responder = [](const Frame& f) -> std::optional<Frame> {
    std::vector<uint8_t> payload(56, 0xAB);
    return Reply(f[3], 0, payload);
  };
  uint8_t request[kFrameSize] = {4, 0, 0, 0x05};
  uint8_t reply[100];
  std::memset(reply, 0x77, sizeof reply);
  size_t read = 0;
  // A reply buffer larger than a frame gets the frame and zeros behind it.
  EXPECT_EQ(s.channel->Transact(request, 64, reply, sizeof reply, &read), 1);
  EXPECT_EQ(read, kFrameSize);
  EXPECT_EQ(reply[63], 0xAB);
  EXPECT_EQ(reply[99], 0);
  // A reply buffer smaller than a frame is not overrun.
  uint8_t small[4];
  EXPECT_EQ(s.channel->Transact(request, 64, small, sizeof small, &read), 1);
  // Only the first 4 bytes are written, so byte 3 holds the echoed command 0x05.
  EXPECT_EQ(small[3], 0x05);
  // A short report: what did not come reads as zero, never as leftovers.
  s.wired->reportLength = 10;
  EXPECT_EQ(s.channel->Transact(request, 64, reply, kFrameSize, &read), 1);
  EXPECT_EQ(read, 10u);
  EXPECT_EQ(reply[9], 0xAB);
  EXPECT_TRUE(std::all_of(reply + 10, reply + kFrameSize, [](uint8_t b) { return b == 0; }));
}

TEST(CommandTransact, DumpsRequestAndReplyInTwoLines) {
  ScriptedChannel s;
  s.wired->responder = [](const Frame& f) -> std::optional<Frame> {
    Frame r = Reply(f[3], 0);
    for (size_t i = 32; i < 64; ++i) r[i] = static_cast<uint8_t>(i);
    return r;
  };
  DebugCapture capture;
  ASSERT_EQ(s.channel->ConfigBegin(), 1);
  const std::string zeros32 =
      "00 00 00 00   00 00 00 00   00 00 00 00   00 00 00 00  00 00 00 00  00 00 00 00  "
      "00 00 00 00  00 00 00 00";
  // Each frame is dumped under a header line as two lines of 32 hex bytes. Within each line, the
  // first three groups of four are separated by three spaces and the rest by two. The request line
  // shows the checksum 01 00.
  const std::vector<std::string> expected = {
      "命令",
      "04 01 00 01   00 00 00 00   00 00 00 00   00 00 00 00  00 00 00 00  00 00 00 00  "
      "00 00 00 00  00 00 00 00",
      zeros32,
      "返回",
      "04 00 00 01   00 00 00 00   00 00 00 00   00 00 00 00  00 00 00 00  00 00 00 00  "
      "00 00 00 00  00 00 00 00",
      "20 21 22 23   24 25 26 27   28 29 2a 2b   2c 2d 2e 2f  30 31 32 33  34 35 36 37  "
      "38 39 3a 3b  3c 3d 3e 3f",
  };
  EXPECT_EQ(capture.lines, expected);
}

TEST(CommandTransact, QuietTransactionDumpsNothing) {
  ScriptedChannel s;
  s.EchoAll();
  DebugCapture capture;
  uint8_t request[kFrameSize] = {4, 0, 0, 0x12};
  uint8_t reply[kFrameSize];
  EXPECT_EQ(s.channel->TransactQuiet(request, 64, reply, 64, nullptr), 1);
  uint8_t leds[30] = {};
  EXPECT_EQ(s.channel->LightFrame(leds, sizeof leds), 1);
  // Neither TransactQuiet nor LightFrame writes any debug lines.
  EXPECT_TRUE(capture.lines.empty());
}

}  // namespace
}  // namespace tr527::link
