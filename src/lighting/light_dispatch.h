#pragma once
// Which effect a family's light thread runs for a mode, and how many counted steps it
// waits between two runs (the speed rows). Pure tables: the devices run the effects.

#include <array>
#include <cstdint>

#include "lighting/effect_tables.h"

namespace tr527 {

enum class LightEffect : uint8_t {
  kNone,
  kOwnFirst,   // the family's first own effect (ring wave, mouse wave)
  kOwnSecond,  // ring mirrored run, mouse group run
  kOwnThird,   // ring chase, mouse reactive
  kSpectrum,
  kBreathing,
  kStatic,
  kFlash,
  kBreathingFourColours,
  kFlashFourColours,
  kOff,
  kCustom,        // PlayCustomEffect
  kKeyboardMode,  // the keyboard's own effect of that mode
};

// kEveryPass: no row, the effect runs on every pass; kCounterTwo: no row, it runs once the
// counter has reached 2.
inline constexpr int kEveryPass = -1;
inline constexpr int kCounterTwo = -2;

struct LightDispatch {
  LightEffect effect = LightEffect::kNone;
  int row = kEveryPass;

  friend bool operator==(const LightDispatch&, const LightDispatch&) = default;
};

enum class LightFamily : uint8_t { kRing, kMouse, kKeyboard };

// Mousepad and headset; the mouse; the keyboard.
LightDispatch DispatchFor(LightFamily family, uint32_t mode);
// Counted steps between two runs of `row` at `speed`; 0 means every pass. Rows and speeds
// beyond the tables read 0, like the unfilled part of a row.
uint8_t SpeedRowValue(LightFamily family, int row, uint32_t speed);
// Counted steps between two runs of the mode's effect at `speed`.
int PeriodFor(LightFamily family, uint32_t mode, uint32_t speed);

}  // namespace tr527
