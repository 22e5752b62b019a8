/*
 * Checks the HID report descriptor parser on two canned descriptors and on hand-built byte
 * strings. The results checked are the top-level collections with their usage pages, the per-type
 * report lengths in bytes (the ID byte included), the input report IDs and the field limits. Each
 * malformed input must fail with an error text and leave no collections or fields behind. Every
 * prefix of a real descriptor must be accepted only when it ends cleanly after a whole collection.
 * ReadReportBits is checked for little-endian bit extraction and its bounds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "link/hid_decoder.h"
#include "link/hid_report_descriptor.h"
#include "sim/canned_descriptors.h"

namespace tr527::link {
namespace {

using Bytes = std::vector<uint8_t>;

// Uses EXPECT, not ASSERT, so a failed parse is reported with the parser's error text and the test
// goes on with whatever d holds.
HidReportDescriptor Parse(std::span<const uint8_t> bytes) {
  HidReportDescriptor d;
  std::string error;
  EXPECT_TRUE(ParseReportDescriptor(bytes.data(), bytes.size(), d, &error)) << error;
  return d;
}

TEST(DescriptorParser, KeyboardInterfaceHasFourCollections) {
  const HidReportDescriptor d = Parse(sim::KeyboardInterfaceDescriptor());
  EXPECT_TRUE(d.numbered);
  ASSERT_EQ(d.collections.size(), 4u);
  struct Expect {
    uint16_t page, usage, in, out;
    std::vector<uint8_t> ids;
  };
  // Keyboard, system control, consumer and vendor collections, with report IDs 1 to 4. Only the
  // vendor one has output reports (64 bytes), and index 2 of reportLength is 0 in every
  // collection.
  const Expect expected[] = {
      {0x01, 0x06, 17, 0, {1}},
      {0x01, 0x80, 2, 0, {2}},
      {0x0C, 0x01, 3, 0, {3}},
      {0xFF1C, 0x92, 64, 64, {4}},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const HidTopCollection& c = d.collections[i];
    EXPECT_EQ(c.usagePage, expected[i].page);
    EXPECT_EQ(c.usage, expected[i].usage);
    EXPECT_EQ(c.reportLength[0], expected[i].in);
    EXPECT_EQ(c.reportLength[1], expected[i].out);
    EXPECT_EQ(c.reportLength[2], 0);
    EXPECT_EQ(c.inputReportIds, expected[i].ids);
  }
  // The largest input length over all four collections, that of the vendor report.
  EXPECT_EQ(d.MaxInputLength(), 64);
  // Report ID 3 belongs to the consumer collection, index 2. An ID no collection declares gives
  // -1.
  EXPECT_EQ(d.CollectionOfInputReport(3), 2);
  EXPECT_EQ(d.CollectionOfInputReport(9), -1);
}

TEST(DescriptorParser, CollectionLengthIsTheLongestOfItsReports) {
  const HidReportDescriptor d = Parse(sim::HeadsetInterfaceDescriptor());
  ASSERT_EQ(d.collections.size(), 1u);
  const HidTopCollection& c = d.collections[0];
  EXPECT_EQ(c.usagePage, 0x0C);
  EXPECT_EQ(c.reportLength[0], 64);  // report 1 has 3 bytes, report 4 has 64
  EXPECT_EQ(c.reportLength[1], 64);  // report 0xFF has 17
  EXPECT_EQ(d.ReportLength(HidReportType::kOutput, 0xFF), 17);
  EXPECT_EQ(d.ReportLength(HidReportType::kInput, 1), 3);
  EXPECT_EQ((std::vector<uint8_t>{1, 4}), c.inputReportIds);
}

// A single 8-bit axis with no report ID item. Logical minimum 0x81 read as a signed byte is -127.
// The input length is still 2: one data byte plus the ID byte, and the ID list holds 0.
TEST(DescriptorParser, UnnumberedReportsStillCountTheIdByte) {
  const Bytes bytes = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x30, 0x15, 0x81,
                       0x25, 0x7F, 0x75, 0x08, 0x95, 0x01, 0x81, 0x06, 0xC0};
  const HidReportDescriptor d = Parse(bytes);
  EXPECT_FALSE(d.numbered);
  EXPECT_EQ(d.collections[0].reportLength[0], 2);
  EXPECT_EQ(d.collections[0].inputReportIds, std::vector<uint8_t>{0});
  EXPECT_EQ(d.fields[0].logicalMin, -127);
  EXPECT_EQ(d.fields[0].logicalMax, 127);
}

// The unknown items are skipped, and the collection still gets its report: ID 4 with 63 bytes of 8
// bits each, which makes 64.
TEST(DescriptorParser, UnknownLocalAndMainItemsAreSkipped) {
  const Bytes bytes = {
      0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x79, 0x05,  // string index (local, unused)
      0xD0,                                                  // main item with an unknown tag
      0xFE, 0x02, 0x10, 0xAA, 0xBB,                          // long item
      0x85, 0x04, 0x09, 0x01, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, 0xC0};
  const HidReportDescriptor d = Parse(bytes);
  ASSERT_EQ(d.collections.size(), 1u);
  EXPECT_EQ(d.collections[0].reportLength[0], 64);
}

TEST(DescriptorParser, RefusesMalformedAndOversizedDescriptors) {
  // An open vendor collection with report ID 4 and a usage. Each case below appends its own tail
  // to it.
  const Bytes head = {0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, 0x04, 0x09, 0x01};
  auto with = [&](Bytes tail) {
    Bytes b = head;
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  };
  Bytes deep;
  // Twenty collection openings, never closed.
  for (int i = 0; i < 20; ++i) deep.insert(deep.end(), {0xA1, 0x02});
  // Each item one bit with a usage of its own: tables would grow past their bound.
  Bytes manyUsages = head;
  // 600 one-bit inputs, each with its own usage. The size and count items inserted at offset 9
  // land right after the report ID item, ahead of the first usage.
  for (int i = 0; i < 600; ++i) manyUsages.insert(manyUsages.end(), {0x09, 0x01, 0x81, 0x02});
  manyUsages.insert(manyUsages.end(), {0xC0});
  manyUsages.insert(manyUsages.begin() + 9, {0x75, 0x01, 0x95, 0x01});
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Worked sizes: 0x96 0xFF 0xFF is a count of 65535; 0x76 0x00 0x10 is a size of 4096 bits. 0x96
  // 0x00 0x10 with 32-bit fields asks for 4096 × 4 = 16384 bytes.
  const Case cases[] = {
      {"empty", {}},
      {"truncated item data", {0x06, 0x1C}},
      {"truncated long item", {0xFE, 0x08, 0x10, 0x01}},
      {"unterminated collection", with({0x75, 0x08, 0x95, 0x3F, 0x81, 0x02})},
      {"nested too deeply", deep},
      {"huge report count", with({0x75, 0x08, 0x96, 0xFF, 0xFF, 0x81, 0x02, 0xC0})},
      {"report size beyond 256", with({0x76, 0x00, 0x10, 0x95, 0x01, 0x81, 0x03, 0xC0})},
      {"data field wider than 32", with({0x75, 0x40, 0x95, 0x01, 0x81, 0x02, 0xC0})},
      {"report too long", with({0x75, 0x20, 0x96, 0x00, 0x10, 0x81, 0x02, 0xC0})},
      {"unknown global", with({0xC4, 0x01, 0xC0})},
      {"report id 0", with({0x85, 0x00, 0xC0})},
      {"pop without push", with({0xB4, 0xC0})},
      {"push overflow", with({0xA4, 0xA4, 0xA4, 0xA4, 0xA4, 0xC0})},
      {"end without collection", {0xC0}},
      {"usage maximum below minimum", with({0x19, 0x10, 0x29, 0x01, 0xC0})},
      {"usage maximum alone", with({0x29, 0x01, 0xC0})},
      {"main item outside collection", {0x75, 0x08, 0x95, 0x01, 0x81, 0x02}},
      {"report item without size", with({0x95, 0x01, 0x81, 0x02, 0xC0})},
      {"no collection", {0x05, 0x01}},
      {"value usages beyond the bound",
       with({0x19, 0x00, 0x2A, 0xFF, 0xFF, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0})},
      {"too long", Bytes(kHidMaxDescriptorSize + 1, 0x00)},
      {"too many usages", manyUsages},
  };
  // Every refusal must come with an error message and leave the output with no partial collections
  // or fields.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HidReportDescriptor d;
    std::string error;
    EXPECT_FALSE(ParseReportDescriptor(c.bytes.data(), c.bytes.size(), d, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(d.collections.empty());
    EXPECT_TRUE(d.fields.empty());
  }
}

TEST(DescriptorParser, EveryTruncationOfARealDescriptorIsHandled) {
  const auto full = sim::KeyboardInterfaceDescriptor();
  // Item boundaries of the descriptor, and whether a collection is open there.
  std::vector<int> depthAt(full.size() + 1, -1);
  int depth = 0, closed = 0;
  std::vector<int> closedAt(full.size() + 1, 0);
  depthAt[0] = 0;
  for (size_t pos = 0; pos < full.size();) {
    const uint8_t prefix = full[pos];
    if (prefix == 0xA1) ++depth;
    if (prefix == 0xC0 && --depth == 0) ++closed;
    // A short item is one prefix byte plus the size code in its low two bits.
    pos += 1 + (prefix & 3);
    depthAt[pos] = depth;
    closedAt[pos] = closed;
  }
  for (size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    HidReportDescriptor d;
    // Accepted only when cut between items, outside any collection, after at least one.
    const bool complete = depthAt[n] == 0 && closedAt[n] > 0;
    // Called without an error string; only the result is checked.
    ASSERT_EQ(ParseReportDescriptor(full.data(), n, d), complete);
    if (complete) {
      EXPECT_EQ(d.collections.size(), static_cast<size_t>(closedAt[n]));
    }
  }
}

TEST(ReportBits, ReadsLittleEndianFieldsWithinTheReport) {
  const uint8_t payload[] = {0x34, 0x12, 0xF0, 0xFF};
  uint32_t v = 0;
  ASSERT_TRUE(ReadReportBits(payload, 4, 0, 16, &v));
  EXPECT_EQ(v, 0x1234u);
  // Bits 4 to 11 take the high nibble of 0x34 and the low nibble of 0x12, giving 0x23.
  ASSERT_TRUE(ReadReportBits(payload, 4, 4, 8, &v));
  EXPECT_EQ(v, 0x23u);
  ASSERT_TRUE(ReadReportBits(payload, 4, 0, 32, &v));
  EXPECT_EQ(v, 0xFFF01234u);
  // Bit 31 is the top bit of 0xFF.
  ASSERT_TRUE(ReadReportBits(payload, 4, 31, 1, &v));
  EXPECT_EQ(v, 1u);
  EXPECT_FALSE(ReadReportBits(payload, 4, 25, 8, &v));  // one bit past the end
  EXPECT_FALSE(ReadReportBits(payload, 4, 0, 33, &v));
  // An offset near the 32-bit limit, whose end would wrap around if added, must still be refused.
  EXPECT_FALSE(ReadReportBits(payload, 4, 0xFFFFFFF0u, 32, &v));
}

}  // namespace
}  // namespace tr527::link
