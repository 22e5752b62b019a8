#include "lighting/effect_engine.h"

#include <algorithm>

namespace tr527 {

namespace {

bool FlashDue(EffectState& state, uint8_t speed, uint32_t now_ms) {
  return ToggleFlash(state.flash_state, state.flash_time, FlashPeriodMs(speed), now_ms);
}

uint8_t BreathBrightness(uint8_t phase, uint8_t light) {
  return Scale(Breath(phase), Level(light));
}

}  // namespace

uint8_t StepPhase(uint8_t forward, uint8_t limit, uint8_t value, uint8_t delta) {
  if (forward != 0) {
    value = static_cast<uint8_t>(value + delta);
    if (value >= limit) value = 0;
  } else {
    value = static_cast<uint8_t>(value - delta);
    if (value >= limit) value = static_cast<uint8_t>(limit - delta);
  }
  return value;
}

void EffectBreathing(const LightSetting& setting, EffectState& state, std::span<LedColour> leds) {
  state.phase = StepPhase(setting.Fx, 128, state.phase, 1);
  if (state.phase == 0) {
    state.colour_index = static_cast<uint8_t>(state.colour_index + 16);
    if (state.colour_index > 192) state.colour_index = 0;
  }
  const Rgb colour = setting.MultiColor ? Wheel(state.colour_index) : UserColour(setting);
  PaintAll(leds, colour, BreathBrightness(state.phase, setting.Light));
}

void EffectBreathingFourColours(const LightSetting& setting, EffectState& state,
                                std::span<LedColour> leds) {
  state.phase = StepPhase(setting.Fx, 128, state.phase, 1);
  if (state.phase == 0) {
    // >= rather than == 4: another mode may have left a larger index behind.
    state.colour_index = static_cast<uint8_t>(state.colour_index + 1);
    if (state.colour_index >= 4) state.colour_index = 0;
  }
  PaintAll(leds, Four(state.colour_index), BreathBrightness(state.phase, setting.Light));
}

void EffectStatic(const LightSetting& setting, std::span<LedColour> leds) {
  PaintAll(leds, UserColour(setting), Level(setting.Light));
}

void EffectSpectrum(const LightSetting& setting, EffectState& state, std::span<LedColour> leds) {
  state.phase = StepPhase(setting.Fx, 192, state.phase, 1);
  PaintAll(leds, Wheel(state.phase), Level(setting.Light));
}

void EffectFlash(const LightSetting& setting, EffectState& state, std::span<LedColour> leds,
                 uint32_t now_ms) {
  if (FlashDue(state, setting.Speed, now_ms)) {
    state.phase = static_cast<uint8_t>(state.phase + 16);
    if (state.phase >= 192) state.phase = 0;
  }
  if (state.flash_state == 0) {
    EffectOff(leds);
    return;
  }
  const Rgb colour = setting.MultiColor ? Wheel(state.phase) : UserColour(setting);
  PaintAll(leds, colour, Level(setting.Light));
}

void EffectFlashFourColours(const LightSetting& setting, EffectState& state,
                            std::span<LedColour> leds, uint32_t now_ms) {
  if (FlashDue(state, setting.Speed, now_ms)) {
    state.phase = static_cast<uint8_t>(state.phase + 1);
    if (state.phase >= 4) state.phase = 0;
  }
  if (state.flash_state == 0) {
    EffectOff(leds);
    return;
  }
  PaintAll(leds, Four(state.phase), Level(setting.Light));
}

void EffectOff(std::span<LedColour> leds) { PaintAll(leds, Rgb{}, 0); }

void DecayLedLevel(EffectState& state, int led, int style) {
  if (led < 0 || static_cast<size_t>(led) >= state.levels.size()) return;
  uint8_t& v = state.levels[static_cast<size_t>(led)];
  if (v == 0) return;
  int step = 1;
  if (style == 29) {
    // Applied by value, wrapping: a level of 16 to 31 becomes 227 to 242.
    if (v & 0x90) {
      step = 45;
    } else if (v & 0x70) {
      step = 35;
    }
  } else {
    const int third = style == 0 ? 15 : 10;
    if (v & 0x80) {
      step = 40;
    } else if (v & 0x40) {
      step = 30;
    } else if (v & 0x20) {
      step = third;
    } else if (v > 16) {
      step = 8;
    }
  }
  v = static_cast<uint8_t>(v - step);
}

void IgniteRingLeds(EffectState& state, int positions) {
  const int n = std::clamp(positions, 0, static_cast<int>(kRingSize));
  for (int i = 0; i < n; ++i) {
    if (state.ring[static_cast<size_t>(i)] != 0) state.levels[static_cast<size_t>(i)] = 255;
  }
}

void RotateRingN(EffectState& state, int length, uint8_t direction) {
  const int n = std::clamp(length, 0, static_cast<int>(kRingSize));
  if (n < 2) return;
  const auto first = state.ring.begin();
  if (direction != 0) {
    std::rotate(first, first + (n - 1), first + n);
  } else {
    std::rotate(first, first + 1, first + n);
  }
}

void RotateRing(EffectState& state, uint8_t direction) {
  RotateRingN(state, static_cast<int>(kRingSize), direction);
}

void ClearEffectState(EffectState& state) {
  state.levels.fill(0);
  state.ring.fill(0);
}

}  // namespace tr527
