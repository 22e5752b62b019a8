/*
 * Feeds spectrum samples and band levels into the keyboard's music state, and draws mode 29's
 * music styles and mode 30's colour from outside. FeedMusicSpectrum always stores the newest
 * samples, but in the beat-ripple style it consumes them at once: it adds to a beat accumulator
 * and starts a ripple at LED 51 when the total reaches 71. EffectMusic chooses a style by
 * AudioMode. Most styles take the samples once, turn each sample or band into a bar length through
 * MusicQuietness, and paint matrix places through MusicPainter. A lit place decays only when the
 * place beyond it toward the bar's tip is quiet, so bars shrink from the tip. The styles share
 * effects.levels, phase, colour_index and peak_flags from one step to the next.
 */
#include "lighting/keyboard_music_styles.h"

#include <algorithm>

#include "lighting/effect_engine.h"
#include "lighting/keyboard_paint.h"

namespace tr527 {

using namespace keyboard_paint;

namespace {

using Samples = std::array<int32_t, kMusicSamples>;

// Each style uses an input once: a step without a new one sees silence.
Samples TakeSamples(KeyboardMusicState& music) {
  const Samples s = music.samples;
  music.samples.fill(0);
  return s;
}

// Keeps a wheel position in 0..191 with one subtraction, so it assumes w < 192 and step < 192; for
// example, w 190 with step 10 gives 200 and then 8.
uint8_t Advance192(uint32_t w, uint32_t step) {
  w += step;
  if (w >= 192) w -= 192;
  return static_cast<uint8_t>(w);
}

// The sums of consecutive groups of samples, each divided by 3.
template <size_t N>
std::array<int32_t, N> GroupBands(const Samples& s, const std::array<int, N>& sizes) {
  std::array<int32_t, N> bands{};
  size_t i = 0;
  for (size_t b = 0; b < N; ++b) {
    int64_t sum = 0;
    // i carries over from one band to the next, so each group starts where the previous one ended.
    // The i < s.size() test ends a group early once the samples run out, which leaves the later
    // bands at 0. Every band is divided by 3 whatever its size: samples 300 and 600 give 300.
    for (int n = 0; n < sizes[b] && i < s.size(); ++n) sum += s[i++];
    bands[b] = static_cast<int32_t>(sum / 3);
  }
  return bands;
}

// Holds references to the context and its audio setting, so it must not outlive ctx. The light
// level and both colours are read once, when it is built.
class MusicPainter {
 public:
  explicit MusicPainter(const KeyboardEffectContext& ctx)
      : ctx_(ctx),
        audio_(ctx.keyboard.music.audio),
        level_(Level(ctx.setting.Light)),
        fg_{audio_.FgColorR, audio_.FgColorG, audio_.FgColorB},
        bg_{audio_.BkColorR, audio_.BkColorG, audio_.BkColorB} {}

  // With SevenColorFlags set, each bar takes the wheel colour at the given position; otherwise
  // every bar uses the single foreground colour.
  Rgb Bar(uint8_t wheel) const { return audio_.SevenColorFlags ? Wheel(wheel) : fg_; }
  uint8_t LevelOfLight() const { return level_; }

  // An empty neighbour place or one below `threshold` lets the LED behind it decay.
  bool Quiet(int column, int row, uint8_t threshold = 10) const {
    // An LED number at or above kMaxLeds counts as quiet, so the outer end of a bar always decays.
    const uint8_t led = MatrixLed(column, row);
    return led >= kMaxLeds || ctx_.effects.levels[led] < threshold;
  }

  // One matrix place: decay (when allowed), then lit (level 255) or unlit; an unlit LED
  // above 9 keeps glowing in the bar colour, below it shows the background.
  void Cell(int column, int row, bool lit, bool decays, Rgb bar, int style = 29) {
    const uint8_t led = MatrixLed(column, row);
    // Places with no effect LED are skipped. Decay runs before the paint, so a lit place goes back
    // to 255 after it has decayed.
    if (led >= kKeyboardEffectLeds) return;
    if (decays) DecayLedLevel(ctx_.effects, led, style);
    Paint(led, lit, bar);
  }

  void Paint(uint8_t led, bool lit, Rgb bar) {
    if (lit) ctx_.effects.levels[led] = 255;
    const uint8_t l = ctx_.effects.levels[led];
    // Levels 0..9 count as off and show the background at the full light level, not a dim bar
    // colour.
    if (l > 9) {
      PaintKey(ctx_.leds, led, bar, Scale(l, level_));
    } else {
      PaintKey(ctx_.leds, led, bg_, level_);
    }
  }

