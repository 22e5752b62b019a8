/*
 * Parses a HID report descriptor into top-level collections and report fields, then answers
 * questions about report lengths and reads bit fields out of reports. Parser walks the item stream
 * once. Global items update a state that push and pop can save. Local items collect usages until
 * the next main item consumes and clears them. Each Input, Output or Feature item becomes a field
 * placed at the next free bit offset of its report type and id. Finish then folds the fields into
 * per-collection report lengths and input report ids. Counts and sizes are checked against fixed
 * limits, and a failure leaves the output empty with a reason.
 */
#include "link/hid_report_descriptor.h"

#include <algorithm>

namespace tr527::link {

namespace {

// Global item state in force for the following main items; push and pop copy it whole, report id
// included.
struct GlobalState {
  uint16_t usagePage = 0;
  int32_t logicalMin = 0;
  int64_t logicalMaxRaw = 0;  // sign decided at the main item (kernel rule)
  uint32_t logicalMaxBytes = 0;
  int32_t physicalMin = 0;
  int64_t physicalMaxRaw = 0;
  uint32_t physicalMaxBytes = 0;
  uint32_t reportSize = 0;
  uint32_t reportCount = 0;
  uint8_t reportId = 0;
};

// A usage whose page is not given explicitly takes the usage page of the main item.
struct PendingUsage {
  bool hasPage = false;
  uint16_t page = 0;
  uint16_t min = 0;
  uint16_t max = 0;
};

// haveMin marks a usage minimum waiting for its maximum. Clear drops it and the listed usages but
// leaves the page fields, which are only read while haveMin is set.
struct LocalState {
  std::vector<PendingUsage> usages;
  bool haveMin = false;
  bool minHasPage = false;
  uint16_t minPage = 0;
  uint16_t min = 0;
  void Clear() {
    usages.clear();
    haveMin = false;
  }
};

// Reads a short item value as signed at its own width, e.g. 0x81 in one byte gives -127 and 0xFF
// gives -1; zero- and four-byte values are taken as 32-bit.
int32_t SignExtend(uint32_t value, uint32_t bytes) {
  switch (bytes) {
    case 1:
      return static_cast<int8_t>(value);
    case 2:
      return static_cast<int16_t>(value);
    default:
      return static_cast<int32_t>(value);
  }
}

// Logical/physical maximum: signed when the minimum is negative, else unsigned.
int32_t Maximum(int32_t minimum, int64_t raw, uint32_t bytes) {
  // With minimum -1, raw 0xFF in one byte gives -1; with minimum 0 it gives 255. An unsigned
  // 0xFFFFFFFF is clamped to INT32_MAX.
  if (minimum < 0) return SignExtend(static_cast<uint32_t>(raw), bytes);
  return raw > INT32_MAX ? INT32_MAX : static_cast<int32_t>(raw);
}

class Parser {
 public:
  explicit Parser(HidReportDescriptor& out) : out_(out) {}

  bool Run(const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0) return Fail("empty descriptor");
    if (size > kHidMaxDescriptorSize) return Fail("descriptor too long");
    size_t pos = 0;
    while (pos < size) {
      const uint8_t prefix = data[pos++];
      // A long item is the prefix, a data-size byte, a tag byte and then the data, so pos skips
      // two bytes and then the data length.
      if (prefix == 0xFE) {  // long item: skipped, but its length must be inside the data
        if (size - pos < 2) return Fail("truncated long item");
        const size_t length = data[pos];
        pos += 2;
        if (size - pos < length) return Fail("truncated long item");
        pos += length;
        continue;
      }
      static constexpr uint32_t kSizes[4] = {0, 1, 2, 4};
      // The low two bits give the data length 0, 1, 2 or 4. For example, 0x95 0x08 is one byte of
      // data, type 1 (global) and tag 9 (report count), value 8. Multi-byte values are
      // little-endian.
      const uint32_t bytes = kSizes[prefix & 3];
      if (size - pos < bytes) return Fail("truncated item");
      uint32_t value = 0;
      for (uint32_t i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(data[pos + i]) << (8 * i);
      pos += bytes;
      const uint8_t type = (prefix >> 2) & 3;
      const uint8_t tag = prefix >> 4;
      bool ok = true;
      switch (type) {
        case 0:
          ok = Main(tag, value);
          break;
        case 1:
          ok = Global(tag, value, bytes);
          break;
        case 2:
          ok = Local(tag, value, bytes);
          break;
        default:  // reserved item type: ignored like the kernel does
          break;
      }
      if (!ok) return false;
    }
    // A descriptor must close every collection and open at least one top-level collection.
    if (depth_ != 0) return Fail("unterminated collection");
    if (out_.collections.empty()) return Fail("no top-level collection");
    return Finish();
  }

