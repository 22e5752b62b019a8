// One step of each of the mouse's own effects over its 15 LEDs, as the light thread runs
// them. The reactive mode gets a button press every 32 steps so its levels stay busy.

#include <benchmark/benchmark.h>

#include <array>
#include <span>

#include "lighting/effect_engine.h"
#include "lighting/mouse_effects.h"
#include "lighting/ring_effects.h"

namespace tr527 {
namespace {

constexpr size_t kMouseLeds = 15;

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
  std::array<LedColour, kMouseLeds> leds{};
  std::array<uint8_t, kMouseLeds> keyStates{};

  std::span<LedColour> Leds() { return leds; }
};

template <typename Step>
void RunSteps(benchmark::State& bench, Step step) {
  Fixture f;
  StartRingEffect(f.state);
  f.setting.MultiColor = static_cast<uint8_t>(bench.range(0));
  for (auto _ : bench) {
    step(f);
    benchmark::DoNotOptimize(f.leds.data());
    benchmark::ClobberMemory();
  }
  bench.SetLabel(f.setting.MultiColor ? "wheel" : "user colour");
}

void BM_MouseWave(benchmark::State& b) {
  RunSteps(b, [](Fixture& f) { MouseWave(f.setting, f.state, f.Leds()); });
}

// With the phase step and the ring's ignite and move the device does before each step.
void BM_MouseGroupRun(benchmark::State& b) {
  RunSteps(b, [](Fixture& f) {
    f.state.phase = StepPhase(f.setting.Fx, 192, f.state.phase, 1);
    IgniteRingLeds(f.state, kBaseIgnitePositions);
    RotateRing(f.state, f.setting.Fx != 0 ? 1 : 0);
    MouseGroupRun(f.setting, f.state, f.Leds());
  });
}

void BM_MouseReactive(benchmark::State& b) {
  uint32_t step = 0;
  uint32_t seed = 1;
  RunSteps(b, [&](Fixture& f) {
    if ((++step & 31) == 0)
      IgniteMouseLeds(f.state, f.keyStates, [&] { return seed = seed * 1103515245u + 12345u; });
    MouseReactive(f.setting, f.state, f.keyStates, f.Leds());
  });
}

BENCHMARK(BM_MouseWave)->Arg(0)->Arg(1)->ArgName("multi");
BENCHMARK(BM_MouseGroupRun)->Arg(0)->Arg(1)->ArgName("multi");
BENCHMARK(BM_MouseReactive)->Arg(0)->Arg(1)->ArgName("multi");

}  // namespace
}  // namespace tr527
