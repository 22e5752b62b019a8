// The music lighting's work per captured packet: the spectrum of 10 ms of 48 kHz stereo
// (960 values, zero-padded to 1024), the band reduction, and one music style step.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "lighting/frequency_analysis.h"
#include "lighting/keyboard_music_styles.h"
#include "lighting/music_bands.h"

namespace tr527 {
namespace {

// Builds a little-endian 16-bit PCM packet holding a 440 Hz and a 3100 Hz tone. The peak sum of
// 11000 fits int16. The function returns two bytes per value, so 960 values give 1920 bytes.
std::vector<uint8_t> Packet(size_t values) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < values; ++i) {
    // Integer division by 2 makes each pair of values share one instant, giving identical left and
    // right samples. For example, i = 2 and i = 3 both use t = 1/48000 s.
    const double t = static_cast<double>(i / 2) / 48000.0;
    const auto v = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * t) +
                                        3000 * std::sin(2 * std::numbers::pi * 3100 * t));
    bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
  }
  return bytes;
}

void BM_SpectrumOfTenMsPacket(benchmark::State& state) {
  SpectrumAnalyser analyser;
  const std::vector<uint8_t> packet = Packet(960);
  // The frame is reused on every iteration; only the analysis is timed, not any allocation.
  SpectrumFrame frame{};
  for (auto _ : state) {
    analyser.AnalyseBytes(packet, frame);
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_SpectrumOfTenMsPacket);

void BM_SpectrumAndBands(benchmark::State& state) {
  SpectrumAnalyser analyser;
  MusicBands bands;
  const std::vector<uint8_t> packet = Packet(960);
  SpectrumFrame frame{};
  SpectrumFrame feed{};
  for (auto _ : state) {
    analyser.AnalyseBytes(packet, frame);
    benchmark::DoNotOptimize(bands.OnSpectrumFrame(frame, 1, true, feed));
  }
}
BENCHMARK(BM_SpectrumAndBands);

void BM_MusicStyleStep(benchmark::State& state) {
  LightSetting setting;
  setting.Light = 5;
  setting.Fx = 1;
  EffectState effects;
  KeyboardEffectState keyboard;
  // DenseRange(0, 6) registers seven runs, one for each AudioMode value from 0 to 6.
  keyboard.music.audio.AudioMode = static_cast<uint8_t>(state.range(0));
  keyboard.music.audio.SevenColorFlags = 1;
  std::array<LedColour, kMaxLeds> leds{};
  std::array<int32_t, 25> samples{};
  int32_t beat = 0;
  int n = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<int32_t>((n * 37 + i * 101) % 2600);
    ++n;
    FeedMusicSpectrum(keyboard, 29, samples.data(), 25, beat);
    EffectMusic({setting, effects, keyboard, leds});
    benchmark::DoNotOptimize(leds.data());
  }
}
BENCHMARK(BM_MusicStyleStep)->DenseRange(0, 6);

}  // namespace
}  // namespace tr527
