#pragma once
// The function a key or button carries and the per-key entry of a device key list.
// Profiles store an assignment as one integer: type << 16 | code << 8 | param.

#include <cstdint>

namespace tr527 {

struct KeyAssignment {
  uint8_t type = 0;
  uint8_t code = 0;
  uint8_t param = 0;

  friend bool operator==(const KeyAssignment&, const KeyAssignment&) = default;
};

// Only the three low bytes count; anything above bit 23 is dropped.
constexpr KeyAssignment AssignmentFromInt(int64_t v) {
  return KeyAssignment{static_cast<uint8_t>((v >> 16) & 0xFF),
                       static_cast<uint8_t>((v >> 8) & 0xFF), static_cast<uint8_t>(v & 0xFF)};
}

constexpr int32_t AssignmentToInt(const KeyAssignment& a) {
  return a.type * 65536 + a.code * 256 + a.param;
}

// Twelve bytes, in the order the key-table code expects.
struct KeyRecord {
  uint16_t keyIndex = 0;
  KeyAssignment assignment;
  uint8_t reserved0 = 0;
  uint16_t defaultKeyIndex = 0;
  KeyAssignment defaultAssignment;
  uint8_t reserved1 = 0;

  bool IsChanged() const { return !(assignment == defaultAssignment); }
  friend bool operator==(const KeyRecord&, const KeyRecord&) = default;
};
static_assert(sizeof(KeyRecord) == 12);

}  // namespace tr527
