#pragma once
// The keyboard's key and LED tables as read from the device, and the maps that place each
// page key on a device key slot and each LED in the light frame.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "link/command_channel.h"

namespace tr527 {

inline constexpr int kKeyboardPageKeys = 170;
inline constexpr uint8_t kNoKeySlot = 255;
// A table size above 512 bytes (more than 170 slots) is refused by the channel.
inline constexpr int kMaxKeyboardSlots = 170;

struct KeyTriple {
  uint8_t type;
  uint8_t param1;
  uint8_t param2;
};

// The function each page key carries in factory state (row j = page key j).
const std::array<KeyTriple, kKeyboardPageKeys>& FactoryKeyIdentities();

// What ReadDeviceTables brought back. The tables hold exactly `slots` key slots; they are
// empty unless every read succeeded.
struct KeyboardTables {
  bool infoRead = false;
  std::array<uint8_t, link::kDeviceInfoSize> info{};
  bool tablesRead = false;
  int slotCount = 0;
  std::vector<uint8_t> keyTable;      // 3 bytes per slot
  std::vector<uint8_t> ledPositions;  // 1 byte per slot
};

// CMD_CONFIG_BEGIN, the information block, SetTableSize(3n) (stops there when refused), the
// key table, key table B (LED positions), CMD_CONFIG_END. Nothing while the channel is
// closed. Runs on the device's I/O worker.
KeyboardTables ReadDeviceTables(link::CommandChannel& channel);

struct KeyMaps {
  std::array<uint8_t, kKeyboardPageKeys> keySlots;        // page key -> device key slot
  std::array<uint8_t, kKeyboardPageKeys> framePositions;  // page key -> frame position
};

// Every page key without a slot or a frame position.
KeyMaps EmptyKeyMaps();

// Page key j takes the first device key slot whose triple equals factory row j; its frame
// position is that slot's LED position. Keys without a slot have neither (255).
KeyMaps BuildKeyMaps(const KeyboardTables& tables);

}  // namespace tr527
