/*
 * Steps the mousepad and headset ring effects one frame per call. RingWave paints every LED from a
 * phase that moves with StepPhase, on the 192-step colour wheel or the 96-step short curve.
 * RingMirroredRun and RingChase share AdvanceRing, which moves the marked ring position every
 * second call, and RunColour. They also share DecayLedLevel, which fades each LED's entry in
 * state.levels. All progress lives in the caller's EffectState, and StartRingEffect must reset it
 * on a mode change before the first step.
 */
#include "lighting/ring_effects.h"

#include <algorithm>

#include "lighting/effect_engine.h"
#include "lighting/effect_tables.h"

namespace tr527 {

namespace {

// Caps the loops at kMaxLeds so that positions past the state's tables are never stepped.
size_t UsableLeds(std::span<LedColour> leds) { return std::min(leds.size(), kMaxLeds); }

// Every second call lights the marked LEDs and moves the ring.
void AdvanceRing(EffectState& state, size_t led_count, int length, uint8_t direction) {
  // Starting from 0 after StartRingEffect, calls 1 and 2 only count up to 2. Call 3 lights and
  // moves the ring and counts back to 1, so from then on the ring moves on every second call.
  if (state.ring_counter >= 2) {
    state.ring_counter = 0;
    // Only the first kRingSize positions are lit, even on a longer strip.
    IgniteRingLeds(state, static_cast<int>(std::min(led_count, kRingSize)));
    RotateRingN(state, length, direction);
  }
  state.ring_counter = static_cast<uint8_t>(state.ring_counter + 1);
}

// The colour of one position of the run or chase; keep_from is the LED whose present colour
// is kept while the lit position sits at the far end.
Rgb RunColour(const LightSetting& setting, EffectState& state, std::span<LedColour> leds,
              size_t keep_from) {
  if (setting.MultiColor == 0) return UserColour(setting);
  // Each call moves the wheel 12 steps, and the chase calls this once per LED, so neighbouring
  // LEDs differ by 12. One subtraction folds the byte into 0–191; for example, a phase of 186
  // becomes 198 and gives q = 6.
  state.phase = static_cast<uint8_t>(state.phase + 12);
  const uint8_t q = state.phase >= 192 ? static_cast<uint8_t>(state.phase - 192) : state.phase;
  const size_t count = UsableLeds(leds);
  // Which end counts as the far end follows Fx, the run's direction: with Fx set it is the first
  // LED, otherwise the last usable one.
  const bool keep =
      setting.Fx != 0 ? state.levels[0] != 0 : count > 0 && state.levels[count - 1] != 0;
  if (keep && keep_from < count) {
    const LedColour& led = leds[keep_from];
    return Rgb{led.red, led.green, led.blue};
  }
  return Wheel(q);
}

}  // namespace

// In multicolour mode every LED sits family.m wheel steps past its neighbour. For the mousepad at
// phase 0, LEDs 0, 1 and 2 get wheel positions 1, 8 and 15. Otherwise one user colour is used,
// with brightness taken from the short curve, family.n steps apart.
void RingWave(const RingFamily& family, const LightSetting& setting, EffectState& state,
              std::span<LedColour> leds) {
  if (setting.MultiColor != 0) {
    state.phase = StepPhase(setting.Fx, 192, state.phase, 1);
    int p = state.phase + 1;
    for (LedColour& led : leds) {
      PaintLed(led, Wheel(static_cast<uint8_t>(p)), Level(setting.Light));
      p += family.m;
      // Wraps by a single subtraction, which assumes m is below 192, as both families' values are.
      if (p >= 192) p -= 192;
    }
    return;
  }
  // The single-colour phase moves by family.d per call over 96 steps: 1 for the mousepad and 3 for
  // the headset.
  state.phase = StepPhase(setting.Fx, 96, state.phase, family.d);
  int p = state.phase + family.s0;
  for (LedColour& led : leds) {
    PaintLed(led, UserColour(setting),
             Scale(ShortBreath(static_cast<uint32_t>(p)), Level(setting.Light)));
    p += family.n;
    if (p >= 96) p -= 96;
  }
}

void RingMirroredRun(const LightSetting& setting, EffectState& state, std::span<LedColour> leds) {
  state.phase = StepPhase(setting.Fx, 192, state.phase, 1);
  const size_t count = UsableLeds(leds);
  // Moves eight positions per step, and runs against the chase's direction for the same Fx.
  AdvanceRing(state, count, 8, setting.Fx == 0 ? 1 : 0);
  for (size_t g = 0; g < kMirroredPairs.size(); ++g) {
    DecayLedLevel(state, static_cast<int>(g), setting.SelectItem);
    const LedPair pair = kMirroredPairs[g];
    // pair.first is both the LED whose colour may be kept and the position that is painted.
    const Rgb colour = RunColour(setting, state, leds, pair.first);
    const uint8_t brightness = Scale(state.levels[g], Level(setting.Light));
    // A ring with fewer LEDs than the pairs reach (the headset's 13) loses the far halves.
    if (pair.first < count) PaintLed(leds[pair.first], colour, brightness);
    if (pair.second < count) PaintLed(leds[pair.second], colour, brightness);
  }
}

void RingChase(const LightSetting& setting, EffectState& state, std::span<LedColour> leds) {
  state.phase = StepPhase(setting.Fx, 192, state.phase, 1);
  const size_t count = UsableLeds(leds);
  // Rotates by the whole ring size, one full turn, in the direction Fx selects.
  AdvanceRing(state, count, static_cast<int>(kRingSize), setting.Fx != 0 ? 1 : 0);
  for (size_t i = 0; i < count; ++i) {
    DecayLedLevel(state, static_cast<int>(i), setting.SelectItem);
    const Rgb colour = RunColour(setting, state, leds, i);
    PaintLed(leds[i], colour, Scale(state.levels[i], Level(setting.Light)));
  }
}

void StartRingEffect(EffectState& state) {
  ClearEffectState(state);
  state.ring[0] = 1;
}

}  // namespace tr527
