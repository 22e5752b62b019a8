// The spectrum of fixed packets and the band reduction of fixed frames.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "lighting/frequency_analysis.h"
#include "lighting/music_bands.h"

namespace tr527 {
namespace {

// A cosine that completes `bin` periods in 1024 values.
std::vector<int16_t> Tone(size_t count, int bin, double amplitude) {
  // The period is fixed by 1024 whatever the count, so Tone(2000, ...) runs on past one frame;
  // amplitudes must stay within int16_t after lround.
  std::vector<int16_t> v(count);
  for (size_t i = 0; i < count; ++i)
    v[i] = static_cast<int16_t>(std::lround(
        amplitude * std::cos(2 * std::numbers::pi * bin * static_cast<double>(i) / 1024.0)));
  return v;
}

// Writes each value low byte first; the cast to uint16_t keeps a negative value's two's-complement
// bits before the shift.
std::vector<uint8_t> Bytes(const std::vector<int16_t>& values) {
  std::vector<uint8_t> b;
  for (int16_t v : values) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
  }
  return b;
}

TEST(SpectrumAnalysis, MagnitudesOfFixedPackets) {
  // A full-period cosine of amplitude A gives |X| = 512 A at its bin: entry 16 A.
  struct Case {
    const char* name;
    int bin;
    double amplitude;
    // Expected entry at the tone's bin after the cap: 1000 × 16 = 16000 and 562.5 × 16 = 9000 both
    // come out as 8192.
    int expected;
  } cases[] = {
      {"quiet tone", 37, 100, 1600},
      {"loud tone capped at 8192", 37, 1000, 8192},
      {"a magnitude of 9000 is sent as 8192", 100, 9000.0 / 16, 8192},
      {"highest bin", 499, 200, 3200},
  };
  SpectrumAnalyser analyser;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpectrumFrame frame{};
    analyser.Analyse(Tone(1024, c.bin, c.amplitude), frame);
    // A tolerance of 1 allows for the tone's samples being rounded to integers.
    EXPECT_NEAR(frame[static_cast<size_t>(c.bin)], c.expected, 1);
    EXPECT_EQ(frame[0], 0);
    for (size_t k = 1; k < frame.size(); ++k) {
      if (k != static_cast<size_t>(c.bin)) {
        EXPECT_LE(frame[k], 3) << k;  // rounding to 16 bits leaks a little
      }
    }
  }
}

// A constant 30000 puts all its energy at bin 0, yet entry 0 stays 0 and nothing spreads into
// entry 1.
TEST(SpectrumAnalysis, EntryZeroIsZeroForAConstantSignal) {
  SpectrumAnalyser analyser;
  SpectrumFrame frame{};
  analyser.Analyse(std::vector<int16_t>(1024, 30000), frame);
  EXPECT_EQ(frame[0], 0);
  EXPECT_EQ(frame[1], 0);
}

TEST(SpectrumAnalysis, PacketLengthsNeverReadBeyondThePacket) {
  // Each packet lives in a heap block of exactly its size, so a read past its end is caught;
  // the expected frame is that of the packet's values zero-padded or cut to 1024.
  struct Case {
    const char* name;
    size_t bytes;
  } cases[] = {
      {"10 ms of 48 kHz stereo (960 values)", 1920},
      {"odd byte count: the last byte is no value", 1921},
      {"exactly 1024 values", 2048},
      {"longer packet: only the first 1024 values", 4000},
      {"one byte", 1},
      {"empty", 0},
  };
  SpectrumAnalyser analyser;
  const std::vector<int16_t> tone = Tone(2000, 21, 3000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> full = Bytes(tone);
    // One byte is allocated for the empty case, but the span handed on still has length c.bytes.
    auto packet = std::make_unique<uint8_t[]>(c.bytes ? c.bytes : 1);
    std::copy_n(full.begin(), c.bytes, packet.get());
    SpectrumFrame got{};
    analyser.AnalyseBytes({packet.get(), c.bytes}, got);

    std::vector<int16_t> padded(1024, 0);
    // c.bytes / 2 drops an odd last byte, so 1921 bytes give 960 values like 1920; 4000 bytes give
    // 2000 values, cut to 1024.
    std::copy_n(tone.begin(), std::min<size_t>(c.bytes / 2, 1024), padded.begin());
    SpectrumFrame want{};
    analyser.Analyse(padded, want);
    EXPECT_EQ(got, want);
  }
}

SpectrumFrame FrameWith(std::initializer_list<std::pair<size_t, int32_t>> bins) {
  SpectrumFrame f{};
  for (auto [k, v] : bins) f[k] = v;
  return f;
}

