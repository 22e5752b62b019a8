#pragma once
// The player of a custom light effect: a list of steps (breathing, static, flash, pause,
// wave, spectrum), each shown for its Time in milliseconds, then the next, round and round.

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "lighting/led_colour.h"
#include "profiles/light_records.h"

namespace tr527 {

// The steps of the selected custom effect with the player's position in them. The device
// owns one; `lock` is its effect list lock, taken by ReplaceEffectSteps (UI thread) and
// briefly by PlayCustomEffect (light thread). Touch the other fields only under it.
struct EffectStepList {
  std::mutex lock;
  std::vector<LedEffectStep> steps;
  int32_t index = 0;
  int32_t count = 0;
};

// The player's own state; shared by all steps, so a new step continues from the phase and
// counters the previous one left. Survives mode changes.
struct CustomPlayerState {
  LedEffectStep step{};     // copy of the current step
  uint32_t step_start = 0;  // clock value when the current step began
  int32_t frame_counter = 0;
  int32_t phase = 0;
  uint32_t flash_time = 0;
  uint8_t flash_state = 0;
  uint8_t flash_colour = 0;
  bool started = false;  // step_start holds a clock value
};

enum CustomStepMode : uint8_t {
  kStepBreathing = 0,
  kStepStatic = 1,
  kStepFlash = 2,
  kStepPause = 3,  // leaves the LEDs as they are
  kStepWave = 4,
  kStepSpectrum = 5,
};

// Installs a new step list and starts it from its first step. Takes the list's lock.
void ReplaceEffectSteps(EffectStepList& list, std::vector<LedEffectStep> steps);

// One light-thread pass of the player. setting is the device's current light setting (its
// Speed paces the flash step). Takes list.lock twice, never while painting.
void PlayCustomEffect(EffectStepList& list, CustomPlayerState& player, const LightSetting& setting,
                      std::span<LedColour> leds, uint32_t now_ms);

}  // namespace tr527
