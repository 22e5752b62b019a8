#pragma once
// The keyboard's thirty lighting modes, drawn on its key matrix, and its key-event entry
// points. Same contract as effect_engine.h: one step per call, no locks, no allocation; the
// LED span is the device's buffer (its size is the LED count) and nothing at or beyond its
// end is painted. The caller holds whatever guards the state (the device's LED lock).

#include <cstdint>
#include <span>

#include "lighting/effect_state.h"
#include "lighting/keyboard_effect_state.h"
#include "lighting/led_colour.h"
#include "profiles/light_records.h"

namespace tr527 {

struct KeyboardEffectContext {
  const LightSetting& setting;
  EffectState& effects;
  KeyboardEffectState& keyboard;
  std::span<LedColour> leds;
};

// --- Mode change ---------------------------------------------------------------------------
// Phase, show stage, colour positions, key states, levels and column bits to 0; then the
// music state.
void ResetKeyboardEffects(EffectState& effects, KeyboardEffectState& keyboard);
// The preparation of `mode` after the reset. Mode 20 has none here: the device loads its
// per-key colours.
void PrepareKeyboardMode(int mode, EffectState& effects, KeyboardEffectState& keyboard);
void PrepareColourPositions(EffectState& effects);
void PrepareCentreWave(KeyboardEffectState& keyboard);
void PrepareCornerWave(KeyboardEffectState& keyboard);
void PreparePulseField(EffectState& effects);
void PrepareTwinkle(EffectState& effects, KeyboardEffectState& keyboard);

// --- One step of a mode ----------------------------------------------------------------------
// Modes 1-30 but 19 (the custom player draws 0, 19 and those above 30); now_ms is the pass's
// clock value for the flashing modes.
void RunKeyboardMode(int mode, const KeyboardEffectContext& ctx, uint32_t now_ms);

void EffectColumnWave(const KeyboardEffectContext& ctx);
void EffectColumnPulse(const KeyboardEffectContext& ctx);
void EffectSnakeWave(const KeyboardEffectContext& ctx);
void EffectKeyboardBreathing(const KeyboardEffectContext& ctx);
void EffectKeyboardStatic(const KeyboardEffectContext& ctx);
void EffectColourCycle(const KeyboardEffectContext& ctx);
void EffectRowWave(const KeyboardEffectContext& ctx);
void EffectPresetColour(const KeyboardEffectContext& ctx);
void EffectRingWave(const KeyboardEffectContext& ctx);
void EffectSweep(const KeyboardEffectContext& ctx);
void EffectCustomColours(const KeyboardEffectContext& ctx);

void EffectTrail(const KeyboardEffectContext& ctx);
void EffectSparkle(const KeyboardEffectContext& ctx);
void EffectPulseField(const KeyboardEffectContext& ctx);
void EffectTwinkle(const KeyboardEffectContext& ctx);
void EffectKeyGlow(const KeyboardEffectContext& ctx);
void EffectRipple(const KeyboardEffectContext& ctx);
void EffectLineRipple(const KeyboardEffectContext& ctx);
void EffectCentreWave(const KeyboardEffectContext& ctx);
void EffectCornerWave(const KeyboardEffectContext& ctx);
void EffectShow(const KeyboardEffectContext& ctx);

// --- Music (keyboard_music_styles.cpp) ------------------------------------------------------
// Mode 29 draws the music style of the audio light setting, mode 30 the colour another
// program sends; the music state is cleared with the keyboard's on a mode change.
void ResetMusicState(KeyboardEffectState& keyboard);
void EffectMusic(const KeyboardEffectContext& ctx);
void EffectExternalColour(const KeyboardEffectContext& ctx);

// --- Column bits ---------------------------------------------------------------------------
void IgniteColumnBits(const LightSetting& setting, EffectState& effects,
                      KeyboardEffectState& keyboard);
void SpreadColumnBits(KeyboardEffectState& keyboard);
void SlideColumnBits(KeyboardEffectState& keyboard);

// --- Key events (kind 1 pressed, 2 released) --------------------------------------------------
// The LED of the first page key (0 … 169) whose device key slot is `slot` (255 in the map:
// no slot); -1 for none.
int PageKeyOfSlot(std::span<const uint8_t> key_slots, int slot);
// Dispatch on the light setting's mode: 7 glow, 8 and 9 ripple, 25 spreading glow.
void KeyEventByMode(const LightSetting& setting, EffectState& effects,
                    KeyboardEffectState& keyboard, int led, int kind);
void GlowKeyEvent(EffectState& effects, KeyboardEffectState& keyboard, int led, int kind);
void SpreadGlowKeyEvent(EffectState& effects, KeyboardEffectState& keyboard, int led, int kind);
void RippleAtKey(KeyboardEffectState& keyboard, int led, int kind);
bool IsNearPressedKey(const KeyboardEffectState& keyboard, int column, int row, int led);

}  // namespace tr527
