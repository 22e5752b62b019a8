#pragma once
// The software effects every device family shares, and the helpers of the reactive and
// travelling effects. Each call is one step: it reads the light setting and the tables,
// updates the effect state and paints the LED buffer (one LedColour per LED; the span's size
// is the LED count, at most kMaxLeds). Nothing here allocates, locks or talks to a device.
// The state and the buffer belong to the device's light thread; they need no lock.

#include <cstdint>
#include <span>

#include "lighting/effect_state.h"
#include "lighting/effect_tables.h"
#include "lighting/led_colour.h"
#include "profiles/light_records.h"

namespace tr527 {

inline void PaintLed(LedColour& led, Rgb colour, uint8_t brightness) {
  led = LedColour{colour.red, colour.green, colour.blue, brightness};
}

inline void PaintAll(std::span<LedColour> leds, Rgb colour, uint8_t brightness) {
  for (LedColour& led : leds) PaintLed(led, colour, brightness);
}

// A brightness applied to a value: value × brightness >> 8.
constexpr uint8_t Scale(uint8_t value, uint8_t brightness) {
  return static_cast<uint8_t>(uint32_t{value} * brightness >> 8);
}

// The period of a flashing effect at a speed: the base row's value × 200 ms.
constexpr uint32_t FlashPeriodMs(uint32_t speed) { return RowValue(kBaseSpeedRow, speed) * 200u; }

// Flips state between dark (0) and lit (1; any other value counts as lit) once period_ms
// has passed since last_ms (unsigned, so the clock may wrap); then last_ms = now_ms.
// True when it flipped.
inline bool ToggleFlash(uint8_t& state, uint32_t& last_ms, uint32_t period_ms, uint32_t now_ms) {
  if (now_ms - last_ms < period_ms) return false;
  state = state == 0 ? 1 : 0;
  last_ms = now_ms;
  return true;
}

inline Rgb UserColour(const LightSetting& setting) {
  return Rgb{setting.Red, setting.Green, setting.Blue};
}

// Steps a byte counter by delta within [0, limit), forwards when forward is non-zero;
// a step below 0 lands on limit - delta.
uint8_t StepPhase(uint8_t forward, uint8_t limit, uint8_t value, uint8_t delta);

void EffectBreathing(const LightSetting& setting, EffectState& state, std::span<LedColour> leds);
void EffectBreathingFourColours(const LightSetting& setting, EffectState& state,
                                std::span<LedColour> leds);
void EffectStatic(const LightSetting& setting, std::span<LedColour> leds);
void EffectSpectrum(const LightSetting& setting, EffectState& state, std::span<LedColour> leds);
// now_ms: the pass's clock value; toggles when the speed's period has passed since the last.
void EffectFlash(const LightSetting& setting, EffectState& state, std::span<LedColour> leds,
                 uint32_t now_ms);
void EffectFlashFourColours(const LightSetting& setting, EffectState& state,
                            std::span<LedColour> leds, uint32_t now_ms);
void EffectOff(std::span<LedColour> leds);

// One decay step of an LED's level; style 0, 29 or anything else picks the decay rule.
// LEDs outside the level array are ignored.
void DecayLedLevel(EffectState& state, int led, int style);

// How many ring positions the keyboard and mouse examine; the ring families pass
// min(LED count, ring size).
inline constexpr int kBaseIgnitePositions = 9;
// Level 255 for every LED whose ring position (below positions) holds a non-zero value.
void IgniteRingLeds(EffectState& state, int positions);
// Rotates the first length ring entries (at most the ring size) by one place, up when
// direction is non-zero.
void RotateRingN(EffectState& state, int length, uint8_t direction);
void RotateRing(EffectState& state, uint8_t direction);
// All LED levels and ring entries 0.
void ClearEffectState(EffectState& state);

}  // namespace tr527
