#pragma once
// The constant tables the software effects read, and index-safe accessors for them.
// Indices that come from profiles or devices (Light, Speed, stored phases) go through the
// accessors, which clamp instead of reading past a table.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tr527 {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

namespace effect_tables_detail {

inline constexpr std::array<uint8_t, 32> kRising = {
    1,  3,  5,  7,   10,  14,  18,  22,  26,  32,  38,  44,  50,  57,  65,  73,
    81, 89, 99, 109, 119, 129, 140, 152, 164, 176, 188, 200, 213, 227, 241, 255};
inline constexpr std::array<uint8_t, 32> kFalling = {
    248, 234, 220, 206, 194, 182, 170, 158, 146, 134, 124, 114, 104, 94, 85, 77,
    69,  61,  53,  47,  41,  35,  29,  24,  20,  16,  12,  8,   6,   4,  2,  0};
inline constexpr std::array<uint8_t, 64> kBreathRising = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  12,  14,  16,  18,  20,
    22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,  61,  65,  69,  73,
    77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129, 134, 140, 146, 152,
    158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};

constexpr std::array<Rgb, 256> MakeWheel() {
  std::array<Rgb, 256> wheel{};
  for (size_t k = 0; k < 32; ++k) {
    const uint8_t r = kRising[k];
    const uint8_t f = kFalling[k];
    wheel[k] = {255, r, 0};
    wheel[32 + k] = {f, 255, 0};
    wheel[64 + k] = {0, 255, r};
    wheel[96 + k] = {0, f, 255};
    wheel[128 + k] = {r, 0, 255};
    wheel[160 + k] = {255, 0, f};
  }
  // So that any byte is a valid index.
  for (size_t i = 192; i < 256; ++i) wheel[i] = wheel[i - 192];
  return wheel;
}

constexpr std::array<uint8_t, 128> MakeBreath() {
  std::array<uint8_t, 128> breath{};
  for (size_t k = 0; k < 64; ++k) {
    breath[k] = kBreathRising[k];
    breath[127 - k] = kBreathRising[k];
  }
  return breath;
}

constexpr std::array<uint8_t, 97> MakeShortBreath() {
  std::array<uint8_t, 97> curve{};
  for (size_t k = 0; k < 48; ++k) {
    curve[k] = kBreathRising[16 + k];
    curve[95 - k] = kBreathRising[16 + k];
  }
  curve[96] = 0;
  return curve;
}

}  // namespace effect_tables_detail

inline constexpr std::array<Rgb, 256> kColourWheel = effect_tables_detail::MakeWheel();
inline constexpr std::array<uint8_t, 128> kBreathCurve = effect_tables_detail::MakeBreath();
// 96 curve values and a dark entry at 96, which the wave effects reach.
inline constexpr std::array<uint8_t, 97> kShortBreathCurve =
    effect_tables_detail::MakeShortBreath();
inline constexpr std::array<uint8_t, 6> kBrightnessLevels = {0, 55, 110, 150, 205, 255};
inline constexpr std::array<Rgb, 4> kFourColours = {Rgb{0, 255, 180}, Rgb{0, 255, 0},
                                                    Rgb{255, 255, 255}, Rgb{255, 0, 0}};

using SpeedRow = std::array<uint8_t, 15>;
// Steps per effect advance by speed (0 slowest); the row of the base effects, the light
// list and the custom player.
inline constexpr SpeedRow kBaseSpeedRow = {8, 6, 4, 2, 1};
// The keyboard's second row; the custom player's spectrum step uses it.
inline constexpr SpeedRow kKeyboardSecondSpeedRow = {8, 5, 3, 1};

// The mirrored LED pairs of the mousepad and headset rings.
struct LedPair {
  uint8_t first = 0;
  uint8_t second = 0;
};
inline constexpr std::array<LedPair, 7> kMirroredPairs = {
    LedPair{1, 14}, LedPair{2, 13}, LedPair{3, 12}, LedPair{4, 11},
    LedPair{5, 10}, LedPair{6, 9},  LedPair{7, 8}};

constexpr Rgb Wheel(uint8_t index) { return kColourWheel[index]; }

constexpr uint8_t Breath(uint32_t index) {
  return index < kBreathCurve.size() ? kBreathCurve[index] : 0;
}

// Positions past 96 (reachable from the custom player's wave) wrap modulo 96.
constexpr uint8_t ShortBreath(uint32_t index) {
  return kShortBreathCurve[index <= 96 ? index : index % 96];
}

// A Light beyond the table counts as the brightest level.
constexpr uint8_t Level(uint32_t light) {
  return kBrightnessLevels[light < kBrightnessLevels.size() ? light : kBrightnessLevels.size() - 1];
}

constexpr Rgb Four(uint32_t index) { return kFourColours[index % kFourColours.size()]; }

// Speeds past the row read 0, like the unfilled part of the row.
constexpr uint8_t RowValue(const SpeedRow& row, uint32_t speed) {
  return speed < row.size() ? row[speed] : 0;
}

}  // namespace tr527
