#pragma once
// The ring effects of the mousepad and the headset: a wave, a run mirrored over seven LED
// pairs, and a chase along every LED. The run and the chase light the LEDs their ring marks
// and fade them with DecayLedLevel; the ring moves on every second call.
// Same contract as effect_engine.h: one step per call, no locks, no allocation; nothing is
// painted at or beyond the end of the LED span (the headset has fewer LEDs than the pairs).

#include <cstdint>
#include <span>

#include "lighting/effect_state.h"
#include "lighting/led_colour.h"
#include "profiles/light_records.h"

namespace tr527 {

// Per-family wave constants: start offset and delta of the short-curve phase (s0, d), and
// the spacing between neighbouring LEDs on the wheel (m) and on the short curve (n).
struct RingFamily {
  uint8_t s0 = 0;
  uint8_t m = 0;
  uint8_t d = 0;
  uint8_t n = 0;
};
inline constexpr RingFamily kMousepadRing{1, 7, 1, 7};
inline constexpr RingFamily kHeadsetRing{0, 16, 3, 10};

void RingWave(const RingFamily& family, const LightSetting& setting, EffectState& state,
              std::span<LedColour> leds);
void RingMirroredRun(const LightSetting& setting, EffectState& state, std::span<LedColour> leds);
void RingChase(const LightSetting& setting, EffectState& state, std::span<LedColour> leds);

// On a mode change: clear levels and ring, and mark ring position 0 so one lit position
// travels along the LEDs.
void StartRingEffect(EffectState& state);

}  // namespace tr527
