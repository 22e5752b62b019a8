#pragma once
// What each device family is on the bus and what its firmware holds when it leaves the
// factory: identity, commands it knows, memory sizes and contents.

#include <array>
#include <cstdint>
#include <vector>

#include "sim/sim_types.h"

namespace tr527::sim {

struct FamilyTraits {
  uint16_t vendorId;
  uint16_t cableProduct;
  uint16_t receiverProduct;  // 0: the family has no receiver
  int interfaceNumber;
  const char* busName;    // interface folder on the bus; the receiver's adds "-receiver"
  bool headsetInterface;  // single consumer collection with the light output report
  uint8_t notificationReportId;
};

const FamilyTraits& Traits(Family family);
bool HasReceiver(Family family);
// Whether the firmware knows the command; others are rejected.
bool SupportsCommand(Family family, uint8_t command);

// Key slots (= LEDs in a light frame) of the family's information block.
uint8_t KeySlotCount(Family family);

using MemoryImage = std::array<std::vector<uint8_t>, kMemoryCount>;

// The factory contents; a memory the family lacks is empty.
MemoryImage FactoryImage(Family family);

}  // namespace tr527::sim
