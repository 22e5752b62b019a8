/*
 * Holds the keyboard's mode reset, per-mode preparation and per-step dispatch, plus the modes
 * drawn purely from tables. A mode change calls ResetKeyboardEffects and then PrepareKeyboardMode.
 * After that, RunKeyboardMode is called once per light step and routes to one effect. Effects keep
 * a running phase in EffectState.phase and per-LED counters in colour_positions and levels, so
 * each call continues from where the last one stopped. Painting goes through the keyboard_paint
 * helpers, with Level(Light) as the brightness.
 */
#include "lighting/keyboard_effects.h"

#include "lighting/effect_engine.h"
#include "lighting/keyboard_paint.h"

namespace tr527 {

using namespace keyboard_paint;

namespace {

// p + step, minus limit once it reaches limit.
uint8_t Advance(uint32_t p, uint32_t step, uint32_t limit) {
  // One subtraction is enough while p and step are below limit: Advance(190, 7, 192) = 5.
  p += step;
  if (p >= limit) p -= limit;
  return static_cast<uint8_t>(p);
}

}  // namespace

void ResetKeyboardEffects(EffectState& effects, KeyboardEffectState& keyboard) {
  effects.phase = 0;
  keyboard.show_stage = 0;
  effects.colour_positions.fill(0);
  keyboard.key_states.fill(0);
  effects.levels.fill(0);
  for (ColumnBits& bits : keyboard.column_bits) bits.fill(0);
  ResetMusicState(keyboard);
}

// Every mode without its own case gets the staggered colour positions. Mode 20 returns untouched
// so the device's per-key colours can be loaded over the reset state.
void PrepareKeyboardMode(int mode, EffectState& effects, KeyboardEffectState& keyboard) {
  switch (mode) {
    case 13:
      return PrepareCentreWave(keyboard);
    case 15:
      return PreparePulseField(effects);
    case 16:
      return PrepareCornerWave(keyboard);
    case 20:
      return;
    case 22:
      return PrepareTwinkle(effects, keyboard);
    default:
      return PrepareColourPositions(effects);
  }
}

void PrepareColourPositions(EffectState& effects) {
  uint32_t p = 0;
  for (uint8_t& position : effects.colour_positions) {
    // Each LED sits 33 wheel steps past the one before: 33, 66, ..., 165, then 198 wraps to 6.
    p += 33;
    if (p > 192) p -= 192;  // 192 itself stays
    position = static_cast<uint8_t>(p);
  }
}

void PrepareCentreWave(KeyboardEffectState& keyboard) {
  // Seeds one bit, row 6 of column 9, in each of the four travelling patterns.
  for (ColumnBits& bits : keyboard.column_bits) bits[9] |= 0x40;
}

void PrepareCornerWave(KeyboardEffectState& keyboard) {
  // Seeds row 0 of column 0 in each pattern.
  for (ColumnBits& bits : keyboard.column_bits) bits[0] |= 0x01;
}

void PreparePulseField(EffectState& effects) {
  for (size_t c = 0; c < kMatrixColumns; ++c) {
    for (size_t r = 0; r < kMatrixRows; ++r) {
      const uint8_t led = kKeyMatrix[c][r];
      // Matrix places without an effect LED are skipped.
      if (led >= kKeyboardEffectLeds) continue;
      // The matrix offset becomes the key's starting level, and the colour stays fixed per column,
      // 6 wheel steps apart (column 5 at 30).
      effects.levels[led] = kMatrixOffsets[c][r];
      effects.colour_positions[led] = static_cast<uint8_t>(6 * c);
    }
  }
}

void PrepareTwinkle(EffectState& effects, KeyboardEffectState& keyboard) {
  for (size_t g = 0; g < kMatrixColumns; ++g) {
    // The phase starts 8 lower per group and drops 35 per LED, wrapping by adding 193. For group
    // 0: 157, 122, 87, 52, 17, then -18 becomes 175.
    int v = 192 - 8 * static_cast<int>(g);
    for (uint8_t led : kColumnGroups[g]) {
      v -= 35;
      if (v < 0) v += 193;
      // v has already advanced, so LEDs after an out-of-range entry keep their stagger.
      if (led >= kMaxLeds) continue;
      keyboard.twinkle_phases[led] = static_cast<uint8_t>(v);
      effects.colour_positions[led] = static_cast<uint8_t>(7 * g);
    }
  }
}

// Modes 7 and 25 draw alike and differ only in key events. Modes 0, 19 and those above 30 draw
// nothing here.
void RunKeyboardMode(int mode, const KeyboardEffectContext& ctx, uint32_t now_ms) {
  switch (mode) {
    case 1:
      return EffectColumnWave(ctx);
    case 2:
      return EffectColumnPulse(ctx);
    case 3:
      return EffectSnakeWave(ctx);
    case 4:
      return EffectSpectrum(ctx.setting, ctx.effects, ctx.leds);
    case 5:
      return EffectKeyboardBreathing(ctx);
    case 6:
      return EffectKeyboardStatic(ctx);
    case 7:
    case 25:
      return EffectKeyGlow(ctx);
    case 8:
      return EffectRipple(ctx);
    case 9:
      return EffectLineRipple(ctx);
    case 10:
      return EffectSparkle(ctx);
    case 11:
      return EffectColourCycle(ctx);
    case 12:
      return EffectRowWave(ctx);
    case 13:
      return EffectCentreWave(ctx);
    case 14:
      return EffectShow(ctx);
    case 15:
      return EffectPulseField(ctx);
    case 16:
      return EffectCornerWave(ctx);
    case 17:
      return EffectPresetColour(ctx);
    case 18:
      return EffectRingWave(ctx);
    case 20:
      return EffectCustomColours(ctx);
    case 21:
      return EffectTrail(ctx);
    case 22:
      return EffectTwinkle(ctx);
    case 23:
      return EffectFlash(ctx.setting, ctx.effects, ctx.leds, now_ms);
    case 24:
      return EffectSweep(ctx);
    case 26:
      return EffectBreathingFourColours(ctx.setting, ctx.effects, ctx.leds);
    case 27:
      return EffectFlashFourColours(ctx.setting, ctx.effects, ctx.leds, now_ms);
    case 28:
      return EffectOff(ctx.leds);
    case 29:
      return EffectMusic(ctx);
    case 30:
      return EffectExternalColour(ctx);
    default:
      return;
  }
}

void EffectColumnWave(const KeyboardEffectContext& ctx) {
  const LightSetting& s = ctx.setting;
  const uint8_t level = Level(s.Light);
  // The multi-colour version runs its phase over the 192 wheel colours. The single-colour version
  // runs over the 96 short-breath positions and dims the user colour instead.
  if (s.MultiColor) {
    ctx.effects.phase = StepPhase(s.Fx, 192, ctx.effects.phase, 1);
    // Columns start one past the phase and each lies 7 steps further: phase 190 puts column 0 at
    // 191 and column 1 at 6.
    uint8_t p = Advance(ctx.effects.phase, 1, 192);
    for (size_t c = 0; c < kMatrixColumns; ++c) {
      PaintColumn(ctx.leds, c, Wheel(p), level);
      p = Advance(p, 7, 192);
    }
    return;
  }
  ctx.effects.phase = StepPhase(s.Fx, 96, ctx.effects.phase, 1);
  uint8_t p = Advance(ctx.effects.phase, 1, 96);
  for (size_t c = 0; c < kMatrixColumns; ++c) {
    PaintColumn(ctx.leds, c, UserColour(s), Scale(ShortBreath(p), level));
    p = Advance(p, 7, 96);
  }
}

void EffectColumnPulse(const KeyboardEffectContext& ctx) {
  const LightSetting& s = ctx.setting;
  const uint8_t level = Level(s.Light);
  if (s.MultiColor) {
    ctx.effects.phase = StepPhase(s.Fx, 192, ctx.effects.phase, 1);
    // Unlike the column wave, the first column uses the phase itself, and colours move only 2
    // steps per column.
    uint8_t p = ctx.effects.phase;
    for (size_t c = 0; c < kMatrixColumns; ++c) {
      PaintColumn(ctx.leds, c, Wheel(p), level);
      p = Advance(p, 2, 192);
    }
    return;
  }
  // The single-colour pulse runs over 128 positions, 7 apart per column.
  ctx.effects.phase = StepPhase(s.Fx, 128, ctx.effects.phase, 1);
  uint8_t p = ctx.effects.phase;
  for (size_t c = 0; c < kMatrixColumns; ++c) {
    PaintColumn(ctx.leds, c, UserColour(s), Scale(Pulse(p), level));
    p = Advance(p, 7, 128);
  }
}

void EffectSnakeWave(const KeyboardEffectContext& ctx) {
  const LightSetting& s = ctx.setting;
  const uint8_t level = Level(s.Light);
  // The limit matches the table each variant reads: 192 wheel colours or 96 short-breath
  // positions.
  const uint8_t limit = s.MultiColor ? 192 : 96;
  ctx.effects.phase = StepPhase(s.Fx, limit, ctx.effects.phase, 1);
  uint8_t p = ctx.effects.phase;
  for (uint8_t led : kSerpentineOrder) {
    if (led == kNoLed) continue;  // empty positions do not advance p
    if (s.MultiColor) {
      PaintKey(ctx.leds, led, Wheel(p), level);
    } else {
      PaintKey(ctx.leds, led, UserColour(s), Scale(ShortBreath(p), level));
    }
    // Each painted key is 5 steps past the previous painted key, following the serpentine order.
    p = Advance(p, 5, limit);
  }
}

void EffectKeyboardBreathing(const KeyboardEffectContext& ctx) {
  const LightSetting& s = ctx.setting;
  // Breathing ignores Fx: it moves one step per call over the 128-entry curve, so one breath lasts
  // 128 calls.
  ctx.effects.phase = Advance(ctx.effects.phase, 1, 128);
  const uint8_t brightness = Scale(Breath(ctx.effects.phase), Level(s.Light));
  for (size_t c = 0; c < kMatrixColumns; ++c) {
    // In multi-colour mode, each column's colour is fixed at 7c on the wheel; only the brightness
    // breathes.
    const Rgb colour = s.MultiColor ? Wheel(static_cast<uint8_t>(7 * c)) : UserColour(s);
    PaintColumn(ctx.leds, c, colour, brightness);
  }
}

void EffectKeyboardStatic(const KeyboardEffectContext& ctx) {
  const LightSetting& s = ctx.setting;
  // Single colour falls back to the shared static effect.
  if (!s.MultiColor) return EffectStatic(s, ctx.leds);
  for (size_t g = 0; g < kRingCount; ++g) {
    // Ring g gets wheel position 138 - 12g (ring 0 at 138, ring 1 at 126); for g above 11 the cast
    // wraps modulo 256.
    const Rgb colour = Wheel(static_cast<uint8_t>(138 - 12 * g));
    for (uint8_t entry : kCentreRings[g]) {
      const uint8_t led = SnakeLedOrNone(entry);
      // Ring entries that map to no effect LED are left unpainted.
      if (led < kKeyboardEffectLeds) PaintKey(ctx.leds, led, colour, Level(s.Light));
    }
  }
}

void EffectColourCycle(const KeyboardEffectContext& ctx) {
  const uint8_t level = Level(ctx.setting.Light);
  // Positions advance for all kMaxLeds entries, but only the effect LEDs are painted.
  for (size_t i = 0; i < kMaxLeds; ++i) {
    uint8_t& position = ctx.effects.colour_positions[i];
    position = Advance(position, 1, 192);
    if (i < kKeyboardEffectLeds) PaintKey(ctx.leds, i, Wheel(position), level);
  }
}

void EffectRowWave(const KeyboardEffectContext& ctx) {
  const uint8_t level = Level(ctx.setting.Light);
  ctx.effects.phase = StepPhase(ctx.setting.Fx, 192, ctx.effects.phase, 1);
  uint8_t p = Advance(ctx.effects.phase, 1, 192);
  for (size_t r = 0; r < kMatrixRows; ++r) {
    for (size_t c = 0; c < kMatrixColumns; ++c) {
      const uint8_t led = kKeyMatrix[c][r];
      if (led < kKeyboardEffectLeds) PaintKey(ctx.leds, led, Wheel(p), level);
    }
    // Each row sits 24 wheel steps after the one above, an eighth of the wheel.
    p = Advance(p, 24, 192);
  }
}

void EffectPresetColour(const KeyboardEffectContext& ctx) {
  // The setting is the light thread's own copy, never the document.
  uint8_t phase;
  switch (ctx.setting.ZZCCLedMode) {
    case 1:
      phase = 25;
      break;
    case 2:
      phase = 70;
      break;
    case 3:
      phase = 95;
      break;
    default:
      phase = 174;
      break;
  }
  // The phase is stored as well as painted, so the preset's wheel position stays in the shared
  // state.
  ctx.effects.phase = phase;
  PaintAll(ctx.leds, Wheel(phase), Level(ctx.setting.Light));
}

void EffectRingWave(const KeyboardEffectContext& ctx) {
  const uint8_t level = Level(ctx.setting.Light);
  ctx.effects.phase = StepPhase(ctx.setting.Fx, 192, ctx.effects.phase, 1);
  uint8_t p = ctx.effects.phase;
  for (const auto& ring : kCentreRings) {
    // The phase advances before painting, so ring 0 is already 7 steps past it.
    p = Advance(p, 7, 192);
    for (uint8_t entry : ring) PaintKey(ctx.leds, SnakeLedOrNone(entry), Wheel(p), level);
  }
}

void EffectSweep(const KeyboardEffectContext& ctx) {
  const LightSetting& s = ctx.setting;
  EffectState& fx = ctx.effects;
  fx.phase = StepPhase(s.Fx, kSweepFrameCount, fx.phase, 1);
  // A phase outside the frame table lights nothing new this step; the fade below still runs.
  if (fx.phase < kSweepFrameCount) {
    for (uint8_t led : kSweepFrames[fx.phase]) {
      if (led >= kMaxLeds) continue;
      // Keys in the current sweep frame light fully and restart their colour at wheel position 0.
      fx.levels[led] = 255;
      fx.colour_positions[led] = 0;
    }
  }
  const uint8_t level = Level(s.Light);
  for (size_t i = 0; i < kMaxLeds; ++i) {
    uint8_t& l = fx.levels[i];
    // The level fades by 5 per step and stops at 0, so a fully lit key goes dark after 51 steps.
    l = l > 5 ? static_cast<uint8_t>(l - 5) : 0;
    uint8_t& position = fx.colour_positions[i];
    // Lit keys then drift 3 wheel steps per call away from red.
    if (position < 255) position = static_cast<uint8_t>(position + 3);
    if (s.MultiColor) {
      PaintKey(ctx.leds, i, Wheel(position), level);
    } else {
      PaintKey(ctx.leds, i, UserColour(s), Scale(l, level));
    }
  }
}

void EffectCustomColours(const KeyboardEffectContext& ctx) {
  const uint8_t level = Level(ctx.setting.Light);
  // Only brightness changes here; the per-key colours loaded at the mode change stay as they are.
  for (LedColour& led : ctx.leds) led.brightness = level;
}

}  // namespace tr527
