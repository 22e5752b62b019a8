#pragma once
// The keyboard's layout tables: where each LED sits on the key matrix, the paths and rings
// the effects follow, and the curves and frames of the patterned modes. LED numbers are
// those of the keyboard's colour buffer; kNoLed (and kNoPlace in the column groups and show
// rows) mark an empty place.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tr527 {

inline constexpr uint8_t kNoLed = 170;
inline constexpr uint8_t kNoPlace = 255;
// The effects address LEDs below this; the rest of the buffer is never drawn by them.
inline constexpr size_t kKeyboardEffectLeds = 126;

inline constexpr size_t kMatrixColumns = 23;
inline constexpr size_t kMatrixRows = 6;
using KeyMatrix = std::array<std::array<uint8_t, kMatrixRows>, kMatrixColumns>;
extern const KeyMatrix kKeyMatrix;
// Starting phases of the pulse-field mode, one per matrix place.
extern const KeyMatrix kMatrixOffsets;

// 126 positions each; kNoLed at the empty ones.
extern const std::array<uint8_t, kKeyboardEffectLeds> kSerpentineOrder;
extern const std::array<uint8_t, kKeyboardEffectLeds> kTrailOrder;

inline constexpr size_t kRingCount = 12;
inline constexpr size_t kRingPlaces = 12;
// Rings around LED 51; entries pass through SnakeLedOrNone before use.
extern const std::array<std::array<uint8_t, kRingPlaces>, kRingCount> kCentreRings;

inline constexpr size_t kColumnGroupPlaces = 7;
extern const std::array<std::array<uint8_t, kColumnGroupPlaces>, kMatrixColumns> kColumnGroups;

extern const std::array<uint8_t, 192> kPulseCurve;

inline constexpr size_t kSweepFrameCount = 52;
inline constexpr size_t kSweepFramePlaces = 12;
extern const std::array<std::array<uint8_t, kSweepFramePlaces>, kSweepFrameCount> kSweepFrames;

inline constexpr size_t kShowRowCount = 20;
inline constexpr size_t kShowRowPlaces = 6;
extern const std::array<std::array<uint8_t, kShowRowPlaces>, kShowRowCount> kShowRows;

struct ShowPair {
  uint8_t first = 0;
  uint8_t second = 0;
};
extern const std::array<ShowPair, 16> kShowPairs;

// A matrix place; column kMatrixColumns when the LED is not in the matrix.
struct MatrixPlace {
  uint8_t column = kMatrixColumns;
  uint8_t row = 0;
  bool Valid() const { return column < kMatrixColumns; }
};
// The first place (columns 0-22, rows 0-5 in that order) holding the LED.
MatrixPlace FirstMatrixPlace(uint32_t led);
// The LED at (column, row); kNoLed outside the matrix.
uint8_t MatrixLed(int column, int row);

// x when x is on the serpentine order, kNoLed otherwise.
uint8_t SnakeLedOrNone(uint32_t x);

inline uint8_t Pulse(uint32_t index) { return index < kPulseCurve.size() ? kPulseCurve[index] : 0; }

}  // namespace tr527
