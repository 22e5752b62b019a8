/*
 * Holds one shared basic effect behind lock_, so the UI thread's Set and Clear and the lighting
 * thread's Run never see half-written values. Run steps the effect on a single scratch LED and
 * returns its colour together with PeriodMs, the time until the next step is due.
 */
#include "lighting/shared_light_effect.h"

#include <algorithm>
#include <span>

#include "lighting/effect_engine.h"

namespace tr527 {

void SharedLightEffect::Set(BasicEffect effect, const LightSetting& setting) {
  std::lock_guard lock(lock_);
  effect_ = effect;
  setting_ = setting;
  // Resets the effect's progress so new values start from the beginning.
  state_ = EffectState{};
}

void SharedLightEffect::Clear() {
  std::lock_guard lock(lock_);
  effect_.reset();
}

bool SharedLightEffect::Active() const {
  std::lock_guard lock(lock_);
  return effect_.has_value();
}

int SharedLightEffect::PeriodMs(BasicEffect effect, uint8_t speed) {
  switch (effect) {
    case BasicEffect::kStatic:
    case BasicEffect::kOff:
      return kSteadyPeriodMs;
    case BasicEffect::kFlash:
      // The flash keeps its own clock; stepping at the fastest row only finds the toggle.
      return kPassMs;
    case BasicEffect::kBreathing:
    case BasicEffect::kColourCycle:
      break;
  }
  // The speed row counts light-thread passes; for example, a row value of 5 gives 10 ms. A row
  // value of 0 is raised to one pass, 2 ms.
  return std::max(1, static_cast<int>(RowValue(kBaseSpeedRow, speed))) * kPassMs;
}

std::optional<SharedLightEffect::Step> SharedLightEffect::Run(uint32_t nowMs) {
  std::lock_guard lock(lock_);
  if (!effect_) return std::nullopt;
  // The effects paint spans, so a one-LED span over a local carries the single shared colour.
  LedColour one{};
  const std::span<LedColour> led(&one, 1);
  switch (*effect_) {
    case BasicEffect::kBreathing:
      EffectBreathing(setting_, state_, led);
      break;
    case BasicEffect::kStatic:
      EffectStatic(setting_, led);
      break;
    case BasicEffect::kFlash:
      EffectFlash(setting_, state_, led, nowMs);
      break;
    case BasicEffect::kColourCycle:
      EffectSpectrum(setting_, state_, led);
      break;
    case BasicEffect::kOff:
      EffectOff(led);
      break;
  }
  return Step{one, PeriodMs(*effect_, setting_.Speed)};
}

}  // namespace tr527
