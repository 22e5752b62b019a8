#include "lighting/custom_effect_player.h"

#include <algorithm>
#include <utility>

#include "lighting/effect_engine.h"
#include "lighting/effect_tables.h"

namespace tr527 {

namespace {

Rgb StepColour(const LedEffectStep& step) { return Rgb{step.red, step.green, step.blue}; }

// Phases are shared by steps with different limits; >= keeps a phase left by a wider step
// inside the table.
void AdvancePhase(int32_t& phase, int32_t limit) {
  ++phase;
  if (phase >= limit || phase < 0) phase = 0;
}

void PaintWave(const LedEffectStep& step, int32_t phase, std::span<LedColour> leds) {
  int32_t p;
  if (step.direction == 0) {
    p = phase + 1;
    if (p >= 192) p = 0;
  } else {
    p = 192 - phase;
    if (p >= 192) p = 191;
  }
  const uint8_t level = Level(step.brightness);
  if (step.multicolour) {
    for (LedColour& led : leds) {
      PaintLed(led, Wheel(static_cast<uint8_t>(p)), level);
      p += 12;
      if (p >= 192) p -= 192;
    }
    return;
  }
  // The phase runs to 191 while the short curve has 96 positions: wrap modulo 96.
  for (LedColour& led : leds) {
    p = (p + 12) % 96;
    PaintLed(led, StepColour(step), Scale(ShortBreath(static_cast<uint32_t>(p)), level));
  }
}

}  // namespace

void ReplaceEffectSteps(EffectStepList& list, std::vector<LedEffectStep> steps) {
  std::lock_guard lock(list.lock);
  list.steps = std::move(steps);
  list.index = 0;
  list.count = static_cast<int32_t>(list.steps.size());
}

void PlayCustomEffect(EffectStepList& list, CustomPlayerState& player, const LightSetting& setting,
                      std::span<LedColour> leds, uint32_t now_ms) {
  if (!player.started) {
    player.started = true;
    player.step_start = now_ms;
  }
  {
    std::lock_guard lock(list.lock);
    const auto count = static_cast<int32_t>(
        std::min<int64_t>(list.count, static_cast<int64_t>(list.steps.size())));
    if (list.index >= count || list.index < 0) list.index = 0;
    if (count <= 0) {
      EffectOff(leds);
      return;
    }
    player.step = list.steps[static_cast<size_t>(list.index)];
  }
  const LedEffectStep& step = player.step;

  ++player.frame_counter;
  const SpeedRow& row = step.mode == kStepSpectrum ? kKeyboardSecondSpeedRow : kBaseSpeedRow;
  const bool due = RowValue(row, step.speed) <= player.frame_counter;
  const uint8_t level = Level(step.brightness);

  switch (step.mode) {
    case kStepBreathing:
      if (!due) break;
      AdvancePhase(player.phase, 128);
      player.frame_counter = 0;
      PaintAll(leds, step.multicolour ? Wheel(0) : StepColour(step),
               Scale(Breath(static_cast<uint32_t>(player.phase)), level));
      break;
    case kStepStatic:
      if (!due) break;
      AdvancePhase(player.phase, 9);
      player.frame_counter = 0;
      PaintAll(leds, StepColour(step), level);
      break;
    case kStepFlash: {
      AdvancePhase(player.phase, 128);
      if (due) player.frame_counter = 0;
      if (ToggleFlash(player.flash_state, player.flash_time, FlashPeriodMs(setting.Speed),
                      now_ms)) {
        const int32_t colour = player.phase + 14;
        player.flash_colour = static_cast<uint8_t>(colour >= 192 ? 0 : colour);
      }
      if (player.flash_state == 0) {
        EffectOff(leds);
      } else {
        PaintAll(leds, step.multicolour ? Wheel(player.flash_colour) : StepColour(step), level);
      }
      break;
    }
    case kStepWave:
      if (!due) break;
      AdvancePhase(player.phase, 192);
      player.frame_counter = 0;
      PaintWave(step, player.phase, leds);
      break;
    case kStepSpectrum:
      if (!due) break;
      AdvancePhase(player.phase, 192);
      player.frame_counter = 0;
      PaintAll(leds, Wheel(static_cast<uint8_t>(player.phase)), level);
      break;
    default:  // kStepPause and unknown modes paint nothing
      break;
  }

  if (player.frame_counter >= 255) player.frame_counter = 0;

  // A negative Time from a file counts as 0 rather than as four billion milliseconds.
  const uint32_t duration = static_cast<uint32_t>(std::max<int32_t>(step.Time, 0));
  if (static_cast<uint32_t>(now_ms - player.step_start) > duration) {
    {
      std::lock_guard lock(list.lock);
      ++list.index;
      if (list.index >= list.count) list.index = 0;
    }
    player.step_start = now_ms;
  }
}

}  // namespace tr527
