/*
 * Converts between the LED buffer and the keyboard's per-key colour block, and between the LED
 * buffer and the document's list of custom colours. Building and applying the block both use
 * TableOffset. That way an LED reads and writes the same three bytes, and both directions skip the
 * same positions. The block stores green, red, blue in that order.
 */
#include "lighting/keyboard_key_colours.h"

#include <algorithm>

#include "lighting/effect_engine.h"

namespace tr527 {

namespace {

// The byte offset of a frame position, or nothing when its three bytes do not fit.
bool TableOffset(uint8_t position, size_t& offset) {
  // 255 marks an LED without a frame position; anything above 170 is rejected outright.
  if (position == 255 || position > 170) return false;
  offset = 3u * position;
  return offset + 3 <= kKeyColourBlockSize;  // position 170 would touch byte 512
}

}  // namespace

size_t KeyColourByteCount(uint8_t frame_leds) {
  // Example: 200 frame LEDs would need 600 bytes, so 512 are sent.
  return std::min<size_t>(3u * frame_leds, kKeyColourBlockSize);
}

KeyColourTable BuildKeyColourTable(std::span<const LedColour> leds,
                                   std::span<const uint8_t> frame_positions, bool scaled) {
  // The table starts zeroed, so skipped positions and unused bytes stay 0.
  KeyColourTable table{};
  const size_t n = std::min(leds.size(), frame_positions.size());
  for (size_t i = 0; i < n; ++i) {
    size_t at;
    if (!TableOffset(frame_positions[i], at)) continue;
    const LedColour& led = leds[i];
    // Unscaled tables copy the channels as stored; the brightness is not used.
    const uint8_t b = scaled ? led.brightness : 255;
    auto channel = [&](uint8_t v) { return scaled ? Scale(v, b) : v; };
    table[at] = channel(led.green);
    table[at + 1] = channel(led.red);
    table[at + 2] = channel(led.blue);
  }
  return table;
}

void ApplyKeyColourTable(const KeyColourTable& table, std::span<const uint8_t> frame_positions,
                         std::span<LedColour> leds) {
  const size_t n = std::min(leds.size(), frame_positions.size());
  for (size_t i = 0; i < n; ++i) {
    size_t at;
    if (!TableOffset(frame_positions[i], at)) continue;
    // Brightness is not taken from the table.
    leds[i].green = table[at];
    leds[i].red = table[at + 1];
    leds[i].blue = table[at + 2];
  }
}

std::vector<CustomLightColour> ToCustomColours(std::span<const LedColour> leds) {
  std::vector<CustomLightColour> colours;
  colours.reserve(leds.size());
  for (const LedColour& led : leds)
    colours.push_back(CustomLightColour{led.green, led.red, led.blue, led.brightness});
  return colours;
}

void FromCustomColours(const std::vector<CustomLightColour>& colours, std::span<LedColour> leds) {
  // Only the shorter of the two lengths is copied; LEDs beyond the list keep their values.
  const size_t n = std::min(colours.size(), leds.size());
  for (size_t i = 0; i < n; ++i) {
    const CustomLightColour& c = colours[i];
    leds[i] = LedColour{c.red, c.green, c.blue, c.alpha};
  }
}

}  // namespace tr527
