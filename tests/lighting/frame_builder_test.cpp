// The bytes of one light frame: the keyboard's by frame position, the headset's twelve
// reports. The device-level tests check the same over the virtual bus; these cover the
// edges a device cannot produce.
#include "lighting/frame_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace tr527 {
namespace {

TEST(KeyboardFrame, PositionsPastTheFrameAreSkippedAndTheCountIsClamped) {
  // Under the address sanitizer, writing a position whose bytes pass byte 511 would fault.
  std::vector<LedColour> leds(4, LedColour{255, 255, 255, 255});
  const std::vector<uint8_t> positions = {169, 170, 254, 0};
  KeyboardFrame frame;
  frame.fill(0xEE);
  struct Count {
    int frameLeds;
    size_t bytes;
  };
  for (const Count& c : {Count{126, 378}, Count{170, 510}, Count{171, 510}, Count{255, 510},
                         Count{0, 0}, Count{-3, 0}}) {
    EXPECT_EQ(BuildKeyboardFrame(leds, positions, c.frameLeds, frame), c.bytes) << c.frameLeds;
  }
  EXPECT_EQ(frame[507], 254);  // position 169: bytes 507-509, the last that fit
  EXPECT_EQ(frame[509], 254);
  EXPECT_EQ(frame[510], 0);  // position 170 would have started here
  EXPECT_EQ(frame[511], 0);
  EXPECT_EQ(frame[0], 254);  // the cleared frame keeps only what this build wrote
  EXPECT_EQ(frame[3], 0);
}

TEST(KeyboardFrame, GreenRedBlueScaledByBrightness) {
  const std::vector<LedColour> leds = {{200, 100, 50, 128}, {255, 0, 1, 255}, {9, 9, 9, 0}};
  const std::vector<uint8_t> positions = {2, 255, 0};
  KeyboardFrame frame;
  ASSERT_EQ(BuildKeyboardFrame(leds, positions, 3, frame), 9u);
  const std::vector<uint8_t> sent(frame.begin(), frame.begin() + 9);
  EXPECT_EQ(sent, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 50, 100, 25}));
}

TEST(HeadsetFrame, TwelveReportsInOrderLimitedTo247WithByteTenCarriedOver) {
  std::vector<LedColour> leds(15);
  for (size_t i = 0; i < leds.size(); ++i)
    leds[i] = {static_cast<uint8_t>(10 + i), static_cast<uint8_t>(40 + i),
               static_cast<uint8_t>(70 + i), 255};
  leds[0] = {255, 255, 255, 255};  // 254 before the limit
  leds[6] = {100, 255, 128, 128};
  HeadsetFrame reports;
  BuildHeadsetFrame(leds, reports);
  const uint8_t order[12][2] = {{0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD},
                                {0x22, 0xAB}, {0x22, 0xAE}, {0x44, 0xAB}, {0x44, 0xAE},
                                {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF}};
  for (size_t r = 0; r < 12; ++r) {
    const HeadsetReport& rep = reports[r];
    SCOPED_TRACE(r);
    EXPECT_EQ(rep[0], 0xFF);
    EXPECT_EQ(rep[1], order[r][0]);
    EXPECT_EQ(rep[2], order[r][1]);
    EXPECT_EQ(rep[3], 0);
    for (size_t b = 11; b < 17; ++b) EXPECT_EQ(rep[b], 0);
    const size_t colour = r / 4;
    const bool second = r % 2 == 1;
    auto value = [&](size_t led) {
      const LedColour& c = leds[led];
      const uint8_t v = colour == 0 ? c.red : colour == 1 ? c.green : c.blue;
      return static_cast<uint8_t>(std::min(v * c.brightness >> 8, 247));
    };
    for (size_t k = 0; k < (second ? 6u : 7u); ++k)
      EXPECT_EQ(rep[4 + k], value((second ? 7 : 0) + k)) << k;
    // The six-value reports keep byte 10 of the report before: LED 6 of the same colour.
    if (second) {
      EXPECT_EQ(rep[10], reports[r - 1][10]);
    }
  }
  EXPECT_EQ(reports[0][4], 247);
  EXPECT_EQ(reports[4][4], 247);
  EXPECT_EQ(reports[1][10], 50);  // LED 6 red: 100 x 128 >> 8
  EXPECT_EQ(reports[5][10], 127);
}

TEST(HeadsetFrame, MissingLedsAreZero) {
  const std::vector<LedColour> leds = {{100, 100, 100, 255}};
  HeadsetFrame reports;
  BuildHeadsetFrame(leds, reports);
  EXPECT_EQ(reports[0][4], 99);
  EXPECT_EQ(reports[0][5], 0);
  EXPECT_EQ(reports[1][4], 0);
}

}  // namespace
}  // namespace tr527
