// The firmware alone, fed raw reports: bad input, light frames, light reports, the receiver
// of a switched-off device, slot events and the factory tables.
#include "sim/firmware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "link/command_channel.h"

namespace tr527::sim {
namespace {

using namespace tr527::link;

// Builds a 64-byte command report: byte 0 is the report id, byte 3 the command, byte 4 the length,
// bytes 5-6 the address low byte first, and the payload from byte 8. For example, address 0x0180
// gives f[5] = 0x80 and f[6] = 0x01. The length and the payload are set independently, so a test
// can declare a length (such as 57) that no payload backs.
std::vector<uint8_t> Request(uint8_t command, uint8_t length = 0, uint16_t address = 0,
                             const std::vector<uint8_t>& payload = {}) {
  // The frame starts zeroed, so every byte past the payload is 0 when the checksum is taken; 64 is
  // the only size the firmware accepts, since 63 and 65 are both rejected below.
  std::vector<uint8_t> f(64, 0);
  f[0] = kFrameReportId;
  f[3] = command;
  f[4] = length;
  f[5] = address & 0xFF;
  f[6] = address >> 8;
  std::copy(payload.begin(), payload.end(), f.begin() + 8);
  // The checksum is filled in last, over the finished frame, so any byte a test changes afterwards
  // makes the frame fail the check.
  ReportChecksum(f.data());
  return f;
}

// Send expects Handle to return true, meaning the firmware produced a reply; it is used only for
// command reports, since headset reports return false.
Frame Send(Firmware& fw, const std::vector<uint8_t>& report, LinkKind link = LinkKind::kCable) {
  Frame reply{};
  EXPECT_TRUE(fw.Handle(link, report.data(), report.size(), &reply));
  return reply;
}

struct BadInput {
  const char* what;
  std::vector<uint8_t> report;
};

// Each case gets a fresh Firmware, so the rejected counter must read exactly 1 and the settings
// must equal the snapshot taken just before.
TEST(FirmwareTest, RejectsBadFramesAndChangesNothing) {
  // Overwrites the report id of an otherwise valid four-byte write at address 40, after the
  // checksum was computed.
  auto withId = [](uint8_t id) {
    auto f = Request(CMD_WRITE_SETTINGS, 4, 40, {1, 2, 3, 4});
    f[0] = id;
    return f;
  };
  // Truncates the valid write, or pads it with 0x11, to n bytes, so only its size is wrong.
  auto resized = [](size_t n) {
    auto f = Request(CMD_WRITE_SETTINGS, 4, 40, {1, 2, 3, 4});
    f.resize(n, 0x11);
    return f;
  };
  auto badSum = Request(CMD_WRITE_SETTINGS, 4, 40, {1, 2, 3, 4});
  // Flipping one bit after ReportChecksum ran leaves every other field valid, so only the checksum
  // check can reject it.
  badSum[1] ^= 1;
  auto staleBehindLength = Request(CMD_WRITE_SETTINGS, 4, 40, {1, 2, 3, 4});
  staleBehindLength[20] = 9;  // payload behind the length counts in the checksum
  // The range cases follow from base plus length: the 504 + 56 key table read ends at 560, past
  // 512, and the 7-byte power read is one byte more than the 6-byte read that is accepted in the
  // next test.
  const std::vector<BadInput> cases = {
      {"report id 3", withId(3)},
      {"63 bytes", resized(63)},
      {"65 bytes", resized(65)},
      {"4 bytes", resized(4)},
      {"checksum", badSum},
      {"byte not covered by the checksum", staleBehindLength},
      {"length above 56", Request(CMD_WRITE_SETTINGS, 57, 40)},
      {"unknown command", Request(0x30, 4, 40, {1, 2, 3, 4})},
      {"command of another family", Request(CMD_WRITE_SHOOT, 4, 0, {1, 2, 3, 4})},
      {"write past the end", Request(CMD_WRITE_SETTINGS, 4, 527, {1, 2, 3, 4})},
      {"write far past the end", Request(CMD_WRITE_SETTINGS, 4, 0xFFFF, {1, 2, 3, 4})},
      {"read past the end", Request(CMD_READ_SETTINGS, 34, 500)},
      {"key table read of 512", Request(CMD_READ_KEY_TABLE, 56, 504)},
      {"power read past the block", Request(CMD_READ_POWER, 7, 0)},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    Firmware fw(Family::kKeyboard);
    const auto before = fw.Bytes(Memory::kSettings);
    const Frame reply = Send(fw, c.report);
    EXPECT_EQ(reply[0], kFrameReportId);
    EXPECT_EQ(reply[7], kStatusRejectedByte);
    // The 4-byte report still has index 3, so even a truncated report must have its command byte
    // echoed in the rejection.
    if (c.report.size() > 3) {
      EXPECT_EQ(reply[3], c.report[3]);
    }
    EXPECT_EQ(fw.Bytes(Memory::kSettings), before);
    EXPECT_EQ(fw.counters().rejected, 1u);
  }
}

// Address size - 2 with length 2 ends exactly at the last byte, one short of the rejected cases,
// so the bound check must allow base + length == size.
TEST(FirmwareTest, AcceptsAccessesThatEndExactlyAtTheEnd) {
  Firmware fw(Family::kKeyboard);
  const size_t size = fw.Bytes(Memory::kSettings).size();
  const auto write =
      Send(fw, Request(CMD_WRITE_SETTINGS, 2, static_cast<uint16_t>(size - 2), {0xAB, 0xCD}));
  EXPECT_EQ(write[7], wire::kStatusOk);
  const auto read = Send(fw, Request(CMD_READ_SETTINGS, 2, static_cast<uint16_t>(size - 2)));
  EXPECT_EQ(read[7], wire::kStatusOk);
  EXPECT_EQ(read[8], 0xAB);
  EXPECT_EQ(read[9], 0xCD);
  // A 6-byte power read at 0 succeeds where 7 bytes were rejected.
  const auto power = Send(fw, Request(CMD_READ_POWER, 6, 0));
  EXPECT_EQ(power[7], wire::kStatusOk);
  EXPECT_EQ(power[8], fw.Bytes(Memory::kPower)[0]);
}

TEST(FirmwareTest, ReplyEchoesCommandLengthAndAddressWithItsOwnChecksum) {
  Firmware fw(Family::kMouse);
  const Frame reply = Send(fw, Request(CMD_READ_SETTINGS, 10, 0x0180));
  EXPECT_EQ(reply[3], CMD_READ_SETTINGS);
  EXPECT_EQ(reply[4], 10);
  EXPECT_EQ(reply[5], 0x80);
  EXPECT_EQ(reply[6], 0x01);
  // Recomputing the checksum on a copy and finding it unchanged shows that the reply already
  // carries a correct checksum over its own bytes.
  Frame copy = reply;
  ReportChecksum(copy.data());
  EXPECT_EQ(copy, reply);
}

TEST(FirmwareTest, LightFrameCountsOnlyFramesWhoseChunksAllArrived) {
  Firmware fw(Family::kKeyboard);
  const size_t size = fw.Bytes(Memory::kFrame).size();
  // Frames count only once the host has taken control of the lighting.
  EXPECT_EQ(Send(fw, Request(CMD_LIGHT_FRAME, 56, 0, std::vector<uint8_t>(56, 1)))[7],
            wire::kStatusRejected);
  EXPECT_EQ(Send(fw, Request(CMD_LIGHT_CONTROL_ON))[7], wire::kStatusOk);
  // Sends the frame in chunks of at most 56 bytes at addresses 0, 56, 112 and so on, filling chunk
  // k with seed + k and leaving out chunk skipChunk; SIZE_MAX matches no chunk, so the whole frame
  // is sent.
  auto sendFrame = [&](uint8_t seed, size_t skipChunk) {
    for (size_t at = 0, chunk = 0; at < size; at += 56, ++chunk) {
      const size_t n = std::min<size_t>(56, size - at);
      std::vector<uint8_t> payload(n, static_cast<uint8_t>(seed + chunk));
      // The payload is built before the skip, but a skipped chunk is never sent.
      if (chunk == skipChunk) continue;
      EXPECT_EQ(Send(fw, Request(CMD_LIGHT_FRAME, static_cast<uint8_t>(n),
                                 static_cast<uint16_t>(at), payload))[7],
                wire::kStatusOk);
    }
  };
  sendFrame(10, SIZE_MAX);
  EXPECT_EQ(fw.counters().frames, 1u);
  EXPECT_EQ(fw.Bytes(Memory::kFrame)[0], 10);
  // The last byte lies in chunk (size - 1) / 56, so it holds seed + that index.
  EXPECT_EQ(fw.Bytes(Memory::kFrame)[size - 1], 10 + (size - 1) / 56);
  // Even though chunks 0 and 1 of the new frame were accepted, byte 0 still shows the old frame,
  // so the frame buffer only changes once every chunk has arrived.
  sendFrame(50, 2);  // a chunk dropped by the host
  EXPECT_EQ(fw.counters().frames, 1u);
  EXPECT_EQ(fw.Bytes(Memory::kFrame)[0], 10) << "an incomplete frame is not shown";
  sendFrame(90, SIZE_MAX);
  EXPECT_EQ(fw.counters().frames, 2u);
  EXPECT_EQ(fw.Bytes(Memory::kFrame)[0], 90);
}

TEST(FirmwareTest, HeadsetKeepsTheLastReportOfEachRegister) {
  Firmware fw(Family::kHeadset);
  // A headset report is byte 0 = 0xFF, then bank, then register, with the values in bytes 4-10;
  // the std::min keeps the fill inside reports shorter than 11 bytes.
  auto report = [](uint8_t bank, uint8_t reg, uint8_t value, size_t size = 17) {
    std::vector<uint8_t> r(size, 0);
    r[0] = 0xFF;
    r[1] = bank;
    r[2] = reg;
    std::fill(r.begin() + 4, r.begin() + std::min<size_t>(11, size), value);
    return r;
  };
  Frame unused{};
  // Of these seven reports, three are kept: two for bank 0x22 register 0xAA, where the second
  // overwrites the first with value 2, and one for 0x44 0xAF. The other four are ignored: 0x22
  // 0xA9, 0x33 0xAA, and 0x22 0xAB sent as 16 bytes and as 64 bytes.
  for (const auto& r :
       {report(0x22, 0xAA, 1), report(0x22, 0xAA, 2), report(0x44, 0xAF, 3), report(0x22, 0xA9, 4),
        report(0x33, 0xAA, 5), report(0x22, 0xAB, 6, 16), report(0x22, 0xAB, 6, 64)}) {
    EXPECT_FALSE(fw.Handle(LinkKind::kCable, r.data(), r.size(), &unused)) << "no reply";
  }
  const auto& regs = fw.headsetRegisters();
  ASSERT_EQ(regs.size(), 2u);
  // Registers are keyed bank << 8 | register, so 0x22 and 0xAA become 0x22AA.
  EXPECT_EQ(regs.at(0x22AA)[4], 2);
  EXPECT_EQ(regs.at(0x44AF)[10], 3);
  EXPECT_EQ(fw.counters().headsetReports, 3u);
  EXPECT_EQ(fw.counters().ignoredReports, 4u);
}

// While the mouse is switched off, requests over the receiver come back with kReceiverAnswer in
// byte 3 and something other than 0xFF in byte 8. The cable still answers normally, and once the
// mouse is switched on the receiver echoes the command again with 0xFF in byte 8.
TEST(FirmwareTest, ReceiverOfASwitchedOffDeviceAnswersInItsPlace) {
  Firmware fw(Family::kMouse);
  fw.SetSwitchedOn(false);
  for (uint8_t command : {CMD_READ_SETTINGS, CMD_QUERY_WIRELESS}) {
    const Frame reply = Send(fw, Request(command, 4, 0), LinkKind::kReceiver);
    EXPECT_EQ(reply[3], kReceiverAnswer);
    EXPECT_NE(reply[8], 0xFF) << "the device is not online";
  }
  EXPECT_EQ(Send(fw, Request(CMD_READ_SETTINGS, 4, 0), LinkKind::kCable)[3], CMD_READ_SETTINGS);
  fw.SetSwitchedOn(true);
  const Frame online = Send(fw, Request(CMD_QUERY_WIRELESS), LinkKind::kReceiver);
  EXPECT_EQ(online[3], CMD_QUERY_WIRELESS);
  EXPECT_EQ(online[8], 0xFF);
}

TEST(FirmwareTest, SlotEventsChangeTheActiveSlot) {
  struct Case {
    Family family;
    uint16_t code;
    uint8_t slot;
    size_t secondAt;  // 0: none
    uint8_t second;
  };
  // 0x1123 selects slot 3 and also writes 2 at offset 3 * 33 + 17 = 116 on the keyboard and 3 *
  // 128 + 12 = 396 on the mouse; 0x1005 and 0x100F only set slot 5 and slot 15.
  for (const Case& c :
       {Case{Family::kKeyboard, 0x1123, 3, 3 * 33 + 17, 2},
        Case{Family::kMouse, 0x1123, 3, 3 * 128 + 12, 2}, Case{Family::kMouse, 0x1005, 5, 0, 0},
        Case{Family::kMousepad, 0x100F, 15, 0, 0}}) {
    Firmware fw(c.family);
    fw.ApplySlotEvent(c.code);
    EXPECT_EQ(fw.Bytes(Memory::kSettings)[0], c.slot) << c.code;
    if (c.secondAt) {
      EXPECT_EQ(fw.Bytes(Memory::kSettings)[c.secondAt], c.second) << c.code;
    }
  }
  // Codes 0x2001 and 0x0401 must leave the keyboard settings byte for byte as they were.
  Firmware fw(Family::kKeyboard);
  const auto before = fw.Bytes(Memory::kSettings);
  fw.ApplySlotEvent(0x2001);
  fw.ApplySlotEvent(0x0401);
  EXPECT_EQ(fw.Bytes(Memory::kSettings), before);
}

// The key tables must hold what the host looks for, in an order it has to map.
TEST(FirmwareTest, FactoryKeyTablesHoldEveryFactoryFunctionOnceOutOfOrder) {
  for (Family family : {Family::kKeyboard, Family::kMouse}) {
    SCOPED_TRACE(std::string(FamilyName(family)));
    Firmware fw(family);
    const auto& info = fw.Bytes(Memory::kInfo);
    const auto& table = fw.Bytes(Memory::kKeyTable);
    ASSERT_EQ(info.size(), 34u);
    // info[5] is the slot count, and the table holds three bytes per slot within 512 bytes.
    const size_t n = info[5];
    ASSERT_EQ(table.size(), 3 * n);
    ASSERT_LE(table.size(), 512u);
    std::set<std::vector<uint8_t>> triples;
    // Equal triples collapse into one set entry, so the set reaches size n only if no function
    // appears twice.
    for (size_t s = 0; s < n; ++s) triples.insert({&table[3 * s], &table[3 * s] + 3});
    EXPECT_EQ(triples.size(), n) << "each function in one slot only";
    // First slots are not the first factory keys (Escape / left button).
    const std::vector<uint8_t> first(table.begin(), table.begin() + 3);
    EXPECT_NE(first, (family == Family::kKeyboard ? std::vector<uint8_t>{0x20, 0x00, 0x29}
                                                  : std::vector<uint8_t>{0x10, 0x01, 0x00}));
    // Each of these factory triples must appear in some slot, wherever the table puts it.
    for (const std::vector<uint8_t>& expected :
         family == Family::kKeyboard
             ? std::vector<std::vector<uint8_t>>{{0x20, 0x00, 0x29},
                                                 {0xD0, 0xA2, 0x05},
                                                 {0x20, 0x80, 0x00},
                                                 {0xA0, 0x24, 0x00}}
             : std::vector<std::vector<uint8_t>>{{0x10, 0x01, 0x00}, {0x14, 0x78, 0x02}}) {
      EXPECT_TRUE(triples.count(expected));
    }
  }
  // The LED position table has one byte per slot: 255 marks a slot without an LED, and any other
  // value must be a frame position below n that no other slot uses.
  Firmware keyboard(Family::kKeyboard);
  const auto& leds = keyboard.Bytes(Memory::kLedPositions);
  const size_t n = keyboard.Bytes(Memory::kInfo)[5];
  ASSERT_EQ(leds.size(), n);
  std::set<uint8_t> positions;
  for (uint8_t p : leds) {
    if (p == 255) continue;
    EXPECT_LT(p, n) << "inside the light frame";
    EXPECT_TRUE(positions.insert(p).second) << "one LED per frame position";
  }
}

}  // namespace
}  // namespace tr527::sim
