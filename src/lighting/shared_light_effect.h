#pragma once
// The effect that synchronised lighting shows on every member at once: one of the five
// basic effects with the values the same-mode button shared. The UI thread sets it; the
// synchronised-lighting thread steps it and paints every member with the one colour, so
// all of them breathe, flash and cycle in step.

#include <cstdint>
#include <mutex>
#include <optional>

#include "lighting/effect_state.h"
#include "lighting/led_colour.h"
#include "lighting/light_page_rules.h"
#include "profiles/light_records.h"

namespace tr527 {

class SharedLightEffect {
 public:
  // A counted pass of a light thread lasts about this long; the speed rows count passes.
  static constexpr int kPassMs = 2;
  // Static and off change nothing between steps; a joining member still gets painted soon.
  static constexpr int kSteadyPeriodMs = 100;

  // New values start the effect from its beginning.
  void Set(BasicEffect effect, const LightSetting& setting);
  void Clear();
  bool Active() const;

  struct Step {
    LedColour colour;
    int periodMs;  // until the next step is due
  };
  // One step at clock `nowMs`; nothing while no values were shared.
  std::optional<Step> Run(uint32_t nowMs);

  // How long one step of `effect` at `speed` lasts.
  static int PeriodMs(BasicEffect effect, uint8_t speed);

 private:
  mutable std::mutex lock_;
  std::optional<BasicEffect> effect_;
  LightSetting setting_;
  EffectState state_;
};

}  // namespace tr527
