#pragma once
// The two images a keyboard or mouse keeps in its own memory: the key table (three bytes per
// device key slot) and the macro image (header, offset table, one block of steps per macro).

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "macros/macro_file.h"
#include "profiles/key_record.h"

namespace tr527::macros {

inline constexpr uint16_t kMacroMagic = 0x55AA;
inline constexpr size_t kMacroHeaderSize = 16;
inline constexpr size_t kMacroAreaUnit = 128;  // byte 6 of the information block counts these

// Key number and the device key slot it is on, for the keys that have one, in ascending key
// number.
using KeySlots = std::vector<std::pair<int, int>>;

// The library indices that keys use, in the order of their first use by increasing key
// number; codes at or beyond macroCount do not count.
std::vector<int> CollectAssignedMacros(const std::vector<KeyRecord>& keys, const KeySlots& slots,
                                       int macroCount);

// What each slot gets: the key's assignment with its macro index replaced by the device
// macro number (its position in the used list), or the key's default for a macro the library
// does not hold. Slots at or beyond slotCount are left out.
std::vector<std::pair<int, KeyAssignment>> SlotAssignments(const std::vector<KeyRecord>& keys,
                                                           const KeySlots& slots, int macroCount,
                                                           int slotCount);

// The key table: `base` (the table read from the device) with the assigned slots written.
// Exactly 3 × slotCount bytes; slots the base does not cover read 0.
std::vector<uint8_t> BuildKeyTable(std::span<const uint8_t> base, int slotCount,
                                   const std::vector<std::pair<int, KeyAssignment>>& assigned);

// 16 + 6n + 4 × (all steps).
size_t MacroImageLength(const std::vector<std::vector<MacroEvent>>& blocks);
// The whole image; empty when it would not fit the 16-bit length and offsets.
std::vector<uint8_t> BuildMacroImage(const std::vector<std::vector<MacroEvent>>& blocks);
// 0 when an image of `length` bytes fits an area of `units` × 128 bytes, else the number of
// steps too many plus one.
int MacroOverflow(size_t length, int units);

}  // namespace tr527::macros
