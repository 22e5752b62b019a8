// The keyboard's fading modes: column-bit patterns, key glows and the trails, sparkles and
// pulses that light LEDs and let them decay.
#include <algorithm>

#include "lighting/effect_engine.h"
#include "lighting/keyboard_effects.h"
#include "lighting/keyboard_paint.h"

namespace tr527 {

using namespace keyboard_paint;

namespace {

// Indices into column_bits. In each column byte, bit r stands for row r. A and D travel toward
// column 0, B and C toward column 22; A and B shift toward row 0, C and D toward higher rows.
enum Pattern : size_t { kA, kB, kC, kD };

// A place lit by any of the four patterns ignites.
uint8_t AnyPattern(const KeyboardEffectState& keyboard, size_t c) {
  const auto& b = keyboard.column_bits;
  return static_cast<uint8_t>(b[kA][c] | b[kB][c] | b[kC][c] | b[kD][c]);
}

// Setting the bit in all four patterns makes the place spread in four diagonal directions.
void SetAllPatterns(KeyboardEffectState& keyboard, size_t c, uint8_t bit) {
  for (ColumnBits& bits : keyboard.column_bits) bits[c] |= bit;
}

// The general decay (style = the mode), then fade-paint.
void DecayAndPaint(const KeyboardEffectContext& ctx, uint32_t led) {
  // The mode number is used as the decay style.
  DecayLedLevel(ctx.effects, static_cast<int>(led), ctx.setting.SelectItem);
  FadePaint(ctx, led);
}

void DecayAndPaintSerpentine(const KeyboardEffectContext& ctx) {
  for (uint8_t led : kSerpentineOrder) {
    if (led != kNoLed) DecayAndPaint(ctx, led);
  }
}

void DecayAndPaintEffectLeds(const KeyboardEffectContext& ctx) {
  for (uint32_t led = 0; led < kKeyboardEffectLeds; ++led) DecayAndPaint(ctx, led);
}

// For example, 200 + 150 gives 255, and 10 - 15 gives 0.
uint8_t AddSaturating(uint8_t v, int delta) {
  return static_cast<uint8_t>(std::clamp(int{v} + delta, 0, 255));
}

// The twelve places at distance 1 or 2; near ones first.
struct Neighbour {
  int dc;
  int dr;
  bool near;
  int press_gain;  // level added on a press
};
// A press adds 150 to the four direct neighbours, 90 to the places two rows away and to the
// diagonals, and 60 to the places two columns away.
constexpr std::array<Neighbour, 12> kNeighbours = {{
    {0, -1, true, 150},
    {0, 1, true, 150},
    {-1, 0, true, 150},
    {1, 0, true, 150},
    {0, -2, false, 90},
    {0, 2, false, 90},
    {-1, -1, false, 90},
    {-1, 1, false, 90},
    {1, -1, false, 90},
    {1, 1, false, 90},
    {-2, 0, false, 60},
    {2, 0, false, 60},
}};

// An LED of the keyboard's buffer at the place; kNoLed for none or outside the matrix.
uint8_t LedAt(int column, int row) {
  const uint8_t led = MatrixLed(column, row);
  return led < kMaxLeds ? led : kNoLed;
}

// Lights one LED of the show: full level and, with MultiColor, a random hue.
void LightPlace(const KeyboardEffectContext& ctx, uint32_t led) {
  if (led >= kMaxLeds) return;
  ctx.effects.levels[led] = 255;
  if (ctx.setting.MultiColor) ctx.effects.colour_positions[led] = RandomHue(ctx.keyboard);
}

}  // namespace

// --- Column bits ----------------------------------------------------------------------------

void IgniteColumnBits(const LightSetting& setting, EffectState& effects,
                      KeyboardEffectState& keyboard) {
  for (size_t c = 0; c < kMatrixColumns; ++c) {
    const uint8_t bits = AnyPattern(keyboard, c);
    if (bits == 0) continue;
    for (size_t r = 0; r < kMatrixRows; ++r) {
      // Only bits 0..5 are tested. A bit shifted to 6 or 7 lights nothing and stays until it is
      // shifted out of the byte.
      if (!(bits & (1u << r))) continue;
      const uint8_t led = kKeyMatrix[c][r];
      if (led >= kMaxLeds) continue;
      effects.levels[led] = 255;
      if (setting.MultiColor) effects.colour_positions[led] = RandomHue(keyboard);
    }
  }
}

void SpreadColumnBits(KeyboardEffectState& keyboard) {
  constexpr size_t last = kMatrixColumns - 1;
  ColumnBits& a = keyboard.column_bits[kA];
  ColumnBits& b = keyboard.column_bits[kB];
  ColumnBits& c = keyboard.column_bits[kC];
  ColumnBits& d = keyboard.column_bits[kD];
  // Up-left and down-left read the column to the right before it changes.
  for (size_t i = 0; i < last; ++i) {
    // Each column keeps its own bits one row lower in index and also takes the old bits of its
    // right neighbour. For example, with row 2 set only in a[3], one step leaves a[3] with row 1
    // and a[2] with row 2.
    a[i] = static_cast<uint8_t>((a[i] >> 1) | a[i + 1]);
    d[i] = static_cast<uint8_t>((d[i] << 1) | d[i + 1]);
  }
  // The last column has no right neighbour, so it only shifts.
  a[last] = static_cast<uint8_t>(a[last] >> 1);
  d[last] = static_cast<uint8_t>(d[last] << 1);
  // Up-right and down-right read the column to the left before it changes.
  for (size_t i = last; i > 0; --i) {
    b[i] = static_cast<uint8_t>((b[i] >> 1) | b[i - 1]);
    c[i] = static_cast<uint8_t>((c[i] << 1) | c[i - 1]);
  }
  b[0] = static_cast<uint8_t>(b[0] >> 1);
  c[0] = static_cast<uint8_t>(c[0] << 1);
}

void SlideColumnBits(KeyboardEffectState& keyboard) {
  // A and C are cleared every step, so only B and D survive: B slides one column right and D one
  // column left, both on the same rows. Bits pushed past either end are lost.
  keyboard.column_bits[kA].fill(0);
  keyboard.column_bits[kC].fill(0);
  ColumnBits& b = keyboard.column_bits[kB];
  ColumnBits& d = keyboard.column_bits[kD];
  std::copy_backward(b.begin(), b.end() - 1, b.end());
  b[0] = 0;
  std::copy(d.begin() + 1, d.end(), d.begin());
  d[kMatrixColumns - 1] = 0;
}

// --- Key events -----------------------------------------------------------------------------

int PageKeyOfSlot(std::span<const uint8_t> key_slots, int slot) {
  // 255 marks a page key without a slot; no event names it.
  if (slot < 0 || slot >= 255) return -1;
  // Slots are searched only below kMaxLeds. If two entries share a slot, the first one found is
  // returned.
  const size_t n = std::min(key_slots.size(), kMaxLeds);
  for (size_t j = 0; j < n; ++j) {
    if (key_slots[j] == slot) return static_cast<int>(j);
  }
  return -1;
}

void KeyEventByMode(const LightSetting& setting, EffectState& effects,
                    KeyboardEffectState& keyboard, int led, int kind) {
  // Only modes 7, 8, 9 and 25 react to keys; any other mode ignores the event.
  switch (setting.SelectItem) {
    case 7:
      return GlowKeyEvent(effects, keyboard, led, kind);
    case 8:
    case 9:
      return RippleAtKey(keyboard, led, kind);
    case 25:
      return SpreadGlowKeyEvent(effects, keyboard, led, kind);
    default:
      return;
  }
}

// Any kind resets the level to 255 and picks a new hue. EffectKeyGlow then raises the level while
// key_states is 1 and lowers it while it is 2.
void GlowKeyEvent(EffectState& effects, KeyboardEffectState& keyboard, int led, int kind) {
  if (led < 0 || static_cast<size_t>(led) >= kMaxLeds) return;
  const size_t e = static_cast<size_t>(led);
  keyboard.key_states[e] = static_cast<uint8_t>(kind);
  effects.levels[e] = 255;
  effects.colour_positions[e] = RandomHue(keyboard);
}

// The place itself and all twelve neighbours are checked. The releasing LED is excluded, so it
// never counts as holding itself.
bool IsNearPressedKey(const KeyboardEffectState& keyboard, int column, int row, int led) {
  auto held = [&](int c, int r) {
    const uint8_t other = LedAt(c, r);
    return other != kNoLed && other != led && keyboard.pressed_marks[other] == 1;
  };
  if (held(column, row)) return true;
  return std::any_of(kNeighbours.begin(), kNeighbours.end(),
                     [&](const Neighbour& n) { return held(column + n.dc, row + n.dr); });
}

void SpreadGlowKeyEvent(EffectState& effects, KeyboardEffectState& keyboard, int led, int kind) {
  if (led < 0 || static_cast<size_t>(led) >= kKeyboardEffectLeds) return;
  const MatrixPlace place = FirstMatrixPlace(static_cast<uint32_t>(led));
  if (!place.Valid()) return;
  const int c = place.column;
  const int r = place.row;
  const size_t e = static_cast<size_t>(led);
  // On a press, neighbours are set to rising and gain their press_gain, up to 255. For example, a
  // far neighbour at 200 reaches 255.
  if (kind == 1) {
    keyboard.key_states[e] = 1;
    keyboard.pressed_marks[e] = 1;
    effects.levels[e] = 255;
    for (const Neighbour& n : kNeighbours) {
      const uint8_t other = LedAt(c + n.dc, r + n.dr);
      if (other == kNoLed) continue;
      keyboard.key_states[other] = 1;
      effects.levels[other] = AddSaturating(effects.levels[other], n.press_gain);
    }
  } else if (kind == 2) {
    // On release, a neighbour that is near another held key keeps its state and level. Other
    // neighbours are set to falling and lose 15 if near or 90 if far; for example, 255 becomes 240
    // or 165.
    for (const Neighbour& n : kNeighbours) {
      const uint8_t other = LedAt(c + n.dc, r + n.dr);
      if (other == kNoLed || IsNearPressedKey(keyboard, c + n.dc, r + n.dr, led)) continue;
      keyboard.key_states[other] = 2;
      effects.levels[other] = AddSaturating(effects.levels[other], n.near ? -15 : -90);
    }
    if (!IsNearPressedKey(keyboard, c, r, led)) keyboard.key_states[e] = 2;
    keyboard.pressed_marks[e] = 0;
  }
}

void RippleAtKey(KeyboardEffectState& keyboard, int led, int kind) {
  // Only presses start a ripple, at the first matrix place that holds the LED.
  if (kind != 1 || led < 0) return;
  const MatrixPlace place = FirstMatrixPlace(static_cast<uint32_t>(led));
  if (!place.Valid()) return;
  SetAllPatterns(keyboard, place.column, static_cast<uint8_t>(1u << place.row));
}

// --- Fading modes ---------------------------------------------------------------------------

void EffectTrail(const KeyboardEffectContext& ctx) {
  EffectState& fx = ctx.effects;
  auto mark = [&] {
    // The phase runs to 170 but the order has 126 positions, the last 16 empty.
    const uint8_t led = fx.phase < kTrailOrder.size() ? kTrailOrder[fx.phase] : kNoLed;
    if (led < kMaxLeds) fx.levels[led] = 254;
  };
  // With Fx nonzero the phase runs 0..170 and then restarts at 0; with Fx 0 it runs down from 170.
  // Phases 126..170 mark nothing, which makes a pause between passes.
  if (ctx.setting.Fx != 0) {
    if (fx.phase < 170) {
      mark();
      ++fx.phase;
    } else {
      fx.phase = 0;
    }
  } else if (fx.phase > 0) {
    mark();
    --fx.phase;
  } else {
    fx.phase = 170;
  }
  // Every position is decayed and painted on each step, so each marked LED leaves a fading trail.
  DecayAndPaintSerpentine(ctx);
}

void EffectSparkle(const KeyboardEffectContext& ctx) {
  for (int k = 0; k < 6; ++k) {
    // Six tries per step. Value 111 is folded onto 0, so position 0 is twice as likely as the
    // others, and positions 111..125 are never picked.
    uint32_t q = ctx.keyboard.random.Next() % 112;
    if (q == 111) q = 0;
    const uint8_t led = kSerpentineOrder[q];
    if (led == kNoLed) continue;
    ctx.effects.colour_positions[led] = RandomHue(ctx.keyboard);
    ctx.effects.levels[led] = 255;
  }
  DecayAndPaintEffectLeds(ctx);
}

namespace {

// Pulse field and twinkle: a phase per LED along the pulse curve; a new hue at each restart.
void PulseStep(const KeyboardEffectContext& ctx, uint8_t& phase, uint8_t led, uint8_t step) {
  // The phase wraps straight to 0 rather than keeping the remainder. With step 2, 190 goes to 0,
  // so one cycle takes 96 steps; with step 1 it takes 192.
  phase = static_cast<uint8_t>(phase + step);
  if (phase >= 192) {
    phase = 0;
    ctx.effects.colour_positions[led] = RandomHue(ctx.keyboard);
  }
  const Rgb colour =
      ctx.setting.MultiColor ? Wheel(ctx.effects.colour_positions[led]) : UserColour(ctx.setting);
  PaintKey(ctx.leds, led, colour, Scale(Pulse(phase), Level(ctx.setting.Light)));
}

}  // namespace

void EffectPulseField(const KeyboardEffectContext& ctx) {
  for (uint8_t led : kSerpentineOrder) {
    // Here the level array stores each LED's pulse phase, not a brightness.
    if (led != kNoLed) PulseStep(ctx, ctx.effects.levels[led], led, 2);
  }
}

void EffectTwinkle(const KeyboardEffectContext& ctx) {
  for (uint8_t led : kSerpentineOrder) {
    if (led != kNoLed) PulseStep(ctx, ctx.keyboard.twinkle_phases[led], led, 1);
  }
}

void EffectKeyGlow(const KeyboardEffectContext& ctx) {
  for (uint32_t led = 0; led < kKeyboardEffectLeds; ++led) {
    uint8_t& level = ctx.effects.levels[led];
    // A state persists between steps. State 1 goes from 0 to 255 in 17 steps; state 2 goes from
    // 255 to 0 in 51 steps. State 0 leaves the level as it is.
    switch (ctx.keyboard.key_states[led]) {
      case 1:
        level = AddSaturating(level, 15);
        break;
      case 2:
        level = AddSaturating(level, -5);
        break;
      default:
        break;
    }
    FadePaint(ctx, led);
  }
}

void EffectRipple(const KeyboardEffectContext& ctx) {
  IgniteColumnBits(ctx.setting, ctx.effects, ctx.keyboard);
  SpreadColumnBits(ctx.keyboard);
  for (uint32_t led = 0; led < kKeyboardEffectLeds; ++led) {
    DecayLedLevel(ctx.effects, static_cast<int>(led), ctx.setting.SelectItem);
    uint8_t& position = ctx.effects.colour_positions[led];
    // Each LED's wheel position moves on 7 per step, so the colours drift as the ripple spreads.
    position = StepPhase(1, 192, position, 7);
    FadePaint(ctx, led);
  }
}

void EffectLineRipple(const KeyboardEffectContext& ctx) {
  IgniteColumnBits(ctx.setting, ctx.effects, ctx.keyboard);
  SlideColumnBits(ctx.keyboard);
  DecayAndPaintEffectLeds(ctx);
}

void EffectCentreWave(const KeyboardEffectContext& ctx) {
  KeyboardEffectState& kb = ctx.keyboard;
  // When column 9 holds only bit 0, or only bit 6, that bit is set in all four patterns, which
  // starts the wave again from there.
  const uint8_t o = AnyPattern(kb, 9);
  if (o == 0x01) SetAllPatterns(kb, 9, 0x01);
  if (o == 0x40) SetAllPatterns(kb, 9, 0x40);
  // show_stage runs 1, 2, then the patterns advance and it goes back to 1. So after the first call
  // the wave moves every second call.
  if (kb.show_stage >= 2) {
    kb.show_stage = 0;
    IgniteColumnBits(ctx.setting, ctx.effects, kb);
    SpreadColumnBits(kb);
  }
  ++kb.show_stage;
  DecayAndPaintEffectLeds(ctx);
}

void EffectCornerWave(const KeyboardEffectContext& ctx) {
  KeyboardEffectState& kb = ctx.keyboard;
  // Column 0 is reseeded when only row 0 is set there, and column 22 when only bit 6 is set.
  if (AnyPattern(kb, 0) == 0x01) SetAllPatterns(kb, 0, 0x01);
  if (AnyPattern(kb, kMatrixColumns - 1) == 0x40) SetAllPatterns(kb, kMatrixColumns - 1, 0x40);
  IgniteColumnBits(ctx.setting, ctx.effects, kb);
  SpreadColumnBits(kb);
  DecayAndPaintSerpentine(ctx);
}

void EffectShow(const KeyboardEffectContext& ctx) {
  KeyboardEffectState& kb = ctx.keyboard;
  EffectState& fx = ctx.effects;
  switch (kb.show_stage) {
    // Stage 0 lights one show row per step, 20 steps in all.
    case 0:
      if (fx.phase < kShowRowCount) {
        for (uint8_t led : kShowRows[fx.phase]) LightPlace(ctx, led);
      }
      if (++fx.phase >= kShowRowCount) {
        fx.phase = 0;
        kb.show_stage = 1;
      }
      break;
    case 1:
      // Stage 1 lights two places per step for 31 steps, going round the 16 pairs almost twice. It
      // then waits until LED 72 has faded.
      if (fx.phase < 31) {
        const ShowPair pair = kShowPairs[fx.phase % kShowPairs.size()];
        LightPlace(ctx, pair.first);
        LightPlace(ctx, pair.second);
        ++fx.phase;
      } else if (fx.levels[72] == 0) {
        kb.show_stage = 2;
        fx.phase = 0;
      }
      break;
    case 2:
      // Stage 2 starts one ripple from LED 52.
      RippleAtKey(kb, 52, 1);
      kb.show_stage = 3;
      break;
    case 3:
      IgniteColumnBits(ctx.setting, fx, kb);
      SpreadColumnBits(kb);
      // Stage 3 spreads the ripple until it reaches LED 124. Stage 4 waits for that LED to fade,
      // then starts the show again.
      if (fx.levels[124] != 0) kb.show_stage = 4;
      break;
    case 4:
      if (fx.levels[124] == 0) {
        kb.show_stage = 0;
        fx.phase = 0;
      }
      break;
    default:  // a stage left by another mode starts the show over
      kb.show_stage = 0;
      fx.phase = 0;
      break;
  }
  DecayAndPaintEffectLeds(ctx);
}

}  // namespace tr527
