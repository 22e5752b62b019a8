/*
 * Builds decoding tables for one top-level collection of a parsed report descriptor and fills them
 * from input reports. BuildReportTables lays out the button items first, one per usage range, each
 * with a usage list sized by MaxUsageListLength, and then one value item per usage. DecodeReport
 * walks those items for the report id in byte 0. For button items it gathers the pressed usages
 * through CollectUsages; for value items it reads and scales the value through ReadValue. The
 * tables must come from the same descriptor and collection later given to DecodeReport, because
 * item order and list capacities are taken from them.
 */
#include "link/hid_decoder.h"

#include <algorithm>

namespace tr527::link {

namespace {

// Caps each button item's usage list, so huge report counts in a descriptor cannot make a list
// grow without bound.
constexpr uint32_t kMaxUsageListLength = 4096;

// Constant fields are padding and are skipped everywhere, both when building the tables and when
// decoding.
bool InCollection(const HidReportField& f, size_t collection, HidReportType type) {
  return f.collection == collection && f.type == type && !f.IsConstant();
}

// How many usages of `page` the button fields of one report type can report at once.
uint32_t MaxUsageListLength(const HidReportDescriptor& d, size_t collection, HidReportType type,
                            uint16_t page) {
  // Summed in 64 bits so that many large report counts cannot wrap before the cap at the return.
  uint64_t total = 0;
  for (const HidReportField& f : d.fields) {
    if (!InCollection(f, collection, type) || !f.IsButton()) continue;
    uint32_t onPage = 0;
    for (const HidUsageRange& r : f.usages) {
      if (r.page == page) onPage += static_cast<uint32_t>(r.max - r.min) + 1;
    }
    if (onPage == 0) continue;
    // A variable field has one bit per usage, so at most min(usages on the page, reportCount) can
    // be on: usages 1..8 with reportCount 16 add 8. Each element of an array field can name one
    // usage, so an array field adds reportCount.
    total += f.IsVariable() ? std::min(onPage, f.reportCount) : f.reportCount;
  }
  return static_cast<uint32_t>(std::min<uint64_t>(total, kMaxUsageListLength));
}

// Sign-extends a bits-wide value by flipping the sign bit and subtracting it. With bits 8, raw
// 0xFF gives 0x7F - 0x80 = -1, and raw 0x7F gives 0xFF - 0x80 = 127.
int32_t Signed(uint32_t raw, uint32_t bits) {
  if (bits >= 32) return static_cast<int32_t>(raw);
  const uint32_t sign = 1u << (bits - 1);
  return static_cast<int32_t>((raw ^ sign)) - static_cast<int32_t>(sign);
}

// Appends the usages of `page` that are on in one report, up to the list's capacity.
void CollectUsages(const HidReportDescriptor& d, size_t collection, uint8_t reportId, uint16_t page,
                   const uint8_t* payload, size_t payloadBytes, std::vector<uint16_t>& found,
                   size_t capacity) {
  for (const HidReportField& f : d.fields) {
    if (!InCollection(f, collection, HidReportType::kInput) || !f.IsButton() ||
        f.reportId != reportId) {
      continue;
    }
    const uint32_t usageCount = f.UsageCount();
    // Stops once the list reaches capacity, so any further pressed usages are dropped instead of
    // growing the list.
    for (uint32_t i = 0; i < f.reportCount && found.size() < capacity; ++i) {
      uint32_t raw = 0;
      if (!ReadReportBits(payload, payloadBytes, f.bitOffset + i * f.reportSize, f.reportSize,
                          &raw)) {
        // A short payload ends this field, because its later elements lie even further out.
        break;
      }
      uint32_t index = i;
      if (f.IsVariable()) {
        // For a variable field the element index is the usage index, and any non-zero value counts
        // as on.
        if (raw == 0) continue;
      } else {
        // Array element: the value selects a usage; outside the logical range means none.
        const int64_t value = f.logicalMin < 0 ? Signed(raw, f.reportSize) : int64_t{raw};
        if (value < f.logicalMin || value > f.logicalMax) continue;
        const int64_t offset = value - f.logicalMin;
        if (offset >= usageCount) continue;
        index = static_cast<uint32_t>(offset);
      }
      uint16_t usagePage = 0, usage = 0;
      // UsageAt maps the index across all of the field's ranges; an index with no usage, or usage
      // 0, adds nothing.
      if (!f.UsageAt(index, &usagePage, &usage)) continue;
      if (usagePage == page && usage != 0) found.push_back(usage);
    }
  }
}

// Finds the non-button input field of the item's report id that lists the item's usage and reads
// that element. The index adds up the widths of earlier ranges: with ranges 0x30..0x31 and
// 0x38..0x38, usage 0x38 is index 2.
bool ReadValue(const HidReportDescriptor& d, size_t collection, const HidDataItem& item,
               const uint8_t* payload, size_t payloadBytes, uint32_t* raw, int32_t* scaled) {
  for (const HidReportField& f : d.fields) {
    if (!InCollection(f, collection, HidReportType::kInput) || f.IsButton() ||
        f.reportId != item.reportId) {
      continue;
    }
    uint32_t index = 0;
    for (const HidUsageRange& r : f.usages) {
      if (r.page == item.usagePage && item.usage >= r.min && item.usage <= r.max) {
        index += item.usage - r.min;
        // A value array (one usage, several elements) reads as its first element.
        if (index >= f.reportCount) return false;
        if (!ReadReportBits(payload, payloadBytes, f.bitOffset + index * f.reportSize, f.reportSize,
                            raw)) {
          return false;
        }
        const int64_t value = f.logicalMin < 0 ? Signed(*raw, f.reportSize) : int64_t{*raw};
        // Scaling is applied only when both the physical and the logical range are non-empty;
        // otherwise the scaled value equals the logical value. With logical 0..255, physical
        // 0..1000 and raw 128, the result is 128000 / 255 = 501 in integer division.
        const bool physical = f.physicalMax > f.physicalMin && f.logicalMax > f.logicalMin;
        if (physical) {
          // The value is clamped to the logical range first, so a value outside it still scales to
          // a value inside the physical range.
          const int64_t clamped = std::clamp<int64_t>(value, f.logicalMin, f.logicalMax);
          *scaled = static_cast<int32_t>(
              f.physicalMin + (clamped - f.logicalMin) * (int64_t{f.physicalMax} - f.physicalMin) /
                                  (int64_t{f.logicalMax} - f.logicalMin));
        } else {
          *scaled = static_cast<int32_t>(value);
        }
        return true;
      }
      index += static_cast<uint32_t>(r.max - r.min) + 1;
    }
  }
  return false;
}

}  // namespace

void BuildReportTables(const HidReportDescriptor& d, size_t collection, HidReportType type,
                       HidReportTables& tables) {
  // The tables are reset first, so a collection index out of range leaves them empty.
  tables = HidReportTables{};
  if (collection >= d.collections.size()) return;
  const uint16_t length = d.collections[collection].reportLength[static_cast<int>(type)];
  // The buffer is at least one byte long, even when the collection declares no report of this
  // type.
  tables.buffer.assign(std::max<uint16_t>(length, 1), 0);
  // Buttons first, one item per usage range; then one value item per usage.
  for (const HidReportField& f : d.fields) {
    if (!InCollection(f, collection, type) || !f.IsButton()) continue;
    for (const HidUsageRange& r : f.usages) {
      HidDataItem item;
      item.isButton = true;
      item.usagePage = r.page;
      item.reportId = f.reportId;
      item.usageMin = r.min;
      item.usageMax = r.max;
      item.usageListCapacity = MaxUsageListLength(d, collection, type, r.page);
      item.usageList.assign(item.usageListCapacity, 0);
      tables.items.push_back(std::move(item));
      ++tables.buttonCaps;
    }
  }
  for (const HidReportField& f : d.fields) {
    if (!InCollection(f, collection, type) || f.IsButton()) continue;
    for (const HidUsageRange& r : f.usages) {
      // valueCaps counts ranges while items are made per usage, so a range 0x30..0x32 adds one cap
      // and three items.
      ++tables.valueCaps;
      for (uint32_t u = r.min; u <= r.max; ++u) {
        HidDataItem item;
        item.usagePage = r.page;
        item.reportId = f.reportId;
        item.usage = static_cast<uint16_t>(u);
        tables.items.push_back(std::move(item));
      }
    }
  }
}

int DecodeReport(const HidReportDescriptor& d, size_t collection, std::vector<HidDataItem>& items,
                 const uint8_t* report, size_t length) {
  // An empty or null report returns 0 and touches no item.
  if (report == nullptr || length == 0) return 0;
  const uint8_t reportId = report[0];
  const uint16_t declared = d.ReportLength(HidReportType::kInput, reportId);
  // An undeclared id gives declared 0, so such a report is incomplete just like a truncated one.
  const bool complete = declared > 0 && length >= declared;
  // Bits past the declared length are never looked at.
  const uint8_t* payload = report + 1;
  // The declared length includes the id byte. With declared 9 and length 12, 8 payload bytes are
  // read and the extra 3 bytes are ignored.
  const size_t payloadBytes = complete ? declared - 1u : 0;
  int result = 1;
  for (HidDataItem& item : items) {
    if (item.reportId != reportId) continue;
    if (item.isButton) {
      // The list is cleared before any early continue, so a bad report leaves no stale usages
      // behind.
      std::fill(item.usageList.begin(), item.usageList.end(), uint16_t{0});
      if (!complete) {
        item.status = HidStatus::kBadReport;
        result = 0;
        item.isSet = true;
        continue;
      }
      // Collected into the item's own list, then filtered in place: no allocation.
      std::vector<uint16_t>& list = item.usageList;
      // clear() keeps the allocation, so the pushes done by CollectUsages stay within
      // usageListCapacity without reallocating.
      list.clear();
      CollectUsages(d, collection, reportId, item.usagePage, payload, payloadBytes, list,
                    item.usageListCapacity);
      // CollectUsages returns every usage of the page from all button fields of the report; only
      // those inside this item's range are kept, moved to the front. For example, found {4, 30, 5}
      // with range 4..29 keeps {4, 5}.
      size_t kept = 0;
      for (uint16_t usage : list) {
        if (usage >= item.usageMin && usage <= item.usageMax) list[kept++] = usage;
      }
      // Restores the full capacity and zero-fills the tail, so the first 0 marks the end of the
      // list.
      list.resize(item.usageListCapacity, 0);
      std::fill(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end(), uint16_t{0});
      item.status = HidStatus::kSuccess;
    } else {
      uint32_t raw = 0;
      int32_t scaled = 0;
      if (!complete) {
        item.status = HidStatus::kBadReport;
        // A failing value item returns at once, so the items after it keep their previous values
        // and isSet, while a bad button item only sets the result to 0 and decoding goes on.
        return 0;
      }
      if (!ReadValue(d, collection, item, payload, payloadBytes, &raw, &scaled)) {
        item.status = HidStatus::kUsageNotFound;
        return 0;
      }
      item.rawValue = raw;
      item.scaledValue = scaled;
      item.status = HidStatus::kSuccess;
    }
    item.isSet = true;
  }
  return result;
}

}  // namespace tr527::link
