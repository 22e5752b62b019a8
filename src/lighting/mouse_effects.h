#pragma once
// The mouse's own effects: a wave over its seven LED groups, a run of the groups lit by
// the ring, and the reactive fade of LEDs lit by a button press. Same contract as
// effect_engine.h: one step per call, no locks, no allocation, nothing painted at or past
// the end of the LED span.

#include <array>
#include <cstdint>
#include <span>

#include "lighting/effect_state.h"
#include "lighting/led_colour.h"
#include "profiles/light_records.h"

namespace tr527 {

// The LEDs of each of the mouse's seven groups (front to back, left and right side).
struct MouseLedGroup {
  std::array<uint8_t, 3> leds;
  uint8_t count;
};
inline constexpr std::array<MouseLedGroup, 7> kMouseLedGroups = {{
    {{0, 13, 0}, 2},
    {{1, 12, 0}, 2},
    {{2, 11, 0}, 2},
    {{3, 10, 0}, 2},
    {{4, 9, 0}, 2},
    {{5, 8, 0}, 2},
    {{6, 14, 7}, 3},
}};

// Reactive key state of one LED.
enum MouseKeyState : uint8_t { kKeyIdle = 0, kKeyRising = 1, kKeyFalling = 2 };
inline constexpr uint8_t kReactiveStep = 15;

void MouseWave(const LightSetting& setting, EffectState& state, std::span<LedColour> leds);
// The caller steps the phase and lights and moves the ring first (IgniteRingLeds,
// RotateRing).
void MouseGroupRun(const LightSetting& setting, EffectState& state, std::span<LedColour> leds);
// keyStates holds one state per LED; LEDs beyond it stay idle.
void MouseReactive(const LightSetting& setting, EffectState& state, std::span<uint8_t> keyStates,
                   std::span<LedColour> leds);
// A button press in the reactive mode: every LED at full level, rising, at a colour
// position drawn from `random` (called once per LED).
template <typename Random>
void IgniteMouseLeds(EffectState& state, std::span<uint8_t> keyStates, Random&& random) {
  for (size_t i = 0; i < keyStates.size() && i < kMaxLeds; ++i) {
    keyStates[i] = kKeyRising;
    state.levels[i] = 255;
    state.colour_positions[i] = static_cast<uint8_t>(random() % 192);
  }
}

}  // namespace tr527
