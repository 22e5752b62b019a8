// What the simulated firmware takes of a light stream: the headset's light reports are
// checked byte by byte and decoded into LED colours; the keyboard shows frames only after
// the host took control of its lighting.
#include <gtest/gtest.h>

#include <vector>

#include "link/command_channel.h"
#include "sim/firmware.h"

namespace tr527::sim {
namespace {

using namespace tr527::link;

std::vector<uint8_t> LightReport(uint8_t bank, uint8_t reg, std::vector<uint8_t> values) {
  std::vector<uint8_t> r(17, 0);
  r[0] = 0xFF;
  r[1] = bank;
  r[2] = reg;
  for (size_t i = 0; i < values.size() && i < 7; ++i) r[4 + i] = values[i];
  return r;
}

bool Feed(Firmware& fw, const std::vector<uint8_t>& report) {
  Frame unused{};
  return fw.Handle(LinkKind::kCable, report.data(), report.size(), &unused);
}

TEST(LightStreamFirmware, HeadsetRefusesReportsOutsideTheLayout) {
  struct Bad {
    const char* what;
    size_t byte;
    uint8_t value;
  };
  const Bad cases[] = {
      {"byte 3 set", 3, 1},
      {"byte 11 set", 11, 1},
      {"byte 16 set", 16, 0x80},
      {"value 248 in byte 4", 4, 248},
      {"value 255 in byte 10", 10, 255},
  };
  for (const Bad& c : cases) {
    Firmware fw(Family::kHeadset);
    auto report = LightReport(0x22, 0xAA, {247, 247, 247, 247, 247, 247, 247});
    report[c.byte] = c.value;
    EXPECT_FALSE(Feed(fw, report)) << c.what;
    EXPECT_EQ(fw.counters().badLightReports, 1u) << c.what;
    EXPECT_EQ(fw.counters().headsetReports, 0u) << c.what;
    EXPECT_TRUE(fw.headsetRegisters().empty()) << c.what;
    EXPECT_EQ(fw.headsetLeds(0)[0], LedRgb{}) << c.what;
  }
}

TEST(LightStreamFirmware, HeadsetDecodesRegistersIntoLedColours) {
  Firmware fw(Family::kHeadset);
  // LEDs 0-6 from bytes 4-10 of AA/AB/AC, LEDs 7-12 from bytes 4-9 of AD/AE/AF; byte 10 of
  // the second half belongs to no LED.
  Feed(fw, LightReport(0x22, 0xAA, {1, 2, 3, 4, 5, 6, 7}));
  Feed(fw, LightReport(0x22, 0xAD, {8, 9, 10, 11, 12, 13, 7}));
  Feed(fw, LightReport(0x22, 0xAB, {20, 0, 0, 0, 0, 0, 21}));
  Feed(fw, LightReport(0x22, 0xAF, {0, 0, 0, 0, 0, 247, 21}));
  Feed(fw, LightReport(0x44, 0xAC, {30}));
  const HeadsetLeds& a = fw.headsetLeds(0);
  EXPECT_EQ(a[0], (LedRgb{1, 20, 0}));
  EXPECT_EQ(a[6], (LedRgb{7, 21, 0}));
  EXPECT_EQ(a[7], (LedRgb{8, 0, 0}));
  EXPECT_EQ(a[12], (LedRgb{13, 0, 247}));
  EXPECT_EQ(fw.headsetLeds(1)[0], (LedRgb{0, 0, 30}));
  EXPECT_EQ(fw.counters().headsetReports, 5u);
  EXPECT_EQ(fw.counters().badLightReports, 0u);
}

}  // namespace
}  // namespace tr527::sim
