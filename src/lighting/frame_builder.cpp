/*
 * Turns the LED buffer into the bytes each device is sent. The keyboard frame puts each LED's
 * brightness-scaled green, red and blue at three times its frame position. The headset frame walks
 * a fixed table of twelve rows, each naming a bank, register, colour channel and first LED. Both
 * write only into caller-owned arrays.
 */
#include "lighting/frame_builder.h"

#include <algorithm>

#include "lighting/effect_engine.h"

namespace tr527 {

size_t BuildKeyboardFrame(std::span<const LedColour> leds, std::span<const uint8_t> positions,
                          int frameLeds, KeyboardFrame& frame) {
  // Clearing first means skipped LEDs and unused positions send zeros rather than the previous
  // frame's bytes.
  frame.fill(0);
  const size_t n = std::min(leds.size(), positions.size());
  for (size_t i = 0; i < n; ++i) {
    const size_t p = positions[i];
    // A position from the device may lie past the frame: its bytes are not written.
    if (p == kNoFramePosition || 3 * p + 2 >= frame.size()) continue;
    const LedColour& c = leds[i];
    frame[3 * p] = Scale(c.green, c.brightness);
    frame[3 * p + 1] = Scale(c.red, c.brightness);
    frame[3 * p + 2] = Scale(c.blue, c.brightness);
  }
  // The count does not depend on how many LEDs were placed: frameLeds 200 gives 3 x 170 = 510, and
  // a negative count gives 0.
  return 3 * static_cast<size_t>(std::clamp(frameLeds, 0, kMaxFrameLeds));
}

namespace {

struct HeadsetRow {
  uint8_t bank;
  uint8_t reg;
  uint8_t colour;  // 0 red, 1 green, 2 blue
  uint8_t firstLed;
};

constexpr std::array<HeadsetRow, kHeadsetReportCount> kHeadsetRows = {{
    {0x22, 0xAA, 0, 0},
    {0x22, 0xAD, 0, 7},
    {0x44, 0xAA, 0, 0},
    {0x44, 0xAD, 0, 7},
    {0x22, 0xAB, 1, 0},
    {0x22, 0xAE, 1, 7},
    {0x44, 0xAB, 1, 0},
    {0x44, 0xAE, 1, 7},
    {0x22, 0xAC, 2, 0},
    {0x22, 0xAF, 2, 7},
    {0x44, 0xAC, 2, 0},
    {0x44, 0xAF, 2, 7},
}};

// Picks one channel and caps it, so a fully lit 255 is sent as 247.
uint8_t HeadsetValue(const LedColour& c, uint8_t colour) {
  const uint8_t v = colour == 0 ? c.red : colour == 1 ? c.green : c.blue;
  return std::min(Scale(v, c.brightness), kHeadsetValueLimit);
}

}  // namespace

void BuildHeadsetFrame(std::span<const LedColour> leds, HeadsetFrame& reports) {
  // One buffer refilled per report, as sent: the six-value reports leave byte 10 alone.
  HeadsetReport buffer{};
  buffer[0] = 0xFF;
  for (size_t r = 0; r < kHeadsetReportCount; ++r) {
    const HeadsetRow& row = kHeadsetRows[r];
    buffer[1] = row.bank;
    buffer[2] = row.reg;
    // A row starting at LED 0 carries LEDs 0-6 in bytes 4-10. A row starting at 7 carries LEDs
    // 7-12 in bytes 4-9, so byte 10 keeps the previous row's value.
    const size_t values = row.firstLed == 0 ? 7 : 6;
    for (size_t k = 0; k < values; ++k) {
      const size_t led = row.firstLed + k;
      buffer[4 + k] = led < leds.size() ? HeadsetValue(leds[led], row.colour) : 0;
    }
    // The whole buffer is copied, including that carried-over byte 10.
    reports[r] = buffer;
  }
}

}  // namespace tr527
