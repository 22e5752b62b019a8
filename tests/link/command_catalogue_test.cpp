// The command operations over a scripted link: frames on the wire byte for byte, chunking,
// reply checks, data copying, locks.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "base/debug_channel.h"
#include "link/command_test_support.h"

namespace tr527::link {
namespace {

using testing::Frame;
using testing::Reply;
using testing::ScriptedChannel;

// The chunk address is little-endian: low byte at 5, high byte at 6.
uint16_t Address(const Frame& f) { return static_cast<uint16_t>(f[5] | f[6] << 8); }

// Recomputes the checksum on a copy with ReportChecksum and compares bytes 1 and 2. A frame whose
// stored checksum does not match its contents fails.
bool ChecksumOk(const Frame& f) {
  Frame copy = f;
  ReportChecksum(copy.data());
  return copy[1] == f[1] && copy[2] == f[2];
}

// Byte i is seed + 7 * i truncated to 8 bits, so seed 1 gives 1, 8, 15, and so on. At i = 256 it
// wraps to 1793 mod 256 = 1, which is still nonzero.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
  return v;
}

// A peer that answers every read chunk with (address + i) as payload byte i.
std::optional<Frame> AddressPayload(const Frame& f) {
  Frame r = Reply(f[3]);
  // The reply's payload byte i is the low byte of address + i. This lets a read check every copied
  // byte against the address it came from.
  for (size_t i = 0; i < kFramePayloadSize; ++i) r[8 + i] = static_cast<uint8_t>(Address(f) + i);
  return r;
}

TEST(CommandCatalogue, ConfigBeginFrame) {
  ScriptedChannel s;
  s.EchoAll();
  ASSERT_EQ(s.channel->ConfigBegin(), 1);
  ASSERT_EQ(s.wired->writes.size(), 1u);
  // Byte 0 is 0x04 and the command 0x01 is at byte 3. The sum of bytes 3 to 63 is therefore 1,
  // stored as 01 00 in bytes 1 and 2. Every other byte is zero.
  const Frame expected{0x04, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(s.wired->writes[0], expected);
}

TEST(CommandCatalogue, SingleFrameCommands) {
  struct Case {
    const char* name;
    std::function<int(CommandChannel&)> op;
    uint8_t command, length;
    uint16_t address;
  };
  // The lambda captures this buffer by reference, so it must outlive the loop.
  uint8_t power[6];
  const std::vector<Case> cases = {
      {"config end", [](CommandChannel& c) { return c.ConfigEnd(5); }, 0x02, 0, 0},
      {"light control on", [](CommandChannel& c) { return c.LightControlOn(); }, 0x1C, 0, 0},
      {"read power", [&](CommandChannel& c) { return c.ReadPower(power, 6, 0x0123); }, 0x1A, 6,
       0x0123},
      {"query wireless", [](CommandChannel& c) { return c.QueryWireless() ? 1 : 0; }, 0xAA, 0, 0},
  };
  for (const Case& c : cases) {
    ScriptedChannel s;
    s.channel->SetWirelessMode(2);
    // Payload 0xFF makes QueryWireless report online, so that case returns 1 like the others.
    s.wireless->responder = [](const Frame& f) -> std::optional<Frame> {
      return Reply(f[3], 0, {0xFF});
    };
    EXPECT_EQ(c.op(*s.channel), 1) << c.name;
    ASSERT_EQ(s.wireless->writes.size(), 1u) << c.name;
    const Frame& f = s.wireless->writes[0];
    EXPECT_EQ(f[0], 0x04);
    EXPECT_EQ(f[3], c.command) << c.name;
    EXPECT_EQ(f[4], c.length) << c.name;
    EXPECT_EQ(Address(f), c.address) << c.name;
    EXPECT_EQ(f[7], 0);
    // These commands send their length and address only in the header and leave the whole payload
    // zero.
    EXPECT_TRUE(std::all_of(f.begin() + 8, f.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(ChecksumOk(f)) << c.name;
  }
}

TEST(CommandCatalogue, ConfigEndPausesFirst) {
  ScriptedChannel s;
  s.EchoAll();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(s.channel->ConfigEnd(0), 1);
  // ConfigEnd sleeps at least 10 ms before its frame, even when the argument is 0.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
}

TEST(CommandCatalogue, WriteSettingsOfOneChunk) {
  ScriptedChannel s;
  s.EchoAll();
  s.channel->SetWirelessMode(1);
  const auto data = Pattern(21);
  // Address 128 becomes 0x80, 0x00 in bytes 5 and 6, and 21 bytes fit into one 56-byte chunk.
  ASSERT_EQ(s.channel->WriteSettings(data.data(), data.size(), 128), 1);
  ASSERT_EQ(s.wired->writes.size(), 1u);
  const Frame& f = s.wired->writes[0];
  EXPECT_EQ(f[3], 0x06);
  EXPECT_EQ(f[4], 21);
  EXPECT_EQ(f[5], 0x80);
  EXPECT_EQ(f[6], 0x00);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), f.begin() + 8));
  EXPECT_TRUE(std::all_of(f.begin() + 8 + 21, f.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(ChecksumOk(f));
}

// The frame is not cleared between chunks: the short last chunk carries the tail of the one
// before it, and the checksum covers it.
TEST(CommandCatalogue, WriteKeyColoursChunksKeepStalePayload) {
  ScriptedChannel s;
  s.EchoAll();
  s.channel->SetWirelessMode(1);
  const auto data = Pattern(312);
  ASSERT_EQ(s.channel->WriteKeyColours(data.data(), data.size(), 3, 512), 1);
  // Page 3 starts at 3 * 512 = 0x0600, and chunks are 56 bytes (0x38) apart. Since 312 = 5 * 56 +
  // 32, there are five full chunks and a 32-byte tail.
  const std::vector<uint16_t> addresses = {0x0600, 0x0638, 0x0670, 0x06A8, 0x06E0, 0x0718};
  ASSERT_EQ(s.wired->writes.size(), addresses.size());
  for (size_t i = 0; i < addresses.size(); ++i) {
    const Frame& f = s.wired->writes[i];
    EXPECT_EQ(f[3], 0x0B);
    EXPECT_EQ(Address(f), addresses[i]);
    EXPECT_EQ(f[4], i + 1 < addresses.size() ? 56 : 32);
    EXPECT_TRUE(ChecksumOk(f));
    const size_t n = f[4];
    EXPECT_TRUE(std::equal(f.begin() + 8, f.begin() + 8 + n, data.begin() + i * 56));
  }
  const Frame& last = s.wired->writes[5];
  const Frame& before = s.wired->writes[4];
  // Bytes 40 onward of the last frame still hold chunk 4's data. For example, byte 40 is Pattern
  // index 256, which equals 1.
  EXPECT_TRUE(std::equal(last.begin() + 8 + 32, last.end(), before.begin() + 8 + 32));
  EXPECT_NE(last[8 + 32], 0);  // really stale data, not zeros
}

TEST(CommandCatalogue, KeyTableFrameCounts) {
  struct Case {
    int mode;
    size_t frames;
    uint8_t chunk;
  };
  // Wired mode uses 56-byte chunks: 512 = 9 * 56 + 8, giving 10 frames. Wireless mode uses 24-byte
  // chunks: 512 = 21 * 24 + 8, giving 22 frames. Both end with an 8-byte chunk.
  for (const Case& c : {Case{1, 10, 56}, Case{2, 22, 24}}) {
    ScriptedChannel s;
    s.EchoAll();
    s.channel->SetWirelessMode(c.mode);
    testing::ScriptedLink* link = c.mode == 2 ? s.wireless : s.wired;
    const auto table = Pattern(512);
    ASSERT_EQ(s.channel->WriteKeyTable(table.data(), 0), 1);
    ASSERT_EQ(link->writes.size(), c.frames);
    std::vector<uint8_t> sent;
    for (size_t i = 0; i < link->writes.size(); ++i) {
      const Frame& f = link->writes[i];
      EXPECT_EQ(f[3], 0x09);
      // A key-table chunk's address is its byte offset into the table, i * chunk.
      EXPECT_EQ(Address(f), i * c.chunk);
      EXPECT_EQ(f[4], i + 1 < c.frames ? c.chunk : 8);
      sent.insert(sent.end(), f.begin() + 8, f.begin() + 8 + f[4]);
    }
    EXPECT_EQ(sent, table);
  }
}

TEST(CommandCatalogue, WriteShootAlwaysUses56ByteChunks) {
  ScriptedChannel s;
  s.EchoAll();
  s.channel->SetWirelessMode(2);
  const auto data = Pattern(120);
  // Even in wireless mode the chunks are 56 bytes: 120 = 56 + 56 + 8, so the third chunk sits at
  // 112. The 5000 ms timeout is the wireless one.
  ASSERT_EQ(s.channel->WriteShoot(data.data(), data.size()), 1);
  ASSERT_EQ(s.wireless->writes.size(), 3u);
  EXPECT_EQ(s.wireless->writes[0][4], 56);
  EXPECT_EQ(Address(s.wireless->writes[2]), 112);
  EXPECT_EQ(s.wireless->writes[2][4], 8);
  EXPECT_EQ(s.wireless->lastWriteTimeout, 5000);
}

TEST(CommandCatalogue, KeyTableSizes) {
  ScriptedChannel s;
  s.wired->responder = AddressPayload;
  s.channel->SetWirelessMode(1);
  // After this, ReadKeyTable reads only 312 bytes: 5 * 56 + 32, or 6 frames. Bytes past 312 keep
  // their 0xCC fill.
  ASSERT_EQ(s.channel->SetTableSize(312), 1);

  std::vector<uint8_t> table(512, 0xCC);
  ASSERT_EQ(s.channel->ReadKeyTable(table.data()), 1);
  EXPECT_EQ(s.wired->writes.size(), 6u);  // 5 x 56 + 32
  // Chunk i asks for address i * 56, so AddressPayload makes table byte i equal to i mod 256.
  for (size_t i = 0; i < 312; ++i) ASSERT_EQ(table[i], static_cast<uint8_t>(i)) << i;
  EXPECT_EQ(table[312], 0xCC);

  s.wired->writes.clear();
  std::vector<uint8_t> tableB(512, 0xCC);
  // ReadKeyTableB reads 104 bytes as 56 + 48 with command 0x1B, regardless of the table size. Byte
  // 104 stays 0xCC.
  ASSERT_EQ(s.channel->ReadKeyTableB(tableB.data()), 1);
  ASSERT_EQ(s.wired->writes.size(), 2u);  // 56 + 48
  EXPECT_EQ(s.wired->writes[0][3], 0x1B);
  EXPECT_EQ(s.wired->writes[1][4], 48);
  EXPECT_EQ(tableB[103], 103);
  EXPECT_EQ(tableB[104], 0xCC);

  s.wired->writes.clear();
  const auto data = Pattern(512);
  // WriteKeyTableB follows the 312-byte size set above, which gives 6 frames, and uses command
  // 0x27.
  ASSERT_EQ(s.channel->WriteKeyTableB(data.data(), 0), 1);
  EXPECT_EQ(s.wired->writes.size(), 6u);
  EXPECT_EQ(s.wired->writes[0][3], 0x27);
}

TEST(CommandCatalogue, KeyTableWriteToOtherPageSendsNothing) {
  ScriptedChannel s;
  s.EchoAll();
  const auto data = Pattern(512);
  // Any page other than 0, including a negative one, returns ERR_BAD_PAGE before a frame is
  // written.
  EXPECT_EQ(s.channel->WriteKeyTable(data.data(), 1), ERR_BAD_PAGE);
  EXPECT_EQ(s.channel->WriteKeyTableB(data.data(), -1), ERR_BAD_PAGE);
  EXPECT_TRUE(s.wired->writes.empty());
}

TEST(CommandCatalogue, ReadsCopyChunkByChunk) {
  struct Case {
    int mode;
    size_t frames;
  };
  // 100 bytes take 56 + 44 (2 frames) when wired and 4 * 24 + 4 (5 frames) when wireless.
  for (const Case& c : {Case{1, 2}, Case{2, 5}}) {
    ScriptedChannel s;
    s.wired->responder = AddressPayload;
    s.wireless->responder = AddressPayload;
    s.channel->SetWirelessMode(c.mode);
    // One byte more than requested, so an overrun past 100 would change the 0xCC sentinel.
    std::vector<uint8_t> out(101, 0xCC);
    ASSERT_EQ(s.channel->ReadSettings(out.data(), 100, 0x40), 1);
    EXPECT_EQ((c.mode == 2 ? s.wireless : s.wired)->writes.size(), c.frames);
    for (size_t i = 0; i < 100; ++i) ASSERT_EQ(out[i], static_cast<uint8_t>(0x40 + i));
    EXPECT_EQ(out[100], 0xCC);

    std::vector<uint8_t> colours(60, 0);
    // Page 2 starts at 2 * 512 = 0x0400, whose low byte is 0, so colour byte i reads as i.
    ASSERT_EQ(s.channel->ReadKeyColours(colours.data(), colours.size(), 2, 512), 1);
    EXPECT_EQ(colours[0], 0x00);  // address 0x0400
    EXPECT_EQ(colours[59], 59);
  }
}

TEST(CommandCatalogue, DeviceInfoInOneOrTwoFrames) {
  struct Case {
    int mode;
    std::vector<uint8_t> lengths;
  };
  // 34 bytes of device info fit in one wired frame but need 24 + 10 when wireless. Every chunk
  // uses command 0x03.
  for (const Case& c : {Case{1, {34}}, Case{2, {24, 10}}}) {
    ScriptedChannel s;
    s.wired->responder = AddressPayload;
    s.wireless->responder = AddressPayload;
    s.channel->SetWirelessMode(c.mode);
    uint8_t info[kDeviceInfoSize + 1];
    std::memset(info, 0xCC, sizeof info);
    ASSERT_EQ(s.channel->ReadDeviceInfo(info), 1);
    const auto& writes = (c.mode == 2 ? s.wireless : s.wired)->writes;
    ASSERT_EQ(writes.size(), c.lengths.size());
    for (size_t i = 0; i < writes.size(); ++i) {
      EXPECT_EQ(writes[i][3], 0x03);
      EXPECT_EQ(writes[i][4], c.lengths[i]);
    }
    for (size_t i = 0; i < kDeviceInfoSize; ++i) ASSERT_EQ(info[i], i);
    EXPECT_EQ(info[kDeviceInfoSize], 0xCC);
  }
}

TEST(CommandCatalogue, DeviceInfoUntouchedWhenSecondChunkFails) {
  ScriptedChannel s;
  s.channel->SetWirelessMode(2);
  // The first chunk succeeds and the second replies busy. The untouched buffer shows that nothing
  // is copied until every chunk has succeeded.
  s.wireless->Queue(Reply(0x03, 0, {1, 2, 3}));
  s.wireless->Queue(Reply(0x03, 0xFE));
  uint8_t info[kDeviceInfoSize];
  std::memset(info, 0xCC, sizeof info);
  EXPECT_EQ(s.channel->ReadDeviceInfo(info), ERR_DEVICE_BUSY);
  EXPECT_EQ(info[0], 0xCC);
}

// Status 0xFE / 0xFF and the receiver's 0xAA, for commands of every shape.
TEST(CommandCatalogue, ReplyStatusCodes) {
  struct Op {
    const char* name;
    std::function<int(CommandChannel&)> run;
  };
  static uint8_t buffer[512];
  const std::vector<Op> ops = {
      {"config begin", [](CommandChannel& c) { return c.ConfigBegin(); }},
      {"read power", [](CommandChannel& c) { return c.ReadPower(buffer, 6, 0); }},
      {"read settings", [](CommandChannel& c) { return c.ReadSettings(buffer, 30, 0); }},
      {"write key table", [](CommandChannel& c) { return c.WriteKeyTable(buffer, 0); }},
      {"write colours", [](CommandChannel& c) { return c.WriteKeyColours(buffer, 30, 0, 512); }},
      {"light frame", [](CommandChannel& c) { return c.LightFrame(buffer, 30); }},
      {"write shoot", [](CommandChannel& c) { return c.WriteShoot(buffer, 30); }},
  };
  struct Status {
    int mode;
    uint8_t echo;  // 0: echo the command
    uint8_t status;
    int result;
  };
  // Status 0xFE means busy and 0xFF means rejected in either mode. In wireless mode, a reply
  // carrying command 0xAA means only the receiver answered, which gives offline. Any other status,
  // such as 0x01, counts as success.
  const std::vector<Status> statuses = {
      {1, 0, 0xFE, ERR_DEVICE_BUSY},
      {1, 0, 0xFF, ERR_DEVICE_REJECTED},
      {2, 0, 0xFE, ERR_DEVICE_BUSY},
      {2, 0xAA, 0x00, ERR_WIRELESS_OFFLINE},
      {1, 0, 0x01, 1},
  };
  for (const Op& op : ops) {
    for (const Status& st : statuses) {
      ScriptedChannel s;
      s.channel->SetWirelessMode(st.mode);
      // When echo is 0, the reply echoes the request's command byte.
      const auto respond = [st](const Frame& f) -> std::optional<Frame> {
        return Reply(st.echo != 0 ? st.echo : f[3], st.status);
      };
      s.wired->responder = respond;
      s.wireless->responder = respond;
      EXPECT_EQ(op.run(*s.channel), st.result) << op.name << " status " << int(st.status);
    }
  }
}

TEST(CommandCatalogue, ChunkedTransferStopsAtFirstFailure) {
  ScriptedChannel s;
  s.channel->SetWirelessMode(1);
  s.wired->Queue(Reply(0x09));
  // The second chunk is rejected, so the third queued reply is never used and only two frames go
  // out.
  s.wired->Queue(Reply(0x09, 0xFF));
  s.wired->Queue(Reply(0x09));
  const auto table = Pattern(512);
  EXPECT_EQ(s.channel->WriteKeyTable(table.data(), 0), ERR_DEVICE_REJECTED);
  EXPECT_EQ(s.wired->writes.size(), 2u);
}

// Two foreign replies in a row: a write still passes the status check, but a read must not
// take the foreign bytes as its data.
TEST(CommandCatalogue, TwoForeignReplies) {
  ScriptedChannel s;
  s.channel->SetWirelessMode(1);
  s.wired->Queue(Reply(0x12, 0, {0xF1}));
  s.wired->Queue(Reply(0x12, 0, {0xF2}));
  const auto data = Pattern(10);
  // Both replies carry command 0x12 rather than WriteSettings's own. The second is still taken,
  // and since its status is 0 the write succeeds.
  EXPECT_EQ(s.channel->WriteSettings(data.data(), data.size(), 0), 1);

  s.wired->Queue(Reply(0x12, 0xFE));
  s.wired->Queue(Reply(0x12, 0xFE));
  // The second foreign reply's busy status fails the write.
  EXPECT_EQ(s.channel->WriteSettings(data.data(), data.size(), 0), ERR_DEVICE_BUSY);

  std::vector<uint8_t> out(10, 0xCC);
  s.wired->Queue(Reply(0x12, 0, {0xF1}));
  s.wired->Queue(Reply(0x12, 0, {0xF2}));
  // A read accepts no data from foreign replies: it returns 0 and leaves the output untouched.
  EXPECT_EQ(s.channel->ReadSettings(out.data(), out.size(), 0), 0);
  EXPECT_EQ(out[0], 0xCC);

  uint8_t power[6] = {0xCC};
  s.wired->Queue(Reply(0x12, 0, {0xF1}));
  s.wired->Queue(Reply(0x12, 0, {0xF2}));
  EXPECT_EQ(s.channel->ReadPower(power, 6, 0), 0);
  EXPECT_EQ(power[0], 0xCC);
}

TEST(CommandCatalogue, ReadPowerCopiesAtMost56Bytes) {
  ScriptedChannel s;
  s.wired->responder = AddressPayload;
  s.channel->SetWirelessMode(1);
  std::vector<uint8_t> out(200, 0xCC);
  ASSERT_EQ(s.channel->ReadPower(out.data(), 200, 0), 1);
  // The length byte carries the full 200 requested, but only one frame's 56 payload bytes are
  // copied. Byte 56 keeps its fill.
  EXPECT_EQ(s.wired->writes[0][4], 200);
  EXPECT_EQ(out[55], 55);
  EXPECT_EQ(out[56], 0xCC);
}

TEST(CommandCatalogue, QueryWireless) {
  ScriptedChannel wired;
  wired.channel->SetWirelessMode(1);
  // In wired mode QueryWireless answers true without sending anything.
  EXPECT_TRUE(wired.channel->QueryWireless());
  EXPECT_TRUE(wired.wired->writes.empty());
  EXPECT_TRUE(wired.wireless->writes.empty());

  struct Case {
    const char* name;
    std::vector<Frame> replies;
    bool online;
  };
  const std::vector<Case> cases = {
      {"device online", {Reply(0xAA, 0, {0xFF})}, true},
      {"device away", {Reply(0xAA, 0, {0x00})}, false},
      {"busy", {Reply(0xAA, 0xFE, {0xFF})}, false},
      {"rejected", {Reply(0xAA, 0xFF, {0xFF})}, false},
      {"no reply", {}, false},
      {"two foreign replies", {Reply(0x12, 0, {0xFF}), Reply(0x12, 0, {0xFF})}, false},
  };
  for (const Case& c : cases) {
    ScriptedChannel s;
    s.channel->SetWirelessMode(2);
    for (const Frame& f : c.replies) s.wireless->Queue(f);
    EXPECT_EQ(s.channel->QueryWireless(), c.online) << c.name;
    // Every wireless case sends exactly one frame, even when no reply comes.
    EXPECT_EQ(s.wireless->writes.size(), 1u) << c.name;
  }
}

// Whether `m` is held by some thread, asked from a thread of its own.
bool Held(std::mutex& m) {
  // try_lock runs on a separate thread, because calling it on a mutex the calling thread already
  // owns is undefined. The join makes held safe to read afterwards.
  bool held = false;
  std::thread([&] {
    if (m.try_lock()) {
      m.unlock();
    } else {
      held = true;
    }
  }).join();
  return held;
}

TEST(CommandCatalogue, OuterLockPerCommand) {
  struct Case {
    const char* name;
    std::function<int(CommandChannel&)> run;
    bool command, light;
  };
  static uint8_t buffer[512];
  // Config and table commands hold CommandLock, while colour and light frames hold LightLock.
  // WriteShoot holds neither, but every frame is sent under IoLock.
  const std::vector<Case> cases = {
      {"config begin", [](CommandChannel& c) { return c.ConfigBegin(); }, true, false},
      {"read key table", [](CommandChannel& c) { return c.ReadKeyTable(buffer); }, true, false},
      {"write macros", [](CommandChannel& c) { return c.WriteMacros(buffer, 80); }, true, false},
      {"write colours", [](CommandChannel& c) { return c.WriteKeyColours(buffer, 80, 0, 512); },
       false, true},
      {"light frame", [](CommandChannel& c) { return c.LightFrame(buffer, 80); }, false, true},
      {"write shoot", [](CommandChannel& c) { return c.WriteShoot(buffer, 80); }, false, false},
  };
  for (const Case& c : cases) {
    ScriptedChannel s;
    s.channel->SetWirelessMode(1);
    int frames = 0;
    s.wired->responder = [&](const Frame& f) -> std::optional<Frame> {
      ++frames;
      EXPECT_EQ(Held(s.channel->CommandLock()), c.command) << c.name;
      EXPECT_EQ(Held(s.channel->LightLock()), c.light) << c.name;
      EXPECT_TRUE(Held(s.channel->IoLock())) << c.name;
      return Reply(f[3]);
    };
    EXPECT_EQ(c.run(*s.channel), 1) << c.name;
    EXPECT_GT(frames, 0);
    // Between frames no lock stays taken.
    EXPECT_FALSE(Held(s.channel->CommandLock()));
    EXPECT_FALSE(Held(s.channel->LightLock()));
    EXPECT_FALSE(Held(s.channel->IoLock()));
  }
}

// While another transaction is in flight on the channel, light chunks are dropped.
TEST(CommandCatalogue, LightStreamDropsChunksWhileBusy) {
  ScriptedChannel s;
  s.channel->SetWirelessMode(1);
  // With blocking set, the ConfigBegin reply is held back until the test queues it, so the command
  // stays in flight.
  s.wired->blocking = true;
  std::promise<void> commandWritten;
  s.wired->responder = [&](const Frame& f) -> std::optional<Frame> {
    if (f[3] == CMD_CONFIG_BEGIN) commandWritten.set_value();
    return std::nullopt;  // the command's reply comes when the test says so
  };
  auto command = std::async(std::launch::async, [&] { return s.channel->ConfigBegin(); });
  // This wait makes sure ConfigBegin is mid-transaction before the light frame starts.
  commandWritten.get_future().wait();

  std::vector<std::string> debug;
  SetDebugSink([&](std::string_view text) { debug.emplace_back(text); });
  const auto leds = Pattern(100);
  // LightFrame still returns 1 while its chunks are dropped. 100 bytes make two 56-byte chunks,
  // and each dropped chunk writes one debug line.
  EXPECT_EQ(s.channel->LightFrame(leds.data(), leds.size()), 1);
  SetDebugSink(nullptr);

  s.wired->Queue(Reply(CMD_CONFIG_BEGIN));
  EXPECT_EQ(command.get(), 1);
  EXPECT_EQ(s.wired->writes.size(), 1u);  // only the command
  EXPECT_EQ(debug, (std::vector<std::string>{"放弃灯光数据", "放弃灯光数据"}));

  // Idle again: the light frame goes out in two chunks.
  s.wired->responder = [](const Frame& f) -> std::optional<Frame> { return Reply(f[3]); };
  EXPECT_EQ(s.channel->LightFrame(leds.data(), leds.size()), 1);
  // One earlier command frame plus the two light chunks makes three frames.
  EXPECT_EQ(s.wired->writes.size(), 3u);
}

}  // namespace
}  // namespace tr527::link
