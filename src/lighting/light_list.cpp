/*
 * Paints the per-LED light list over colours the main effect has already set. RunLightList runs
 * five passes, one per list mode. Each pass walks the entries up to the smallest of the list, the
 * LED buffer and kMaxLeds, and paints only LEDs whose entry has that pass's mode. Breathing,
 * colour cycle and flash keep per-LED counters in LightListState, indexed like the list, so their
 * reset must run before their first pass after the list changes; ResetLightList runs only those
 * three with reset on. Flash advances its timers for every entry, whatever its mode.
 */
#include "lighting/light_list.h"

#include <algorithm>

#include "lighting/effect_engine.h"
#include "lighting/effect_tables.h"

namespace tr527 {

namespace {

size_t UsedEntries(std::span<const LightAreaEntry> list, std::span<LedColour> leds) {
  // The smallest of the three bounds, so any index below it is valid in both spans and stays under
  // kMaxLeds.
  return std::min({list.size(), leds.size(), kMaxLeds});
}

Rgb EntryColour(const LightAreaEntry& entry) { return Rgb{entry.red, entry.green, entry.blue}; }

}  // namespace

void LightListBreathing(std::span<const LightAreaEntry> list, LightListState& state,
                        std::span<LedColour> leds, bool reset) {
  // Reset clears every state slot, not only those of breathing entries, so an entry that switches
  // to breathing later also starts from phase 0 and colour 0.
  if (reset) {
    for (LightListLedState& led : state.leds) {
      led.breath_phase = 0;
      led.breath_colour = 0;
    }
  }
  const size_t n = UsedEntries(list, leds);
  for (size_t i = 0; i < n; ++i) {
    const LightAreaEntry& entry = list[i];
    if (entry.mode != kLightListBreathing || entry.present == 0) continue;
    LightListLedState& led = state.leds[i];
    // The colour is chosen before the phase steps below, so a colour change made at the wrap first
    // shows on the next pass.
    const Rgb colour = entry.multicolour ? Wheel(led.breath_colour) : EntryColour(entry);
    // At speed 0 each pass adds 4, so the phase goes 4, 8, … and resets on reaching 128 after 32
    // passes. At speed 12 it adds 16 and resets after 8 passes.
    led.breath_phase = static_cast<uint8_t>(led.breath_phase + entry.speed + 4);
    if (led.breath_phase >= 128) {
      led.breath_phase = 0;
      led.breath_colour = static_cast<uint8_t>(led.breath_colour + 1);
      // Back to 191, not 0: later breaths alternate between 191 and 192.
      if (led.breath_colour > 192) led.breath_colour = 191;
    }
    // The breath value for the phase is combined by Scale with the entry's own brightness level.
    PaintLed(leds[i], colour, Scale(Breath(led.breath_phase), Level(entry.brightness)));
  }
}

void LightListStatic(std::span<const LightAreaEntry> list, std::span<LedColour> leds) {
  const size_t n = UsedEntries(list, leds);
  for (size_t i = 0; i < n; ++i) {
    // Static ignores present, unlike breathing and colour cycle, and keeps no per-LED state.
    if (list[i].mode == kLightListStatic) {
      PaintLed(leds[i], EntryColour(list[i]), Level(list[i].brightness));
    }
  }
}

void LightListColourCycle(std::span<const LightAreaEntry> list, LightListState& state,
                          std::span<LedColour> leds, bool reset) {
  const size_t n = UsedEntries(list, leds);
  for (size_t i = 0; i < n; ++i) {
    const LightAreaEntry& entry = list[i];
    if (entry.mode != kLightListColourCycle || entry.present == 0) continue;
    LightListLedState& led = state.leds[i];
    // Reset is applied per entry here, so only entries in colour-cycle mode get a cleared counter
    // and a new target from the base speed row.
    if (reset) {
      led.cycle_counter = 0;
      led.cycle_colour = 0;
      led.cycle_target = RowValue(kBaseSpeedRow, entry.speed);
    }
    led.cycle_counter = static_cast<uint8_t>(led.cycle_counter + 1);
    // >=: a target of 0 (fastest speeds) advances on every pass.
    if (led.cycle_counter >= led.cycle_target) {
      led.cycle_counter = 0;
      led.cycle_colour = static_cast<uint8_t>(led.cycle_colour + 1);
      // Colour positions run 0 to 191, then wrap to 0. With a target of 3, the counter goes 1, 2,
      // 3, and the colour steps on every third pass.
      if (led.cycle_colour >= 192) led.cycle_colour = 0;
    }
    PaintLed(leds[i], Wheel(led.cycle_colour), Level(entry.brightness));
  }
}

void LightListFlash(std::span<const LightAreaEntry> list, LightListState& state,
                    std::span<LedColour> leds, uint32_t now_ms, bool reset) {
  // Timekeeping is bounded by the list and kMaxLeds only, not by the LED buffer, so entries past
  // the LEDs still keep time.
  const size_t n = std::min(list.size(), kMaxLeds);
  if (reset) {
    for (size_t i = 0; i < n; ++i) {
      LightListLedState& led = state.leds[i];
      led.flash_time = 0;
      led.flash_colour = 0;
      led.flash_state = 0;
      // The period is read from the speed only at reset, so a speed change takes effect after the
      // next reset.
      led.flash_period = FlashPeriodMs(list[i].speed);
    }
  }
  // Every entry keeps time, whatever its mode.
  for (size_t i = 0; i < n; ++i) {
    LightListLedState& led = state.leds[i];
    // On each toggle the multicolour position moves 14 along the 192-step wheel and wraps to 0, so
    // 182 + 14 becomes 0, not 4.
    if (ToggleFlash(led.flash_state, led.flash_time, led.flash_period, now_ms)) {
      led.flash_colour = static_cast<uint8_t>(led.flash_colour + 14);
      if (led.flash_colour >= 192) led.flash_colour = 0;
    }
  }
  const size_t painted = UsedEntries(list, leds);
  for (size_t i = 0; i < painted; ++i) {
    const LightAreaEntry& entry = list[i];
    if (entry.mode != kLightListFlash) continue;
    const LightListLedState& led = state.leds[i];
    // Flash state 0 is the dark half of the flash, painted black at level 0.
    if (led.flash_state == 0) {
      PaintLed(leds[i], Rgb{}, 0);
    } else {
      const Rgb colour = entry.multicolour ? Wheel(led.flash_colour) : EntryColour(entry);
      PaintLed(leds[i], colour, Level(entry.brightness));
    }
  }
}

void LightListOff(std::span<const LightAreaEntry> list, std::span<LedColour> leds) {
  const size_t n = UsedEntries(list, leds);
  for (size_t i = 0; i < n; ++i) {
    if (list[i].mode == kLightListOff) PaintLed(leds[i], Rgb{}, 0);
  }
}

void RunLightList(std::span<const LightAreaEntry> list, LightListState& state,
                  std::span<LedColour> leds, uint32_t now_ms, bool reset) {
  // Each entry has one mode, so each LED is painted by at most one of these passes. LEDs whose
  // entry has a mode outside 0-4 keep the main effect's colour.
  LightListBreathing(list, state, leds, reset);
  LightListStatic(list, leds);
  LightListColourCycle(list, state, leds, reset);
  LightListFlash(list, state, leds, now_ms, reset);
  LightListOff(list, leds);
}

void ResetLightList(std::span<const LightAreaEntry> list, LightListState& state,
                    std::span<LedColour> leds, uint32_t now_ms) {
  // Each of these calls also steps and paints, so the reset itself counts as one pass of
  // breathing, flash and colour cycle. Static and off LEDs are not painted here.
  LightListBreathing(list, state, leds, true);
  LightListFlash(list, state, leds, now_ms, true);
  LightListColourCycle(list, state, leds, true);
}

bool LightListAnimates(std::span<const LightAreaEntry> list) {
  // Flash counts even when present is 0, as LightListFlash paints it without checking present.
  return std::any_of(list.begin(), list.end(), [](const LightAreaEntry& entry) {
    return entry.mode == kLightListFlash ||
           (entry.present != 0 &&
            (entry.mode == kLightListBreathing || entry.mode == kLightListColourCycle));
  });
}

}  // namespace tr527