 private:
  const KeyboardEffectContext& ctx_;
  const AudioLightSetting& audio_;
  uint8_t level_;
  Rgb fg_;
  Rgb bg_;
};

}  // namespace

// A function-local static, so the process has one accumulator however many keyboards call
// FeedMusicSpectrum.
int32_t& ProcessBeatAccumulator() {
  static int32_t beat = 0;
  return beat;
}

void FeedMusicSpectrum(KeyboardEffectState& keyboard, uint8_t mode, const int32_t* values,
                       int count, int32_t& beat) {
  KeyboardMusicState& music = keyboard.music;
  // With null values n is 0 and copy_n copies nothing; otherwise count is clamped to
  // 0..kMusicSamples.
  const int n = values ? std::clamp(count, 0, static_cast<int>(kMusicSamples)) : 0;
  // Clearing first makes every sample past n read 0.
  music.samples.fill(0);
  std::copy_n(values, n, music.samples.begin());
  // Only the beat-ripple style consumes the samples here; the other styles take them during their
  // own step.
  if (mode != 29 || music.audio.AudioMode != 2) return;
  const Samples s = TakeSamples(music);
  int64_t sum = 0;
  for (int32_t v : s) sum += MusicQuietness500(v);
  const int64_t a = sum / static_cast<int64_t>(kMusicSamples);
  // A silent input (average 600) adds 0. An input of exactly 2000 everywhere (average 0) adds 25.
  // Anything louder maps to 500 and adds only 5. With an average of 300 the step adds 13, so six
  // steps reach 78 and fire the ripple.
  beat += static_cast<int32_t>(25 - a * 25 / 600);
  // The total goes back to 0, so any excess past 71 is dropped. Kind 1 makes RippleAtKey treat the
  // beat as a key press.
  if (beat >= 71) {
    beat = 0;
    RippleAtKey(keyboard, 51, 1);
  }
}

void FeedMusicBandLevels(KeyboardEffectState& keyboard, const int32_t* values, int count) {
  const int n = values ? std::clamp(count, 0, static_cast<int>(kBandLevels)) : 0;
  // Levels past n keep their earlier values; they are not cleared.
  std::copy_n(values, n, keyboard.music.band_levels.begin());
}

void ResetMusicState(KeyboardEffectState& keyboard) {
  KeyboardMusicState& music = keyboard.music;
  music.samples.fill(0);
  for (auto& spare : music.spare) spare.fill(0);
  // Every byte 1: each flag reads as set until its column's bottom LED has faded.
  music.peak_flags.fill(0x01010101);
}

void EffectMusic(const KeyboardEffectContext& ctx) {
  switch (ctx.keyboard.music.audio.AudioMode) {
    case 0:
      return MusicColumnBars(ctx);
    case 1:
      return MusicSplitBars(ctx);
    case 2:
      return MusicBeatRipple(ctx);
    case 3:
      return MusicRings(ctx);
    case 4:
      return MusicDrops(ctx);
    case 5:
      return MusicRowBars(ctx);
    case 6:
      return MusicAlternateRows(ctx);
    default:
      return;  // the LEDs keep their last colours
  }
}

void EffectExternalColour(const KeyboardEffectContext& ctx) {
  const auto& b = ctx.keyboard.music.band_levels;
  // static_cast keeps only the low byte of each level, so 300 becomes 44.
  const Rgb colour{static_cast<uint8_t>(b[0]), static_cast<uint8_t>(b[1]),
                   static_cast<uint8_t>(b[2])};
  PaintAll(ctx.leds, colour, Level(ctx.setting.Light));
}

void MusicColumnBars(const KeyboardEffectContext& ctx) {
  const Samples s = TakeSamples(ctx.keyboard.music);
  MusicPainter p(ctx);
  ctx.effects.phase = StepPhase(ctx.setting.Fx, 192, ctx.effects.phase, 1);
  uint8_t w = ctx.effects.phase;
  for (int c = 0; c < static_cast<int>(kMatrixColumns); ++c) {
    // One column for each of the first 23 samples. h is the top lit row: silence (600) gives 7 and
    // no row lit, 2000 gives 1 and lights rows 1..5, and 3000 gives -2 and lights every row.
    const int h = (MusicQuietness(s[static_cast<size_t>(c)]) + 100) * 6 / 600;
    // The wheel moves on 10 per column before it is used, so neighbouring columns differ in hue.
    w = Advance192(w, 10);
    for (int r = 0; r < static_cast<int>(kMatrixRows); ++r)
      p.Cell(c, r, r >= h, r == 0 || p.Quiet(c, r - 1), p.Bar(w));
  }
}

void MusicSplitBars(const KeyboardEffectContext& ctx) {
  const Samples s = TakeSamples(ctx.keyboard.music);
  MusicPainter p(ctx);
  EffectState& fx = ctx.effects;
  fx.phase = StepPhase(ctx.setting.Fx, 192, fx.phase, 1);
  // colour_index cycles through 0..24 and picks which samples the left half reads. k moves on 3
  // per row before use, so row 0 reads colour_index+3.
  fx.colour_index = StepPhase(ctx.setting.Fx, 25, fx.colour_index, 1);
  uint32_t k = fx.colour_index;
  for (int r = 0; r < static_cast<int>(kMatrixRows); ++r) {
    k += 3;
    if (k >= 25) k -= 25;
    // MusicQuietness500 is never negative, so l1 and l2 are at least 2. Columns 0 and 1, and
    // columns 20..22, are therefore never lit. Silence gives 14 for both, so nothing is lit on
    // either side.
    const int l1 = (MusicQuietness500(s[k]) + 100) * 12 / 600;
    const int l2 = (MusicQuietness500(s[static_cast<size_t>(r) + 1]) + 100) * 12 / 600;
    uint8_t w = fx.phase;
    for (int c = 0; c < static_cast<int>(kMatrixColumns); ++c) {
      w = Advance192(w, 7);
      if (c <= 8) {
        p.Cell(c, r, c >= l1, c == 0 || p.Quiet(c - 1, r), p.Bar(w));
      } else {
        p.Cell(c, r, c <= 21 - l2, c >= 21 || p.Quiet(c + 1, r), p.Bar(w));
      }
    }
  }
}

// Reads no samples here, because FeedMusicSpectrum already turned them into ripples. Levels rise
// only through IgniteColumnBits; every LED below kMaxLeds decays, and its wheel position moves on
// 9 each step.
void MusicBeatRipple(const KeyboardEffectContext& ctx) {
  MusicPainter p(ctx);
  EffectState& fx = ctx.effects;
  IgniteColumnBits(ctx.setting, fx, ctx.keyboard);
  SpreadColumnBits(ctx.keyboard);
  for (size_t i = 0; i < kMaxLeds; ++i) {
    DecayLedLevel(fx, static_cast<int>(i), 29);
    fx.colour_positions[i] = StepPhase(1, 192, fx.colour_positions[i], 9);
    p.Paint(static_cast<uint8_t>(i), false, p.Bar(fx.colour_positions[i]));
  }
}

void MusicRings(const KeyboardEffectContext& ctx) {
  const Samples s = TakeSamples(ctx.keyboard.music);
  MusicPainter p(ctx);
  EffectState& fx = ctx.effects;
  int64_t sum = 0;
  for (int32_t v : s) sum += MusicQuietness500(v);
  const int a = static_cast<int>(sum / static_cast<int64_t>(kMusicSamples));
  // At 10, rings 0..9 are lit and rings 10 and 11 decay; at 8 or less all 12 rings are lit. The
  // same value is the step passed to StepPhase.
  const int silent = a * 20 / 600;  // 0 loud … 20 silent
  fx.phase = StepPhase(ctx.setting.Fx, 192, fx.phase, static_cast<uint8_t>(silent));
  uint8_t w = fx.phase;
  for (int g = 0; g < static_cast<int>(kRingCount); ++g) {
    w = Advance192(w, 9);
    for (uint8_t entry : kCentreRings[static_cast<size_t>(g)]) {
      const uint8_t led = SnakeLedOrNone(entry);
      if (led >= kKeyboardEffectLeds) continue;
      if (g < 20 - silent) {
        p.Paint(led, true, Wheel(w));
      } else {
        // Style 0 decay; only the brightness is updated, so a fading ring keeps its last colour.
        DecayLedLevel(fx, led, 0);
        if (led < ctx.leds.size())
          ctx.leds[led].brightness = Scale(fx.levels[led], p.LevelOfLight());
      }
    }
  }
}

void MusicDrops(const KeyboardEffectContext& ctx) {
  const Samples s = TakeSamples(ctx.keyboard.music);
  MusicPainter p(ctx);
  EffectState& fx = ctx.effects;
  auto& flags = ctx.keyboard.music.peak_flags;
  fx.phase = StepPhase(ctx.setting.Fx, 192, fx.phase, 1);
  // spare counts calls. colour_index is passed to StepPhase once every 11 calls, on the call that
  // finds spare at 11.
  if (fx.spare > 10) {
    fx.spare = 0;
    fx.colour_index = StepPhase(ctx.setting.Fx, 25, fx.colour_index, 0);
  }
  fx.spare = static_cast<uint8_t>(fx.spare + 1);
  uint32_t index = fx.colour_index;
  for (int c = 0; c < static_cast<int>(kMatrixColumns); ++c) {
    index = index == 24 ? 0 : index + 1;
    if (index > 24) index -= 24;
    // Same height rule as the column bars: the drop starts at row h.
    const int h = (MusicQuietness(s[index]) + 100) * 6 / 600;
    int32_t& flag = flags[static_cast<size_t>(c)];
    for (int r = 0; r < static_cast<int>(kMatrixRows); ++r) {
      // A column gets a new drop only after its row 5 LED has fallen below 10.
      if (flag != 0 && p.Quiet(c, 5)) flag = 0;
      const uint8_t led = MatrixLed(c, r);
      if (led >= kKeyboardEffectLeds) continue;
      if (r == 0 || p.Quiet(c, r - 1, 5)) DecayLedLevel(fx, led, 29);
      p.Paint(led, false, p.Bar(fx.colour_positions[led]));
      // Only the first row at or below h takes the drop. After that the flag blocks the other
      // rows, and later steps, until the clear above.
      if (r >= h && flag == 0) {
        fx.levels[led] = 255;  // shows from the next step on
        flag = 1;
      }
    }
  }
}

void MusicRowBars(const KeyboardEffectContext& ctx) {
  const Samples s = TakeSamples(ctx.keyboard.music);
  MusicPainter p(ctx);
  // These six groups use the first 24 samples.
  const auto bands = GroupBands(s, std::array<int, 6>{2, 3, 3, 4, 5, 7});
  ctx.effects.phase = StepPhase(ctx.setting.Fx, 192, ctx.effects.phase, 1);
  for (int r = 0; r < static_cast<int>(kMatrixRows); ++r) {
    // Row 0 takes the last band (7 samples) and row 5 the first. Silence gives -3, so nothing is
    // lit; a band quietness of 0 gives 20, lighting columns 0..20 from the left.
    const int length = 23 - (MusicQuietness500(bands[static_cast<size_t>(5 - r)]) + 100) * 23 / 600;
    uint8_t w = ctx.effects.phase;
    for (int c = 0; c < static_cast<int>(kMatrixColumns); ++c) {
      w = Advance192(w, 3);
      p.Cell(c, r, c <= length, c > 20 || p.Quiet(c + 1, r), p.Bar(w));
    }
  }
}

void MusicAlternateRows(const KeyboardEffectContext& ctx) {
  const Samples s = TakeSamples(ctx.keyboard.music);
  MusicPainter p(ctx);
  EffectState& fx = ctx.effects;
  // These six groups use the first 21 samples.
  const auto bands = GroupBands(s, std::array<int, 6>{2, 2, 3, 4, 5, 5});
  fx.phase = StepPhase(ctx.setting.Fx, 192, fx.phase, 1);
  fx.colour_index = StepPhase(ctx.setting.Fx, 25, fx.colour_index, 1);
  for (int r = 0; r < static_cast<int>(kMatrixRows); ++r) {
    // Silence gives 23 and quietness 0 gives 0. Even rows light columns from length up to 22; odd
    // rows light columns 0 up to 23 - length. With length 12, an odd row lights 0..11.
    const int length = MusicQuietness500(bands[static_cast<size_t>(r)]) * 23 / 600;
    // Each row starts again at the shared phase.
    uint8_t w = fx.phase;
    const bool odd = (r % 2) != 0;
    for (int c = 0; c < static_cast<int>(kMatrixColumns); ++c) {
      const uint8_t led = MatrixLed(c, r);
      if (led >= kKeyboardEffectLeds) continue;
      const bool lit = odd ? c <= 23 - length : c >= length;
      const bool decays = odd ? (c > 20 || p.Quiet(c + 1, r)) : (c <= 1 || p.Quiet(c - 1, r));
      if (decays) DecayLedLevel(fx, led, 29);
      // Only an LED that shows the bar colour moves the wheel on.
      if (lit || fx.levels[led] > 9) w = Advance192(w, 2);
      p.Paint(led, lit, p.Bar(w));
    }
  }
}

}  // namespace tr527