  std::string error;

 private:
  bool Fail(const char* why) {
    error = why;
    return false;
  }

  bool Global(uint8_t tag, uint32_t value, uint32_t bytes) {
    switch (tag) {
      case 0x0:
        global_.usagePage = static_cast<uint16_t>(value);
        return true;
      case 0x1:
        global_.logicalMin = SignExtend(value, bytes);
        return true;
      case 0x2:
        global_.logicalMaxRaw = value;
        global_.logicalMaxBytes = bytes;
        return true;
      case 0x3:
        global_.physicalMin = SignExtend(value, bytes);
        return true;
      case 0x4:
        global_.physicalMaxRaw = value;
        global_.physicalMaxBytes = bytes;
        return true;
      case 0x5:  // unit exponent
      case 0x6:  // unit
        return true;
      case 0x7:
        // Padding fields may be up to 256 bits wide; data fields are limited further in Field.
        if (value == 0 || value > 256) return Fail("bad report size");
        global_.reportSize = value;
        return true;
      case 0x8:
        if (value == 0 || value > 255) return Fail("bad report id");
        // Together with the check in Field, this keeps a descriptor either wholly numbered or
        // wholly unnumbered, so report id 0 never mixes with real ids.
        if (sawUnnumberedField_) return Fail("report id after unnumbered reports");
        global_.reportId = static_cast<uint8_t>(value);
        out_.numbered = true;
        return true;
      case 0x9:
        if (value > kHidMaxReportCount) return Fail("report count too large");
        global_.reportCount = value;
        return true;
      case 0xA:
        if (stackDepth_ >= kHidMaxGlobalStack) return Fail("push stack overflow");
        stack_[stackDepth_++] = global_;
        return true;
      case 0xB:
        if (stackDepth_ == 0) return Fail("pop without push");
        global_ = stack_[--stackDepth_];
        return true;
      default:
        return Fail("unknown global item");
    }
  }

  bool Local(uint8_t tag, uint32_t value, uint32_t bytes) {
    // A four-byte usage carries its own page in the high 16 bits, e.g. 0x000C00E9 gives page
    // 0x000C and usage 0x00E9. Shorter usages take the global page later, in Field.
    const bool hasPage = bytes == 4;
    const uint16_t page = static_cast<uint16_t>(value >> 16);
    const uint16_t id = static_cast<uint16_t>(value);
    switch (tag) {
      case 0x0:
        if (local_.usages.size() >= kHidMaxUsageRanges) return Fail("too many usages");
        local_.usages.push_back({hasPage, page, id, id});
        return true;
      case 0x1:
        local_.haveMin = true;
        local_.minHasPage = hasPage;
        local_.minPage = page;
        local_.min = id;
        return true;
      case 0x2: {
        if (!local_.haveMin) return Fail("usage maximum without minimum");
        if (id < local_.min) return Fail("usage maximum below minimum");
        // Both ends of a range must name the same explicit page, or both must have none.
        if (hasPage != local_.minHasPage || (hasPage && page != local_.minPage)) {
          return Fail("usage range across pages");
        }
        if (local_.usages.size() >= kHidMaxUsageRanges) return Fail("too many usages");
        local_.usages.push_back({hasPage, page, local_.min, id});
        local_.haveMin = false;
        return true;
      }
      default:  // designators, strings, delimiters: not needed for reports
        return true;
    }
  }

  bool Main(uint8_t tag, uint32_t value) {
    bool ok = true;
    switch (tag) {
      case 0x8:
        ok = Field(HidReportType::kInput, value);
        break;
      case 0x9:
        ok = Field(HidReportType::kOutput, value);
        break;
      case 0xB:
        ok = Field(HidReportType::kFeature, value);
        break;
      case 0xA:
        ok = BeginCollection();
        break;
      case 0xC:
        if (depth_ == 0) return Fail("end collection without collection");
        --depth_;
        break;
      default:  // unknown main item: ignored
        break;
    }
    // Local items apply only to the next main item, including collection and end collection items,
    // so they are dropped after every main item, even a failed one.
    local_.Clear();
    return ok;
  }

