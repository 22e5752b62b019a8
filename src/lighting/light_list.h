#pragma once
// The per-LED light list: entry i overrides the main effect on LED i with its own breathing,
// static colour, flash, colour cycle or darkness (modes 0-4; other modes leave the LED alone).
//
// Every function here expects the caller to hold the device's light list lock for the whole
// call: the list is replaced by the UI thread under that lock. Entries beyond the LED buffer
// (or kMaxLeds) are not used; LEDs beyond a short list keep the main effect's colours.

#include <cstdint>
#include <span>

#include "lighting/effect_state.h"
#include "lighting/led_colour.h"
#include "profiles/light_records.h"

namespace tr527 {

enum LightListMode : uint8_t {
  kLightListBreathing = 0,
  kLightListStatic = 1,
  kLightListFlash = 2,
  kLightListColourCycle = 3,
  kLightListOff = 4,
};

// One pass of the whole list, after the main effect; with reset the per-LED state of the
// breathing, colour cycle and flash parts is initialised first.
void RunLightList(std::span<const LightAreaEntry> list, LightListState& state,
                  std::span<LedColour> leds, uint32_t now_ms, bool reset);

// After the list was replaced: the breathing, flash and colour-cycle parts with reset on.
void ResetLightList(std::span<const LightAreaEntry> list, LightListState& state,
                    std::span<LedColour> leds, uint32_t now_ms);

// True when some entry changes from pass to pass (breathing, flash or colour cycle), so the
// light thread must keep running passes even while the main effect is idle.
bool LightListAnimates(std::span<const LightAreaEntry> list);

// The parts, in the order RunLightList runs them.
void LightListBreathing(std::span<const LightAreaEntry> list, LightListState& state,
                        std::span<LedColour> leds, bool reset);
void LightListStatic(std::span<const LightAreaEntry> list, std::span<LedColour> leds);
void LightListColourCycle(std::span<const LightAreaEntry> list, LightListState& state,
                          std::span<LedColour> leds, bool reset);
void LightListFlash(std::span<const LightAreaEntry> list, LightListState& state,
                    std::span<LedColour> leds, uint32_t now_ms, bool reset);
void LightListOff(std::span<const LightAreaEntry> list, std::span<LedColour> leds);

}  // namespace tr527
