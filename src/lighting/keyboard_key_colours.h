#pragma once
// The keyboard's per-key colour table: one 512-byte block per colour group, three bytes
// (green, red, blue) at 3 × the LED's frame position.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "lighting/led_colour.h"
#include "profiles/keyboard_profiledata.h"

namespace tr527 {

inline constexpr size_t kKeyColourBlockSize = 512;
using KeyColourTable = std::array<uint8_t, kKeyColourBlockSize>;

// Bytes sent or read for a device whose frames hold n LEDs (information block byte 5): 3n,
// cut to the block.
size_t KeyColourByteCount(uint8_t frame_leds);

// The table of the LEDs (the span's size is the LED count) at their frame positions;
// `scaled` multiplies each channel by the LED's brightness. Positions that are empty (255),
// past 170, or whose three bytes do not fit in the block are skipped.
KeyColourTable BuildKeyColourTable(std::span<const LedColour> leds,
                                   std::span<const uint8_t> frame_positions, bool scaled);
// The colours of the table into the LEDs at their frame positions (same bounds); brightness
// stays.
void ApplyKeyColourTable(const KeyColourTable& table, std::span<const uint8_t> frame_positions,
                         std::span<LedColour> leds);

// The document keeps colours by channel, the alpha standing for the brightness.
std::vector<CustomLightColour> ToCustomColours(std::span<const LedColour> leds);
void FromCustomColours(const std::vector<CustomLightColour>& colours, std::span<LedColour> leds);

}  // namespace tr527
