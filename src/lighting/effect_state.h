#pragma once
// Per-device state of the software effects. Plain data: a device embeds it and its light
// thread hands it to the effect functions. A new device has everything 0.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tr527 {

inline constexpr size_t kMaxLeds = 170;
inline constexpr size_t kRingSize = 23;

struct EffectState {
  uint8_t phase = 0;
  uint8_t colour_index = 0;
  uint8_t spare = 0;        // keyboard effects
  uint8_t flash_state = 0;  // 0 dark, 1 lit
  uint32_t flash_time = 0;  // clock value of the last flash toggle
  std::array<uint8_t, kMaxLeds> levels{};
  std::array<uint8_t, kMaxLeds> colour_positions{};
  std::array<uint8_t, kRingSize> ring{};
  // Calls of the mirrored run and chase since the ring last moved.
  uint8_t ring_counter = 0;
};

// What the per-LED light list keeps for one LED.
struct LightListLedState {
  uint8_t breath_phase = 0;
  uint8_t breath_colour = 0;
  uint32_t flash_period = 0;  // ms
  uint32_t flash_time = 0;
  uint8_t flash_colour = 0;
  uint8_t flash_state = 0;
  uint8_t cycle_counter = 0;
  uint8_t cycle_target = 0;
  uint8_t cycle_colour = 0;
};

struct LightListState {
  std::array<LightListLedState, kMaxLeds> leds{};
};

}  // namespace tr527
