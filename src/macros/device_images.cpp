/*
 * Builds the two images a device stores from the key records and the macro blocks, and checks a
 * macro image against the device's macro area. CollectAssignedMacros and SlotAssignments number
 * the library macros that keys use in order of first use, so a key's library index becomes a small
 * device macro number. The pairs from SlotAssignments go into BuildKeyTable, which writes them
 * over the table read from the device. BuildMacroImage lays out a header, a 16-bit offset table
 * and one block per macro, and MacroOverflow measures its length against the area.
 */
#include "macros/device_images.h"

#include <algorithm>

#include "macros/key_tables.h"

namespace tr527::macros {
namespace {

// Key numbers index the records directly; a number outside the vector gives null, and callers skip
// that key.
const KeyRecord* KeyAt(const std::vector<KeyRecord>& keys, int number) {
  if (number < 0 || static_cast<size_t>(number) >= keys.size()) return nullptr;
  return &keys[static_cast<size_t>(number)];
}

// Writes v little-endian, low byte first, at `at` and `at + 1`; the caller must have sized `out`
// to hold both bytes.
void Put16(std::vector<uint8_t>& out, size_t at, size_t v) {
  out[at] = static_cast<uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

}  // namespace

std::vector<int> CollectAssignedMacros(const std::vector<KeyRecord>& keys, const KeySlots& slots,
                                       int macroCount) {
  std::vector<int> used;
  for (const auto& [number, slot] : slots) {
    const KeyRecord* key = KeyAt(keys, number);
    if (!key || !keys::IsMacroType(key->assignment.type)) continue;
    const int code = key->assignment.code;
    if (code >= macroCount) continue;
    // A linear search keeps each index once, so keys sharing one macro give a single entry.
    if (std::find(used.begin(), used.end(), code) == used.end()) used.push_back(code);
  }
  return used;
}

std::vector<std::pair<int, KeyAssignment>> SlotAssignments(const std::vector<KeyRecord>& keys,
                                                           const KeySlots& slots, int macroCount,
                                                           int slotCount) {
  std::vector<std::pair<int, KeyAssignment>> out;
  std::vector<int> used;
  for (const auto& [number, slot] : slots) {
    const KeyRecord* key = KeyAt(keys, number);
    // A slot the device did not report cannot be written.
    if (!key || slot < 0 || slot >= slotCount) continue;
    KeyAssignment a = key->assignment;
    if (keys::IsMacroType(a.type)) {
      if (a.code < macroCount) {
        auto it = std::find(used.begin(), used.end(), a.code);
        // Device numbers follow first use among the slots written here: keys using library macros
        // 5, 2, 5 get device numbers 0, 1, 0.
        if (it == used.end()) it = used.insert(used.end(), a.code);
        a.code = static_cast<uint8_t>(it - used.begin());
      } else {
        // A macro the library does not hold cannot be numbered, so the key falls back to its
        // default assignment.
        a = key->defaultAssignment;
      }
    }
    out.emplace_back(slot, a);
  }
  return out;
}

std::vector<uint8_t> BuildKeyTable(std::span<const uint8_t> base, int slotCount,
                                   const std::vector<std::pair<int, KeyAssignment>>& assigned) {
  // A negative slotCount gives an empty table; a base shorter than the table leaves the rest at 0.
  const size_t size = 3 * static_cast<size_t>(std::max(slotCount, 0));
  std::vector<uint8_t> table(size, 0);
  std::copy_n(base.begin(), std::min(size, base.size()), table.begin());
  for (const auto& [slot, a] : assigned) {
    const size_t at = 3 * static_cast<size_t>(slot);
    // Skips slots whose three bytes would not fit: with 10 slots the table is 30 bytes, slot 9
    // writes bytes 27 to 29, and slot 10 is dropped.
    if (slot < 0 || at + 2 >= size) continue;
    table[at] = a.type;
    table[at + 1] = a.code;
    table[at + 2] = a.param;
  }
  return table;
}

size_t MacroImageLength(const std::vector<std::vector<MacroEvent>>& blocks) {
  size_t steps = 0;
  for (const auto& b : blocks) steps += b.size();
  // Two blocks of 3 and 5 steps give 16 + 6 × 2 + 4 × 8 = 60 bytes.
  return kMacroHeaderSize + 6 * blocks.size() + 4 * steps;
}

std::vector<uint8_t> BuildMacroImage(const std::vector<std::vector<MacroEvent>>& blocks) {
  const size_t length = MacroImageLength(blocks);
  // The length and every offset are stored in 16 bits, so an image larger than 0xFFFF bytes cannot
  // be described.
  if (length > 0xFFFF || blocks.size() > 0xFFFF) return {};
  std::vector<uint8_t> image(length, 0);
  image[0] = kMacroMagic & 0xFF;
  image[1] = kMacroMagic >> 8;
  Put16(image, 2, length);
  Put16(image, 4, blocks.size());
  // The first block starts right after the two-byte offset entries. Each block has a four-byte
  // head holding its step count in the first two bytes, with the other two left 0, and then four
  // bytes per step; together with its offset entry that makes the 6 bytes per block.
  size_t offset = kMacroHeaderSize + 2 * blocks.size();
  for (size_t j = 0; j < blocks.size(); ++j) {
    Put16(image, kMacroHeaderSize + 2 * j, offset);
    Put16(image, offset, blocks[j].size());
    offset += 4;
    for (const MacroEvent& e : blocks[j]) {
      const auto bytes = StepBytes(e);
      std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<ptrdiff_t>(offset));
      offset += 4;
    }
  }
  return image;
}

int MacroOverflow(size_t length, int units) {
  const size_t capacity = static_cast<size_t>(std::max(units, 0)) * kMacroAreaUnit;
  if (length <= capacity) return 0;
  // Example: a 300-byte image and 2 units give 256 bytes of room, 44 bytes too many, and 44 / 4 +
  // 1 = 12.
  return static_cast<int>((length - capacity) / 4) + 1;
}

}  // namespace tr527::macros
