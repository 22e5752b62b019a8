// One step of each keyboard mode over a 126-LED buffer, MultiColor on and off. The reactive
// modes get a key press every 32 steps so their patterns and levels stay busy.

#include <benchmark/benchmark.h>

#include <array>
#include <span>

#include "lighting/keyboard_effects.h"

namespace tr527 {
namespace {

constexpr size_t kBenchLeds = 126;

void BM_KeyboardMode(benchmark::State& bench) {
  const int mode = static_cast<int>(bench.range(0));
  LightSetting setting;
  setting.SelectItem = static_cast<uint8_t>(mode);
  setting.Light = 5;
  setting.Fx = 1;
  setting.MultiColor = static_cast<uint8_t>(bench.range(1));
  setting.Red = 200;
  setting.Green = 100;
  setting.Blue = 50;
  EffectState effects;
  KeyboardEffectState keyboard;
  std::array<LedColour, kBenchLeds> leds{};
  ResetKeyboardEffects(effects, keyboard);
  PrepareKeyboardMode(mode, effects, keyboard);
  const KeyboardEffectContext ctx{setting, effects, keyboard, leds};
  uint32_t now = 0;
  uint32_t step = 0;
  for (auto _ : bench) {
    if ((++step & 31) == 0) KeyEventByMode(setting, effects, keyboard, 51, (step & 32) ? 1 : 2);
    RunKeyboardMode(mode, ctx, now += 2);
    benchmark::DoNotOptimize(leds.data());
    benchmark::ClobberMemory();
  }
  bench.SetLabel(setting.MultiColor ? "wheel" : "user colour");
}

void AllModes(benchmark::internal::Benchmark* b) {
  for (int mode = 1; mode <= 30; ++mode) {
    if (mode == 19) continue;  // the custom player's
    for (int multi = 0; multi <= 1; ++multi) b->Args({mode, multi});
  }
}
BENCHMARK(BM_KeyboardMode)->Apply(AllModes)->ArgNames({"mode", "multi"});

}  // namespace
}  // namespace tr527
