/*
 * Maps a device family and mode number to an effect and a speed-row index, and turns that row plus
 * a speed into a step period. Each family has its own mode switch, and unlisted modes fall back to
 * the custom effect with kEveryPass. kEveryPass and kCounterTwo are markers that PeriodFor answers
 * directly with 0 and 2, without a table look-up. Every other row goes through RowOf, which bounds
 * the row for the family and picks its table; a rejected row gives 0.
 */
#include "lighting/light_dispatch.h"

namespace tr527 {
namespace {

using E = LightEffect;

constexpr SpeedRow kMouseSlowRow = {16, 12, 8, 4, 2};
constexpr SpeedRow kKeyboardRow2 = {12, 8, 5};
constexpr SpeedRow kKeyboardShortRow = {3, 3, 3, 3, 3};
// Keyboard rows run from 0 to 30, one for each mode that reaches a row.
constexpr int kKeyboardRows = 31;

LightDispatch RingDispatch(uint32_t mode) {
  switch (mode) {
    case 0:
      return {E::kOwnFirst, 0};
    case 1:
      return {E::kSpectrum, 1};
    case 2:
      return {E::kBreathing, 2};
    case 3:
      return {E::kStatic, 3};
    case 4:
      return {E::kFlash, 4};
    case 6:
      return {E::kOwnThird, 6};
    case 7:
      return {E::kOwnSecond, 7};
    case 8:
      return {E::kOff, 8};
    default:  // 5 and above 8
      return {E::kCustom, kEveryPass};
  }
}

LightDispatch MouseDispatch(uint32_t mode) {
  switch (mode) {
    case 0:
      return {E::kOwnFirst, 0};
    case 1:
      return {E::kSpectrum, 1};
    case 2:
      return {E::kBreathing, 2};
    case 3:
      return {E::kStatic, 3};
    case 4:
      return {E::kFlash, 4};
    case 5:
      return {E::kOwnSecond, 5};
    case 6:
      return {E::kOwnThird, 6};
    case 7:
      // The four-colour variants reuse the breathing and flash rows.
      return {E::kBreathingFourColours, 2};
    case 8:
      return {E::kFlashFourColours, 4};
    case 10:
      return {E::kOff, 10};
    default:  // 9 and above 10
      return {E::kCustom, kEveryPass};
  }
}

LightDispatch KeyboardDispatch(uint32_t mode) {
  // Modes 26 and 27 borrow the rows of modes 5 and 23. Mode 29 has a fixed period of 2.
  if (mode == 0 || mode == 19 || mode > 30) return {E::kCustom, kEveryPass};
  if (mode == 26) return {E::kKeyboardMode, 5};
  if (mode == 27) return {E::kKeyboardMode, 23};
  if (mode == 29) return {E::kKeyboardMode, kCounterTwo};
  return {E::kKeyboardMode, static_cast<int>(mode)};
}

const SpeedRow* RowOf(LightFamily family, int row) {
  if (row < 0) return nullptr;
  switch (family) {
    case LightFamily::kRing:
      // Every ring row uses the base table.
      return row < 16 ? &kBaseSpeedRow : nullptr;
    case LightFamily::kMouse:
      if (row >= 16) return nullptr;
      return row == 5 ? &kMouseSlowRow : &kBaseSpeedRow;
    case LightFamily::kKeyboard:
      if (row >= kKeyboardRows) return nullptr;
      // Keyboard row 2 and rows 16..19 have their own tables. Any other row below 31 uses the
      // second speed table.
      if (row == 2) return &kKeyboardRow2;
      if (row >= 16 && row <= 19) return &kKeyboardShortRow;
      return &kKeyboardSecondSpeedRow;
  }
  return nullptr;
}

}  // namespace

LightDispatch DispatchFor(LightFamily family, uint32_t mode) {
  switch (family) {
    case LightFamily::kRing:
      return RingDispatch(mode);
    case LightFamily::kMouse:
      return MouseDispatch(mode);
    case LightFamily::kKeyboard:
      return KeyboardDispatch(mode);
  }
  return {};
}

uint8_t SpeedRowValue(LightFamily family, int row, uint32_t speed) {
  const SpeedRow* r = RowOf(family, row);
  return r ? RowValue(*r, speed) : 0;
}

int PeriodFor(LightFamily family, uint32_t mode, uint32_t speed) {
  const LightDispatch d = DispatchFor(family, mode);
  if (d.row == kEveryPass) return 0;
  // For example, keyboard mode 29 gives 2, and mouse mode 5 reads row 5, which is the slow table.
  if (d.row == kCounterTwo) return 2;
  return SpeedRowValue(family, d.row, speed);
}

}  // namespace tr527
