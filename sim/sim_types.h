#pragma once
// Names shared by the simulator: device families, their links and their memories.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tr527::sim {

enum class Family : uint8_t { kKeyboard, kMouse, kMousepad, kHeadset };
inline constexpr Family kAllFamilies[] = {Family::kKeyboard, Family::kMouse, Family::kMousepad,
                                          Family::kHeadset};
inline constexpr size_t kFamilyCount = 4;

// How a device reaches the computer: its own cable, or the 2.4 GHz receiver.
enum class LinkKind : uint8_t { kCable, kReceiver };

// The memories a device keeps; a family lacks those its firmware has no use for.
enum class Memory : uint8_t {
  kInfo,          // information block, 34 bytes
  kKeyTable,      // 3 bytes per key slot
  kKeyTableB,     // second key table (keyboard)
  kLedPositions,  // frame position of each key slot's LED (keyboard), 255 = none
  kSettings,      // flat settings memory; address 0 holds the active slot
  kKeyColours,    // per-key colour tables, 512 bytes per group (keyboard)
  kMacros,        // macro area
  kShoot,         // shooting patterns (mouse)
  kPower,         // power block, 6 bytes
  kFrame,         // the last complete light frame (keyboard)
};
inline constexpr size_t kMemoryCount = 10;

std::string_view FamilyName(Family family);
std::optional<Family> ParseFamily(std::string_view name);
std::string_view LinkName(LinkKind link);
std::string_view MemoryName(Memory memory);
std::optional<Memory> ParseMemory(std::string_view name);

}  // namespace tr527::sim
