#pragma once
// Our own HID report-descriptor parser: top-level collections, the reports each one uses,
// report lengths and the capabilities the link builds its decoding tables from.
// Hostile input is expected (descriptors come from devices and files): every count, size
// and nesting depth is bounded and a descriptor beyond the bounds is refused as a whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tr527::link {

enum class HidReportType : uint8_t { kInput = 0, kOutput = 1, kFeature = 2 };
inline constexpr int kHidReportTypeCount = 3;

// Bounds (the kernel's own limits or generously above what real devices declare).
inline constexpr size_t kHidMaxDescriptorSize = 4096;
inline constexpr size_t kHidMaxReportBytes = 4096;  // payload, without the report id byte
inline constexpr uint32_t kHidMaxReportSize = 32;   // bits per field
inline constexpr uint32_t kHidMaxReportCount = 4096;
inline constexpr size_t kHidMaxFields = 1024;
inline constexpr size_t kHidMaxUsageRanges = 256;  // local usages per main item
// Usage ranges of all report items together: bounds the decoding tables (one button item
// per range, each with a usage list) of any collection.
inline constexpr size_t kHidMaxTotalUsageRanges = 512;
inline constexpr size_t kHidMaxCollectionDepth = 16;
inline constexpr size_t kHidMaxTopCollections = 64;
inline constexpr size_t kHidMaxGlobalStack = 4;
inline constexpr uint32_t kHidMaxValueItems = 4096;  // value usages of the whole descriptor

struct HidUsageRange {
  uint16_t page = 0;
  uint16_t min = 0;
  uint16_t max = 0;
};

// One Input/Output/Feature main item.
struct HidReportField {
  HidReportType type = HidReportType::kInput;
  uint8_t reportId = 0;
  uint16_t collection = 0;  // index of its top-level collection
  uint32_t bitOffset = 0;   // from the first payload bit (after the report id byte)
  uint32_t reportSize = 0;  // bits per element
  uint32_t reportCount = 0;
  uint32_t flags = 0;  // main-item data bits: bit 0 constant, bit 1 variable, bit 2 relative
  int32_t logicalMin = 0;
  int32_t logicalMax = 0;
  int32_t physicalMin = 0;
  int32_t physicalMax = 0;
  std::vector<HidUsageRange> usages;  // in declaration order

  bool IsConstant() const { return (flags & 1u) != 0; }
  bool IsVariable() const { return (flags & 2u) != 0; }
  bool IsButton() const { return !IsVariable() || reportSize == 1; }
  uint32_t UsageCount() const;
  // The usage of element `index` (the last usage repeats for the rest); false when none.
  bool UsageAt(uint32_t index, uint16_t* page, uint16_t* usage) const;
};

struct HidTopCollection {
  uint16_t usagePage = 0;
  uint16_t usage = 0;
  // Byte length of the longest report of each type, including the report id byte
  // (0 when the collection has no report of that type).
  uint16_t reportLength[kHidReportTypeCount] = {0, 0, 0};
  std::vector<uint8_t> inputReportIds;  // report ids of this collection's input reports
};

struct HidReportDescriptor {
  bool numbered = false;  // the device prefixes its reports with a report id
  std::vector<HidTopCollection> collections;
  std::vector<HidReportField> fields;
  // Payload bits of each report, by type and id.
  uint32_t reportBits[kHidReportTypeCount][256] = {};

  // Byte length of one report including the id byte; 0 when it is not declared.
  uint16_t ReportLength(HidReportType type, uint8_t reportId) const;
  // The longest input report of the whole descriptor, including the id byte.
  uint16_t MaxInputLength() const;
  // The collection an input report belongs to; -1 when no collection declares it.
  int CollectionOfInputReport(uint8_t reportId) const;
};

// Returns false (and says why) for a descriptor that is truncated, malformed or beyond the
// bounds above; `out` is then empty.
bool ParseReportDescriptor(const uint8_t* data, size_t size, HidReportDescriptor& out,
                           std::string* error = nullptr);

// Reads `bits` (1..32) bits at `bitOffset` of a little-endian payload; false when the
// bits do not lie within `payloadBytes`.
bool ReadReportBits(const uint8_t* payload, size_t payloadBytes, uint32_t bitOffset, uint32_t bits,
                    uint32_t* value);

}  // namespace tr527::link
