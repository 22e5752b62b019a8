#pragma once
// The keyboard's own effect state, beside the shared EffectState (phase, levels, colour
// positions). Plain data owned by the keyboard device; its light thread steps it and its key
// events write it, both under the device's LED lock.

#include <array>
#include <cstddef>
#include <cstdint>

#include "lighting/effect_state.h"
#include "lighting/keyboard_layout_tables.h"
#include "profiles/light_records.h"

namespace tr527 {

// rand()-like source: uniform over 0 … 32767, seeded per device.
class EffectRandom {
 public:
  explicit EffectRandom(uint32_t seed = 1) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) & 0x7FFFu;
  }

 private:
  uint32_t state_;
};

using ColumnBits = std::array<uint8_t, kMatrixColumns>;

inline constexpr size_t kMusicSamples = 25;
inline constexpr size_t kBandLevels = 6;

// What the music styles read: the last inputs (the UI thread writes them, the light thread
// consumes them, both under the device's LED lock) and the audio light setting's copy.
struct KeyboardMusicState {
  std::array<int32_t, kMusicSamples> samples{};
  std::array<int32_t, kBandLevels> band_levels{};
  std::array<std::array<int32_t, kMusicSamples>, 2> spare{};
  std::array<int32_t, kMusicSamples> peak_flags{};  // drops: one per matrix column
  AudioLightSetting audio;
};

struct KeyboardEffectState {
  uint8_t show_stage = 0;
  // Travelling patterns A, B, C, D: bit r of byte c is the matrix place (c, r).
  std::array<ColumnBits, 4> column_bits{};
  std::array<uint8_t, kMaxLeds> key_states{};  // 0 idle, 1 held, 2 released
  std::array<uint8_t, kMaxLeds> pressed_marks{};
  std::array<uint8_t, kMaxLeds> twinkle_phases{};
  EffectRandom random;
  KeyboardMusicState music;
};

}  // namespace tr527
