// The simulator's own protocol table against the protocol's values, written out here
// independently of both the simulator and the host: a wrong id or offset on either side
// fails a test instead of being echoed back as right.
#include "sim/wire_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/firmware.h"

namespace tr527::sim {
namespace {

// The catalogue is compared as an ordered list of name and id pairs, so a wrong id, a renamed row,
// a missing or extra command, or two rows in another order all fail this test.
TEST(WireProtocol, CommandCatalogueMatchesTheProtocol) {
  const std::vector<std::pair<std::string, uint8_t>> expected = {
      {"CMD_CONFIG_BEGIN", 0x01},      {"CMD_CONFIG_END", 0x02},
      {"CMD_READ_DEVICE_INFO", 0x03},  {"CMD_READ_SETTINGS", 0x05},
      {"CMD_WRITE_SETTINGS", 0x06},    {"CMD_READ_KEY_TABLE", 0x07},
      {"CMD_WRITE_KEY_TABLE", 0x09},   {"CMD_READ_KEY_COLOURS", 0x0A},
      {"CMD_WRITE_KEY_COLOURS", 0x0B}, {"CMD_LIGHT_FRAME", 0x12},
      {"CMD_WRITE_MACROS", 0x15},      {"CMD_WRITE_SHOOT", 0x17},
      {"CMD_READ_POWER", 0x1A},        {"CMD_READ_KEY_TABLE_B", 0x1B},
      {"CMD_LIGHT_CONTROL_ON", 0x1C},  {"CMD_WRITE_KEY_TABLE_B", 0x27},
      {"CMD_QUERY_WIRELESS", 0xAA},
  };
  std::vector<std::pair<std::string, uint8_t>> table;
  // Only the name and the id of each row are copied, so the catalogue's other fields are not
  // checked here.
  for (const wire::CommandRow& row : wire::CommandCatalogue()) table.emplace_back(row.name, row.id);
  EXPECT_EQ(table, expected);
}

TEST(WireProtocol, FrameLayoutMatchesTheProtocol) {
  struct Value {
    const char* what;
    size_t actual, expected;
  };
  // Each constant carries its own label, so a failure names the value that is off. The checksum
  // starts at byte 3, the same byte as the command, so the header bytes 0 to 2 are never summed.
  const Value values[] = {
      {"frame size", wire::kFrameSize, 64},
      {"report id", wire::kReportId, 0x04},
      {"checksum low", wire::kChecksumLow, 1},
      {"checksum high", wire::kChecksumHigh, 2},
      {"first summed byte", wire::kChecksumFirst, 3},
      {"command", wire::kCommand, 3},
      {"length", wire::kLength, 4},
      {"address low", wire::kAddressLow, 5},
      {"address high", wire::kAddressHigh, 6},
      {"status", wire::kStatus, 7},
      {"payload", wire::kPayload, 8},
      {"chunk", wire::kMaxChunk, 56},
      {"receiver chunk", wire::kMaxReceiverChunk, 24},
      {"rejected", wire::kStatusRejected, 0xFF},
      {"busy", wire::kStatusBusy, 0xFE},
      {"receiver answer", wire::kReceiverAnswer, 0xAA},
      {"device information", wire::kDeviceInfoSize, 34},
  };
  // EXPECT rather than ASSERT, so every wrong constant in the table is reported in one run.
  for (const Value& v : values) EXPECT_EQ(v.actual, v.expected) << v.what;
}

TEST(WireProtocol, ChecksumOfTheExampleFrames) {
  // CMD_CONFIG_BEGIN, all else 0: 04 01 00 01 ...
  uint8_t begin[64] = {0x04, 0xEE, 0xDD, 0x01};
  // Bytes 1 and 2 start as 0xEE and 0xDD, so the check shows that StoreChecksum overwrites them.
  // Only byte 3 (0x01) is summed, giving low byte 0x01 and high byte 0x00.
  wire::StoreChecksum(begin);
  EXPECT_EQ(begin[1], 0x01);
  EXPECT_EQ(begin[2], 0x00);
  // Bytes 3..63 summing to 0x1234 (18 x 0xFF + 70); bytes 0..2 are not summed.
  uint8_t f[64] = {0xFF, 0xFF, 0xFF};
  // Bytes 3 to 20 are 18 bytes of 0xFF: 18 x 255 = 4590. Adding 70 at byte 63 gives 4660, which is
  // 0x1234. Bytes 0 to 2 are also 0xFF, so counting them would change the sum.
  for (int i = 3; i < 21; ++i) f[i] = 0xFF;
  f[63] = 70;
  EXPECT_EQ(wire::FrameChecksum(f), 0x1234);
}

// Builds a request from literal offsets, so that the firmware's own table is what is tried.
Frame Request(uint8_t command, uint8_t length) {
  Frame f{};
  f[0] = 0x04;
  f[3] = command;
  f[4] = length;
  // At most 61 x 255 = 15555, so the sum fits 16 bits. It is stored low byte first: for command
  // 0x05 and length 24 the sum is 29, so f[1] = 29 and f[2] = 0.
  unsigned sum = 0;
  for (size_t i = 3; i < 64; ++i) sum += f[i];
  f[1] = static_cast<uint8_t>(sum & 0xFF);
  f[2] = static_cast<uint8_t>(sum >> 8);
  return f;
}

// A receiver link allows 24 bytes. CMD_WRITE_SHOOT (0x17) instead gets the 56 a cable allows,
// while CMD_WRITE_MACROS (0x15) does not.
TEST(WireProtocol, ReceiverLinksTakeChunksOfAtMost24BytesExceptShootingPatterns) {
  struct Case {
    const char* what;
    LinkKind link;
    uint8_t command, length;
    bool accepted;
  };
  const Case cases[] = {
      {"settings read of 24 by receiver", LinkKind::kReceiver, 0x05, 24, true},
      {"settings read of 25 by receiver", LinkKind::kReceiver, 0x05, 25, false},
      {"settings read of 56 by receiver", LinkKind::kReceiver, 0x05, 56, false},
      {"settings read of 56 by cable", LinkKind::kCable, 0x05, 56, true},
      {"settings read of 57 by cable", LinkKind::kCable, 0x05, 57, false},
      {"shooting write of 56 by receiver", LinkKind::kReceiver, 0x17, 56, true},
      {"shooting write of 57 by receiver", LinkKind::kReceiver, 0x17, 57, false},
      {"macro write of 56 by receiver", LinkKind::kReceiver, 0x15, 56, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new firmware, so nothing carries over from an earlier case.
    Firmware fw(Family::kMouse);
    const Frame request = Request(c.command, c.length);
    Frame reply{};
    // Handle answers rejected requests too; a rejection shows only in the status byte.
    ASSERT_TRUE(fw.Handle(c.link, request.data(), request.size(), &reply));
    EXPECT_EQ(reply[3], c.command);
    // Status 0xFF means rejected; any other status counts as accepted.
    EXPECT_EQ(reply[7] == 0xFF, !c.accepted);
  }
}

}  // namespace
}  // namespace tr527::sim
