/*
 * Drives DecodeReport through the item tables BuildReportTables makes for one input collection. It
 * checks which usages each item lists as on, the raw and scaled values, and the status set by a
 * bad report. Decoder parses a descriptor and builds the tables once, then reuses them for every
 * report. A test can therefore see what a report changes or leaves from the one before it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "link/hid_decoder.h"
#include "sim/canned_descriptors.h"

namespace tr527::link {
namespace {

using Bytes = std::vector<uint8_t>;

struct Decoder {
  explicit Decoder(std::span<const uint8_t> bytes, size_t collection = 0) : collection(collection) {
    std::string error;
    EXPECT_TRUE(ParseReportDescriptor(bytes.data(), bytes.size(), descriptor, &error)) << error;
    BuildReportTables(descriptor, collection, HidReportType::kInput, tables);
  }
  int Decode(const Bytes& report) {
    return DecodeReport(descriptor, collection, tables.items, report.data(), report.size());
  }
  // The usage list ends at its first 0 entry, so only the usages before it are returned.
  std::vector<uint16_t> On(size_t item) const {
    std::vector<uint16_t> on;
    for (uint16_t u : tables.items.at(item).usageList) {
      if (u == 0) break;
      on.push_back(u);
    }
    return on;
  }
  HidReportDescriptor descriptor;
  size_t collection;
  HidReportTables tables;
};

// The consumer collection has one array item in report 3. Its 16-bit little-endian value selects
// usages 0 to 0x1FFF. Bytes 0x01, 0x04 give 0x0401; 0x2000 lies past the logical maximum and lists
// nothing.
TEST(HidDecoder, ConsumerNotificationCodes) {
  Decoder d(sim::KeyboardInterfaceDescriptor(), 2);
  ASSERT_EQ(d.tables.items.size(), 1u);
  const HidDataItem& item = d.tables.items[0];
  EXPECT_TRUE(item.isButton);
  EXPECT_EQ(item.usagePage, 0x0C);
  EXPECT_EQ(item.reportId, 3u);
  EXPECT_EQ(item.usageMin, 0u);
  EXPECT_EQ(item.usageMax, 0x1FFFu);
  EXPECT_EQ(item.usageListCapacity, 1u);
  EXPECT_EQ(d.tables.buttonCaps, 1);
  EXPECT_EQ(d.tables.valueCaps, 0);
  struct Case {
    Bytes report;
    std::vector<uint16_t> on;
  };
  const Case cases[] = {
      {{3, 0x01, 0x04}, {0x401}},
      {{3, 0x03, 0x04}, {0x403}},
      {{3, 0x00, 0x05}, {0x500}},
      {{3, 0xFF, 0x06}, {0x6FF}},
      {{3, 0x00, 0x10}, {0x1000}},
      {{3, 0xFF, 0x11}, {0x11FF}},
      {{3, 0x00, 0x00}, {}},             // nothing pressed
      {{3, 0x00, 0x20}, {}},             // beyond the logical maximum: no usage
      {{3, 0x01, 0x04, 0x99}, {0x401}},  // longer than declared: the rest is ignored
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d.Decode(c.report), 1);
    EXPECT_EQ(d.On(0), c.on);
    EXPECT_TRUE(d.tables.items[0].isSet);
    EXPECT_EQ(d.tables.items[0].status, HidStatus::kSuccess);
  }
}

// isSet is cleared by hand first. Its staying false shows that a report with another ID leaves the
// item untouched although the call returns 1.
TEST(HidDecoder, ReportOfAnotherIdChangesNothing) {
  Decoder d(sim::KeyboardInterfaceDescriptor(), 2);
  ASSERT_EQ(d.Decode({3, 0x01, 0x04}), 1);
  d.tables.items[0].isSet = false;
  EXPECT_EQ(d.Decode({9, 0x02, 0x04}), 1);
  EXPECT_EQ(d.On(0), std::vector<uint16_t>{0x401});
  EXPECT_FALSE(d.tables.items[0].isSet);
}

// Report 3 needs three bytes. Two bytes return 0, set kBadReport and empty the list, and an empty
// report fails too.
TEST(HidDecoder, ShortOrEmptyReportIsABadReport) {
  Decoder d(sim::KeyboardInterfaceDescriptor(), 2);
  ASSERT_EQ(d.Decode({3, 0x01, 0x04}), 1);
  EXPECT_EQ(d.Decode({3, 0x02}), 0);
  EXPECT_EQ(d.tables.items[0].status, HidStatus::kBadReport);
  EXPECT_TRUE(d.On(0).empty());
  EXPECT_EQ(d.Decode({}), 0);
}

TEST(HidDecoder, ButtonItemsKeepOnlyUsagesOfTheirRange) {
  // Two arrays on the consumer page in one report: 0x401-0x4FF and 0x01-0x0F.
  const Bytes bytes = {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x05, 0x1A, 0x01, 0x04, 0x2A, 0xFF,
                       0x04, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x00, 0x19,
                       0x01, 0x29, 0x0F, 0x15, 0x01, 0x25, 0x0F, 0x95, 0x02, 0x81, 0x00, 0xC0};
  Decoder d(bytes);
  ASSERT_EQ(d.tables.items.size(), 2u);
  // Capacity 3 is the three array fields of the consumer page in report 5: one in the first array
  // and two in the second.
  EXPECT_EQ(d.tables.items[0].usageListCapacity, 3u);
  // 0x00 selects 0x401; the second array reports 0x05 and 0x0F.
  ASSERT_EQ(d.Decode({5, 0x00, 0x05, 0x0F}), 1);
  EXPECT_EQ(d.On(0), std::vector<uint16_t>{0x401});
  EXPECT_EQ(d.On(1), (std::vector<uint16_t>{0x05, 0x0F}));
}

TEST(HidDecoder, BitmapButtonsAndValues) {
  Decoder keys(sim::KeyboardInterfaceDescriptor(), 0);
  ASSERT_EQ(keys.tables.items.size(), 2u);  // modifiers E0-E7, keys 00-77
  // The list can hold every usage of the page in the report: 8 modifiers + 120 keys.
  EXPECT_EQ(keys.tables.items[1].usageListCapacity, 128u);
  Bytes report(17, 0);
  report[0] = 1;
  // Bit 1 of the modifier byte is the second of usages E0 to E7, which is 0xE1.
  report[1] = 0x02;   // left shift (0xE1)
  report[2] = 0x10;   // usage 4
  // The key bitmap starts at byte 2. Byte 16 bit 7 is bit (16 − 2) × 8 + 7 = 119, usage 0x77.
  report[16] = 0x80;  // usage 0x77
  ASSERT_EQ(keys.Decode(report), 1);
  EXPECT_EQ(keys.On(0), std::vector<uint16_t>{0xE1});
  EXPECT_EQ(keys.On(1), (std::vector<uint16_t>{0x04, 0x77}));

  Decoder vendor(sim::KeyboardInterfaceDescriptor(), 3);
  ASSERT_EQ(vendor.tables.items.size(), 1u);
  EXPECT_FALSE(vendor.tables.items[0].isButton);
  EXPECT_EQ(vendor.tables.valueCaps, 1);
  Bytes frame(64, 0);
  frame[0] = 4;
  frame[1] = 0xAB;
  ASSERT_EQ(vendor.Decode(frame), 1);
  EXPECT_EQ(vendor.tables.items[0].rawValue, 0xABu);

  // A signed axis with a physical range: raw bits and the scaled value.
  const Bytes axis = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x30, 0x15, 0x81, 0x25, 0x7F,
                      0x35, 0x00, 0x46, 0xFE, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0};
  Decoder x(axis);
  // Logical −127 to 127 spans physical 0 to 254. Raw 0x81 (−127) scales to 0 and 0x7F (127) to
  // 254.
  ASSERT_EQ(x.Decode({0, 0x81}), 1);
  EXPECT_EQ(x.tables.items[0].rawValue, 0x81u);
  EXPECT_EQ(x.tables.items[0].scaledValue, 0);
  ASSERT_EQ(x.Decode({0, 0x7F}), 1);
  EXPECT_EQ(x.tables.items[0].scaledValue, 254);
  EXPECT_EQ(x.Decode({0}), 0);  // the value is not in the report
  EXPECT_EQ(x.tables.items[0].status, HidStatus::kBadReport);
}

}  // namespace
}  // namespace tr527::link
