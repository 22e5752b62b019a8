#pragma once
// One LED of a device's colour buffer, and its 32-bit form (red in the low byte,
// brightness in the high byte) used by SetLedColour/GetLedColour.

#include <cstdint>

namespace tr527 {

struct LedColour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t brightness = 0;  // multiplier applied when a frame is built

  friend bool operator==(const LedColour&, const LedColour&) = default;
};

constexpr uint32_t PackLedColour(LedColour c) {
  return uint32_t{c.red} | uint32_t{c.green} << 8 | uint32_t{c.blue} << 16 |
         uint32_t{c.brightness} << 24;
}

constexpr LedColour UnpackLedColour(uint32_t value) {
  return LedColour{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                   static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

}  // namespace tr527
