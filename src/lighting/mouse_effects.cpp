/*
 * Paints the mouse's own effects into an LED span, one step per call. The wave walks a phase
 * across the seven groups of kMouseLedGroups. The group run paints each group at a per-group level
 * kept in EffectState. The reactive effect raises and lowers per-LED levels according to each
 * LED's key state, which it writes back. Group LED indices past the span are skipped, not painted.
 */
#include "lighting/mouse_effects.h"

#include <algorithm>

#include "lighting/effect_engine.h"
#include "lighting/effect_tables.h"

namespace tr527 {

namespace {

// Only the first `count` slots of a group are read, so the third slot of a two-LED group is
// ignored.
void PaintGroup(const MouseLedGroup& group, std::span<LedColour> leds, Rgb colour,
                uint8_t brightness) {
  for (uint8_t k = 0; k < group.count; ++k) {
    const size_t led = group.leds[k];
    if (led < leds.size()) PaintLed(leds[led], colour, brightness);
  }
}

}  // namespace

void MouseWave(const LightSetting& setting, EffectState& state, std::span<LedColour> leds) {
  if (setting.MultiColor != 0) {
    // Multicolour walks the 192-position wheel, and each group sits 7 positions past the previous
    // one. At phase 190 the first group is at 191 and the second at 198 - 192 = 6.
    state.phase = StepPhase(setting.Fx, 192, state.phase, 1);
    int p = state.phase + 1;
    if (p >= 192) p -= 192;
    for (const MouseLedGroup& group : kMouseLedGroups) {
      PaintGroup(group, leds, Wheel(static_cast<uint8_t>(p)), Level(setting.Light));
      p += 7;
      if (p >= 192) p -= 192;
    }
    return;
  }
  // A single colour uses a 96-step short breath instead, with the same 7-step offset, so the seven
  // groups pulse out of step.
  state.phase = StepPhase(setting.Fx, 96, state.phase, 1);
  int p = state.phase + 1;
  if (p >= 96) p -= 96;
  for (const MouseLedGroup& group : kMouseLedGroups) {
    PaintGroup(group, leds, UserColour(setting),
               Scale(ShortBreath(static_cast<uint32_t>(p)), Level(setting.Light)));
    p += 7;
    if (p >= 96) p -= 96;
  }
}

void MouseGroupRun(const LightSetting& setting, EffectState& state, std::span<LedColour> leds) {
  const size_t count = std::min(leds.size(), kMaxLeds);
  for (size_t g = 0; g < kMouseLedGroups.size(); ++g) {
    const MouseLedGroup& group = kMouseLedGroups[g];
    // Each group's level is decayed before it is painted, so state.levels[0..6] hold group levels
    // here, not LED levels.
    DecayLedLevel(state, static_cast<int>(g), setting.SelectItem);
    Rgb colour = UserColour(setting);
    if (setting.MultiColor != 0) {
      // The phase advances 12 per group, so 84 per call. q folds phases 192-255 back onto the
      // wheel.
      state.phase = static_cast<uint8_t>(state.phase + 12);
      const uint8_t q = state.phase >= 192 ? static_cast<uint8_t>(state.phase - 192) : state.phase;
      // With a direction (Fx) set, levels[0] decides; without one, levels[6] does.
      const bool keep = setting.Fx != 0 ? state.levels[0] != 0 : state.levels[6] != 0;
      if (keep) {
        // The group keeps the colour its first LED has now.
        if (group.leds[0] >= count) continue;
        const LedColour& first = leds[group.leds[0]];
        colour = Rgb{first.red, first.green, first.blue};
      } else {
        colour = Wheel(q);
      }
    }
    PaintGroup(group, leds.first(count), colour, Scale(state.levels[g], Level(setting.Light)));
  }
}

void MouseReactive(const LightSetting& setting, EffectState& state, std::span<uint8_t> keyStates,
                   std::span<LedColour> leds) {
  const size_t count = std::min(leds.size(), kMaxLeds);
  for (size_t i = 0; i < count; ++i) {
    uint8_t& level = state.levels[i];
    // LEDs beyond keyStates read as idle, and their state is not written back.
    uint8_t key = i < keyStates.size() ? keyStates[i] : uint8_t{kKeyIdle};
    if (key == kKeyRising) {
      // Rising adds 15 per call up to 255. Reaching 255 turns the key falling in the same call,
      // and falling then subtracts 15 at once. An LED lit at 255 by IgniteMouseLeds therefore
      // paints 240 on its first step.
      if (level != 255) level = static_cast<uint8_t>(std::min(level + kReactiveStep, 255));
      if (level == 255) key = kKeyFalling;
    }
    if (key == kKeyFalling && level != 0)
      level = static_cast<uint8_t>(std::max(level - kReactiveStep, 0));
    if (i < keyStates.size()) keyStates[i] = key;
    const Rgb colour =
        setting.MultiColor != 0 ? Wheel(state.colour_positions[i]) : UserColour(setting);
    PaintLed(leds[i], colour, Scale(level, Level(setting.Light)));
  }
}

}  // namespace tr527