  // Only depth-0 collections become entries. Their page comes from the first pending usage when
  // that usage has one, else from the global usage page.
  bool BeginCollection() {
    if (depth_ >= kHidMaxCollectionDepth) return Fail("collections nested too deeply");
    if (depth_ == 0) {
      if (out_.collections.size() >= kHidMaxTopCollections) {
        return Fail("too many top-level collections");
      }
      HidTopCollection top;
      top.usagePage = global_.usagePage;
      if (!local_.usages.empty()) {
        const PendingUsage& u = local_.usages.front();
        if (u.hasPage) top.usagePage = u.page;
        top.usage = u.min;
      }
      out_.collections.push_back(top);
    }
    ++depth_;
    return true;
  }

  bool Field(HidReportType type, uint32_t flags) {
    if (depth_ == 0) return Fail("report item outside a collection");
    if (out_.fields.size() >= kHidMaxFields) return Fail("too many report items");
    if (global_.reportSize == 0) return Fail("report item without report size");
    if (global_.reportId == 0) {
      if (out_.numbered) return Fail("report item without report id");
      sawUnnumberedField_ = true;
    }
    HidReportField f;
    f.type = type;
    f.reportId = global_.reportId;
    // Nested collections add no entries, so a field belongs to the most recently opened top-level
    // collection.
    f.collection = static_cast<uint16_t>(out_.collections.size() - 1);
    f.reportSize = global_.reportSize;
    f.reportCount = global_.reportCount;
    f.flags = flags;
    if (!f.IsConstant() && f.reportSize > kHidMaxReportSize) {
      return Fail("data field wider than 32 bits");
    }
    f.logicalMin = global_.logicalMin;
    f.logicalMax = Maximum(global_.logicalMin, global_.logicalMaxRaw, global_.logicalMaxBytes);
    f.physicalMin = global_.physicalMin;
    f.physicalMax = Maximum(global_.physicalMin, global_.physicalMaxRaw, global_.physicalMaxBytes);
    for (const PendingUsage& u : local_.usages) {
      f.usages.push_back({u.hasPage ? u.page : global_.usagePage, u.min, u.max});
    }
    // A data field without usages gets a single usage 0 on the global page so that it still has
    // one usage; constant padding stays without usages.
    if (f.usages.empty() && !f.IsConstant()) f.usages.push_back({global_.usagePage, 0, 0});
    totalRanges_ += f.usages.size();
    if (totalRanges_ > kHidMaxTotalUsageRanges) return Fail("too many usages");

    // Fields of one report type and id are laid end to end. For input report 1, eight bits times
    // two then one bit times eight gives offsets 0 and 16 and 24 bits in total. The sum is
    // computed in 64 bits so that a large size times count cannot wrap.
    uint32_t& bits = out_.reportBits[static_cast<int>(type)][f.reportId];
    const uint64_t total =
        static_cast<uint64_t>(bits) + static_cast<uint64_t>(f.reportSize) * f.reportCount;
    if (total > kHidMaxReportBytes * 8) return Fail("report too long");
    f.bitOffset = bits;
    bits = static_cast<uint32_t>(total);
    out_.fields.push_back(std::move(f));
    return true;
  }

  // Each collection keeps its longest report per type and its distinct input report ids. Usages of
  // fields that are neither constant nor buttons are counted across the whole descriptor against
  // kHidMaxValueItems.
  bool Finish() {
    uint64_t valueItems = 0;
    for (const HidReportField& f : out_.fields) {
      HidTopCollection& top = out_.collections[f.collection];
      const int t = static_cast<int>(f.type);
      const uint16_t length = out_.ReportLength(f.type, f.reportId);
      top.reportLength[t] = std::max(top.reportLength[t], length);
      if (f.type == HidReportType::kInput &&
          std::find(top.inputReportIds.begin(), top.inputReportIds.end(), f.reportId) ==
              top.inputReportIds.end()) {
        top.inputReportIds.push_back(f.reportId);
      }
      if (!f.IsConstant() && !f.IsButton()) {
        valueItems += f.UsageCount();
        if (valueItems > kHidMaxValueItems) return Fail("too many value usages");
      }
    }
    return true;
  }

