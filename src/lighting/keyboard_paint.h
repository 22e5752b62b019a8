#pragma once
// Painting helpers of the keyboard effects: every write is bounded by the LED span, so a
// keyboard with fewer LEDs than the tables name loses the missing ones.

#include <cstddef>
#include <cstdint>
#include <span>

#include "lighting/effect_engine.h"
#include "lighting/effect_tables.h"
#include "lighting/keyboard_effects.h"
#include "lighting/keyboard_layout_tables.h"

namespace tr527::keyboard_paint {

inline void PaintKey(std::span<LedColour> leds, uint32_t led, Rgb colour, uint8_t brightness) {
  if (led < leds.size()) PaintLed(leds[led], colour, brightness);
}

// The LEDs below 126 of matrix column c.
inline void PaintColumn(std::span<LedColour> leds, size_t c, Rgb colour, uint8_t brightness) {
  for (uint8_t led : kKeyMatrix[c]) {
    if (led < kKeyboardEffectLeds) PaintKey(leds, led, colour, brightness);
  }
}

// Wheel[CPos] (MultiColor) or the user colour, at Level[Light] × the LED's level.
inline void FadePaint(const KeyboardEffectContext& ctx, uint32_t led) {
  if (led >= kMaxLeds) return;
  const Rgb colour =
      ctx.setting.MultiColor ? Wheel(ctx.effects.colour_positions[led]) : UserColour(ctx.setting);
  PaintKey(ctx.leds, led, colour, Scale(ctx.effects.levels[led], Level(ctx.setting.Light)));
}

inline uint8_t RandomHue(KeyboardEffectState& keyboard) {
  return static_cast<uint8_t>(keyboard.random.Next() % 192);
}

}  // namespace tr527::keyboard_paint
