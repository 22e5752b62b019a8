// Report-descriptor parser and input-report decoder on hostile bytes.
// Input: [descriptor length (2 bytes, little-endian)] [descriptor] [input report].
#include <cstddef>
#include <cstdint>

#include "link/hid_decoder.h"
#include "link/hid_report_descriptor.h"

using namespace tr527::link;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes give the descriptor length, low byte first: 0x10 0x01 gives 272.
  size_t descriptorSize = static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8);
  data += 2;
  size -= 2;
  // A length past the input is clamped, so the whole rest becomes the descriptor and the report is
  // empty (reportSize 0).
  if (descriptorSize > size) descriptorSize = size;
  HidReportDescriptor descriptor;
  if (!ParseReportDescriptor(data, descriptorSize, descriptor)) return 0;
  const uint8_t* report = data + descriptorSize;
  const size_t reportSize = size - descriptorSize;
  for (size_t c = 0; c < descriptor.collections.size(); ++c) {
    for (int t = 0; t < kHidReportTypeCount; ++t) {
      HidReportTables tables;
      BuildReportTables(descriptor, c, static_cast<HidReportType>(t), tables);
      // Tables are built for every report type, but only type 0's items are decoded against the
      // report.
      if (t != 0) continue;
      DecodeReport(descriptor, c, tables.items, report, reportSize);
      for (const HidDataItem& item : tables.items) {
        // After decoding, each button item's usage list must be exactly as long as its stated
        // capacity.
        if (item.isButton && item.usageList.size() != item.usageListCapacity) __builtin_trap();
      }
    }
  }
  return 0;
}