TEST(MusicBands, ReductionOfFixedFrames) {
  // Bins 4 and 124 hold large values but lie outside bands 0 and 24, so the expected bands leave
  // them out.
  const SpectrumFrame loud = FrameWith({{0, 8192},
                                        {1, 800},
                                        {3, 400},
                                        {4, 9999},
                                        {6, 1200},
                                        {120, 4000},
                                        {123, 4000},
                                        {124, 8000},
                                        {499, 8192}});
  const SpectrumFrame silent{};
  // One call's input (frame, keyboard rows, whether the keyboard entry is selected) and what must
  // follow: bands 0, 1 and 24 and whether the feed was written.
  struct Step {
    const SpectrumFrame* frame;
    int rows;
    bool selected;
    std::array<uint32_t, 3> bands;  // 0, 1 and 24
    bool fed;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      // band 0 takes bins 0-3 (bin 4 never), band 1 bins 5-8, band 24 bins 120-123.
      {"first frame: d is the frame; bins 4 and above 123 take no part",
       {{&loud, 1, true, {(8192 + 800 + 400) / 4, 1200 / 4, 8000 / 4}, false}}},
      {"equal frames give d = 0: a quarter of the values",
       {{&loud, 1, true, {2348, 300, 2000}, false}, {&loud, 1, true, {587, 75, 500}, false}}},
      {"silence after music: d first the old frame, then a quarter per frame to 0",
       {{&loud, 1, true, {2348, 300, 2000}, false},
        {&silent, 1, true, {(2348 + 9392) / 4, (300 + 1200) / 4, (2000 + 8000) / 4}, false},
        {&silent, 1, true, {733, 93, 625}, true},
        {&silent, 1, true, {183, 23, 156}, false},
        {&silent, 1, true, {45, 5, 39}, false},
        {&silent, 1, true, {11, 1, 9}, true}}},
      {"two keyboard rows repeat the band step",
       {{&loud, 2, true, {(2348 + 9392) / 4, (300 + 1200) / 4, (2000 + 8000) / 4}, false}}},
      {"no keyboard row: nothing changes but the counter",
       {{&loud, 0, true, {0, 0, 0}, false},
        {&loud, 0, true, {0, 0, 0}, false},
        {&loud, 0, true, {0, 0, 0}, false},
        {&silent, 1, true, {9392 / 4, 1200 / 4, 8000 / 4}, true}}},
      {"mouse entry selected: bands go on, nothing is fed",
       {{&loud, 1, false, {2348, 300, 2000}, false},
        {&silent, 1, false, {2935, 375, 2500}, false},
        {&silent, 1, false, {733, 93, 625}, false},
        {&silent, 1, true, {183, 23, 156}, false}}},
  };
  // Each band follows b = (b + d) / 4, d being the total change of its bins from the frame before:
  // 9392 = 8192 + 800 + 400, so silence after loud gives (2348 + 9392) / 4 = 2935, then 733, 183,
  // 45 and 11 while d stays 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MusicBands bands;
    int index = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(index++);
      SpectrumFrame feed;
      // Filling with -1 makes a written feed show both the 25 band entries and the zeros after
      // them.
      feed.fill(-1);
      const bool fed = bands.OnSpectrumFrame(*s.frame, s.rows, s.selected, feed);
      EXPECT_EQ(bands.Bands()[0], s.bands[0]);
      EXPECT_EQ(bands.Bands()[1], s.bands[1]);
      EXPECT_EQ(bands.Bands()[24], s.bands[2]);
      ASSERT_EQ(fed, s.fed);
      if (fed) {
        for (size_t l = 0; l < 25; ++l) EXPECT_EQ(feed[l], static_cast<int32_t>(bands.Bands()[l]));
        for (size_t l = 25; l < feed.size(); ++l) ASSERT_EQ(feed[l], 0);
      }
    }
  }
}

// With one keyboard row and the entry selected on every call, the feed goes out on calls 3, 6 and
// 9 only.
TEST(MusicBands, EveryThirdFrameReachesTheKeyboard) {
  MusicBands bands;
  const SpectrumFrame f = FrameWith({{1, 100}});
  std::vector<int> fedAt;
  for (int i = 1; i <= 9; ++i) {
    SpectrumFrame feed;
    if (bands.OnSpectrumFrame(f, 1, true, feed)) fedAt.push_back(i);
  }
  EXPECT_EQ(fedAt, (std::vector<int>{3, 6, 9}));
}

}  // namespace
}  // namespace tr527
