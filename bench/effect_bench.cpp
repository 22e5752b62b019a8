// One step of each software effect over a full 170-LED buffer.

#include <benchmark/benchmark.h>

#include <array>
#include <span>
#include <vector>

#include "lighting/custom_effect_player.h"
#include "lighting/effect_engine.h"
#include "lighting/light_list.h"
#include "lighting/ring_effects.h"

namespace tr527 {
namespace {

// Shared inputs for the single-buffer effects: one fixed setting, the effect state, a
// kMaxLeds-long colour buffer and a simulated clock.
struct Fixture {
  LightSetting setting{.SelectItem = 6,
                       .Light = 5,
                       .Speed = 5,
                       .Fx = 1,
                       .MultiColor = 1,
                       .Red = 200,
                       .Green = 100,
                       .Blue = 50};
  EffectState state{};
  std::array<LedColour, kMaxLeds> leds{};
  uint32_t now = 0;

  std::span<LedColour> Leds() { return leds; }
  // Adds 2 before returning, so the first call gives 2, the second 4, and so on.
  uint32_t Tick() { return now += 2; }  // a pass every 2 ms
};

// One fixture lives across all iterations, so effects with state carry their phase forward from
// step to step. StartRingEffect runs once, before timing begins. DoNotOptimize and ClobberMemory
// keep the compiler from dropping the LED writes.
template <typename Step>
void RunSteps(benchmark::State& bench, Step step) {
  Fixture f;
  StartRingEffect(f.state);
  for (auto _ : bench) {
    step(f);
    benchmark::DoNotOptimize(f.leds.data());
    benchmark::ClobberMemory();
  }
}

void BM_Breathing(benchmark::State& b) {
  RunSteps(b, [](Fixture& f) { EffectBreathing(f.setting, f.state, f.Leds()); });
}
void BM_BreathingFourColours(benchmark::State& b) {
  RunSteps(b, [](Fixture& f) { EffectBreathingFourColours(f.setting, f.state, f.Leds()); });
}
void BM_Static(benchmark::State& b) {
  RunSteps(b, [](Fixture& f) { EffectStatic(f.setting, f.Leds()); });
}
void BM_Spectrum(benchmark::State& b) {
  RunSteps(b, [](Fixture& f) { EffectSpectrum(f.setting, f.state, f.Leds()); });
}
void BM_Flash(benchmark::State& b) {
  RunSteps(b, [](Fixture& f) { EffectFlash(f.setting, f.state, f.Leds(), f.Tick()); });
}
void BM_FlashFourColours(benchmark::State& b) {
  RunSteps(b, [](Fixture& f) { EffectFlashFourColours(f.setting, f.state, f.Leds(), f.Tick()); });
}
void BM_Off(benchmark::State& b) {
  RunSteps(b, [](Fixture& f) { EffectOff(f.Leds()); });
}
void BM_RingWave(benchmark::State& b) {
  RunSteps(b, [](Fixture& f) { RingWave(kHeadsetRing, f.setting, f.state, f.Leds()); });
}
void BM_RingWaveShortCurve(benchmark::State& b) {
  RunSteps(b, [](Fixture& f) {
    // This assignment sits inside the timed step, so its cost is part of the figure.
    f.setting.MultiColor = 0;
    RingWave(kMousepadRing, f.setting, f.state, f.Leds());
  });
}
void BM_RingMirroredRun(benchmark::State& b) {
  RunSteps(b, [](Fixture& f) { RingMirroredRun(f.setting, f.state, f.Leds()); });
}
void BM_RingChase(benchmark::State& b) {
  RunSteps(b, [](Fixture& f) { RingChase(f.setting, f.state, f.Leds()); });
}
void BM_DecayAllLeds(benchmark::State& b) {
  RunSteps(b, [](Fixture& f) {
    // The ignite runs again on every iteration, so the figure covers it together with the decay
    // call for each of the kMaxLeds LEDs.
    IgniteRingLeds(f.state, static_cast<int>(kRingSize));
    for (int i = 0; i < static_cast<int>(kMaxLeds); ++i) DecayLedLevel(f.state, i, 0);
  });
}

// Every LED with a light-list entry, the five modes in turn.
void BM_RunLightList(benchmark::State& b) {
  // One entry per LED, with mode and speed cycling with the index. For example, LED 7 gets mode 2
  // and speed 2.
  std::vector<LightAreaEntry> list(kMaxLeds);
  for (size_t i = 0; i < list.size(); ++i) {
    list[i] = LightAreaEntry{.mode = static_cast<uint8_t>(i % 5),
                             .brightness = 5,
                             .speed = static_cast<uint8_t>(i % 5),
                             .multicolour = 1,
                             .red = 10,
                             .present = 1};
  }
  LightListState state;
  Fixture f;
  // The list is reset once at time 0. Ticks in the loop then start at 2.
  ResetLightList(list, state, f.Leds(), 0);
  for (auto _ : b) {
    RunLightList(list, state, f.Leds(), f.Tick(), false);
    benchmark::DoNotOptimize(f.leds.data());
    benchmark::ClobberMemory();
  }
}

void BM_PlayCustomEffect(benchmark::State& b) {
  EffectStepList steps;
  // Two wave steps of equal Time that differ only in multicolour.
  ReplaceEffectSteps(
      steps, {LedEffectStep{.mode = kStepWave, .brightness = 5, .speed = 5, .Time = 1000},
              LedEffectStep{
                  .mode = kStepWave, .brightness = 5, .speed = 5, .multicolour = 1, .Time = 1000}});
  CustomPlayerState player;
  Fixture f;
  for (auto _ : b) {
    PlayCustomEffect(steps, player, f.setting, f.Leds(), f.Tick());
    benchmark::DoNotOptimize(f.leds.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_Breathing);
BENCHMARK(BM_BreathingFourColours);
BENCHMARK(BM_Static);
BENCHMARK(BM_Spectrum);
BENCHMARK(BM_Flash);
BENCHMARK(BM_FlashFourColours);
BENCHMARK(BM_Off);
BENCHMARK(BM_RingWave);
BENCHMARK(BM_RingWaveShortCurve);
BENCHMARK(BM_RingMirroredRun);
BENCHMARK(BM_RingChase);
BENCHMARK(BM_DecayAllLeds);
BENCHMARK(BM_RunLightList);
BENCHMARK(BM_PlayCustomEffect);

}  // namespace
}  // namespace tr527
