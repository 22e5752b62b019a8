#pragma once
// The bytes a device is sent for one light frame, built from the LED buffer on the
// caller's stack: the keyboard's frame by frame position, the headset's twelve output
// reports. No allocation, no device I/O.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "lighting/led_colour.h"

namespace tr527 {

inline constexpr size_t kKeyboardFrameSize = 512;
inline constexpr uint8_t kNoFramePosition = 255;
// Whole LEDs in a keyboard frame: a larger count from the device is cut to this.
inline constexpr int kMaxFrameLeds = static_cast<int>(kKeyboardFrameSize / 3);

using KeyboardFrame = std::array<uint8_t, kKeyboardFrameSize>;

// Clears `frame`, puts LED i at bytes 3p..3p+2 (green, red, blue, each value x brightness
// >> 8) for its position p = positions[i]; LEDs without a position (255, or beyond
// `positions`) and positions whose bytes do not fit are left out. Returns the number of
// bytes to send: 3 x frameLeds, frameLeds clamped to 0..kMaxFrameLeds.
size_t BuildKeyboardFrame(std::span<const LedColour> leds, std::span<const uint8_t> positions,
                          int frameLeds, KeyboardFrame& frame);

inline constexpr size_t kHeadsetReportSize = 17;
inline constexpr size_t kHeadsetReportCount = 12;
inline constexpr size_t kHeadsetFrameLeds = 13;
inline constexpr uint8_t kHeadsetValueLimit = 247;

using HeadsetReport = std::array<uint8_t, kHeadsetReportSize>;
using HeadsetFrame = std::array<HeadsetReport, kHeadsetReportCount>;

// The twelve reports in sending order: red, green, blue, each as LEDs 0-6 then 7-12, to
// bank 0x22 and then 0x44. Values are x brightness >> 8, at most 247; LEDs past 12 are
// not sent, missing ones are 0. A six-value report keeps byte 10 of the report before it.
void BuildHeadsetFrame(std::span<const LedColour> leds, HeadsetFrame& reports);

}  // namespace tr527
