#pragma once
// The keyboard's music lighting: the seven styles of mode 29 drawn from the 25 spectrum
// samples, the beat ripple's detection, and mode 30's colour from outside. The style steps
// are declared in keyboard_effects.h with the other modes; the inputs arrive here.

#include <cstdint>

#include "lighting/effect_state.h"
#include "lighting/keyboard_effect_state.h"
#include "lighting/keyboard_effects.h"

namespace tr527 {

// Quietness of a sample: 600 silent, 0 at 2000, negative above (x500 makes that 500).
constexpr int32_t MusicQuietness(int32_t v) {
  return static_cast<int32_t>(600 - (int64_t{v} * 600 / 2000));
}
constexpr int32_t MusicQuietness500(int32_t v) {
  const int32_t x = MusicQuietness(v);
  return x < 0 ? 500 : x;
}

// The spectrum input: the first 25 values become the samples (missing ones 0). In mode 29
// with AudioMode 2 the beat detection consumes them and may start a ripple from LED 51;
// `beat` is the process's accumulator.
void FeedMusicSpectrum(KeyboardEffectState& keyboard, uint8_t mode, const int32_t* values,
                       int count, int32_t& beat);
// The six band levels from another program (count limited to 6).
void FeedMusicBandLevels(KeyboardEffectState& keyboard, const int32_t* values, int count);
// The beat accumulator every keyboard of the process shares (UI thread).
int32_t& ProcessBeatAccumulator();

void MusicColumnBars(const KeyboardEffectContext& ctx);
void MusicSplitBars(const KeyboardEffectContext& ctx);
void MusicBeatRipple(const KeyboardEffectContext& ctx);
void MusicRings(const KeyboardEffectContext& ctx);
void MusicDrops(const KeyboardEffectContext& ctx);
void MusicRowBars(const KeyboardEffectContext& ctx);
void MusicAlternateRows(const KeyboardEffectContext& ctx);

}  // namespace tr527
