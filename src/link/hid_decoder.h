#pragma once
// Decoding tables of one top-level collection (one HidDataItem per button capability and
// per value usage, in that order) and the decoding of input reports into them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/hid_device_link.h"
#include "link/hid_report_descriptor.h"

namespace tr527::link {

struct HidReportTables {
  std::vector<HidDataItem> items;
  std::vector<uint8_t> buffer;  // one report of the collection's longest length, zeroed
  uint16_t buttonCaps = 0;
  uint16_t valueCaps = 0;
};

// Fills `tables` for `collection` (an index into descriptor.collections) and `type`.
void BuildReportTables(const HidReportDescriptor& descriptor, size_t collection, HidReportType type,
                       HidReportTables& tables);

// Updates the items whose report id is report[0]. Returns 1, or 0 when the report is
// empty, shorter than its declared length, or a value cannot be read.
int DecodeReport(const HidReportDescriptor& descriptor, size_t collection,
                 std::vector<HidDataItem>& items, const uint8_t* report, size_t length);

}  // namespace tr527::link