  HidReportDescriptor& out_;
  GlobalState global_;
  GlobalState stack_[kHidMaxGlobalStack];
  size_t stackDepth_ = 0;
  LocalState local_;
  size_t depth_ = 0;
  bool sawUnnumberedField_ = false;
  size_t totalRanges_ = 0;
};

}  // namespace

uint32_t HidReportField::UsageCount() const {
  uint32_t count = 0;
  // Ranges are inclusive: [1..3] and [10..10] count 4.
  for (const HidUsageRange& r : usages) count += static_cast<uint32_t>(r.max - r.min) + 1;
  return count;
}

bool HidReportField::UsageAt(uint32_t index, uint16_t* page, uint16_t* usage) const {
  if (usages.empty()) return false;
  for (const HidUsageRange& r : usages) {
    const uint32_t span = static_cast<uint32_t>(r.max - r.min) + 1;
    if (index < span) {
      *page = r.page;
      *usage = static_cast<uint16_t>(r.min + index);
      return true;
    }
    index -= span;
  }
  *page = usages.back().page;
  *usage = usages.back().max;
  return true;
}

uint16_t HidReportDescriptor::ReportLength(HidReportType type, uint8_t reportId) const {
  const uint32_t bits = reportBits[static_cast<int>(type)][reportId];
  // A declared report whose fields total zero bits is still found by the scan, giving a length of
  // 1, the id byte alone.
  bool declared = bits > 0;
  if (!declared) {
    for (const HidReportField& f : fields) {
      if (f.type == type && f.reportId == reportId) {
        declared = true;
        break;
      }
    }
  }
  if (!declared) return 0;
  // Rounds the bits up to bytes and adds one byte for the report id, even for unnumbered reports:
  // 24 bits give 4 bytes.
  return static_cast<uint16_t>((bits + 7) / 8 + 1);
}

uint16_t HidReportDescriptor::MaxInputLength() const {
  uint16_t longest = 0;
  for (const HidTopCollection& c : collections) {
    longest = std::max(longest, c.reportLength[static_cast<int>(HidReportType::kInput)]);
  }
  return longest;
}

int HidReportDescriptor::CollectionOfInputReport(uint8_t reportId) const {
  for (size_t i = 0; i < collections.size(); ++i) {
    const auto& ids = collections[i].inputReportIds;
    if (std::find(ids.begin(), ids.end(), reportId) != ids.end()) return static_cast<int>(i);
  }
  return -1;
}

bool ParseReportDescriptor(const uint8_t* data, size_t size, HidReportDescriptor& out,
                           std::string* error) {
  // The output is reset before parsing and again on failure, so a failed parse never leaves
  // partial fields or collections behind.
  out = HidReportDescriptor{};
  Parser parser(out);
  if (parser.Run(data, size)) return true;
  out = HidReportDescriptor{};
  if (error) *error = parser.error;
  return false;
}

// Reads bits little-endian across byte boundaries. With bytes 0xAB 0xCD, offset 4 and 12 bits, acc
// is 0xCDAB, shifted to 0xCDA and masked to 12 bits, giving 0xCDA. At most 32 bits at any offset
// span five bytes, which fit in the 64-bit accumulator.
bool ReadReportBits(const uint8_t* payload, size_t payloadBytes, uint32_t bitOffset, uint32_t bits,
                    uint32_t* value) {
  if (bits == 0 || bits > 32) return false;
  const uint64_t end = static_cast<uint64_t>(bitOffset) + bits;
  if (end > static_cast<uint64_t>(payloadBytes) * 8) return false;
  uint64_t acc = 0;
  const uint32_t first = bitOffset / 8;
  const uint32_t last = static_cast<uint32_t>((end - 1) / 8);
  for (uint32_t i = last + 1; i-- > first;) acc = (acc << 8) | payload[i];
  acc >>= (bitOffset % 8);
  *value = static_cast<uint32_t>(bits == 32 ? acc : (acc & ((uint64_t{1} << bits) - 1)));
  return true;
}

}  // namespace tr527::link
