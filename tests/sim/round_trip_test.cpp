// Each device answered through the command channel the application uses, over the
// virtual bus: what is written reads back, and reads return the device's memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sim/sim_test_support.h"

namespace tr527::sim {
namespace {

using namespace tr527::link;
using testing::OpenChannel;
using testing::Pattern;

// Each test gets a new bus folder and a simulator with every family plugged on both links. bus_ is
// declared before sim_, so the folder string is set before sim_ is built from it.
class RoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp failing leaves the folder empty, which would make every test here meaningless.
    ASSERT_FALSE(bus_.folder().empty());
    for (Family f : kAllFamilies) ASSERT_TRUE(sim_.Plug(f, LinkChoice::kBoth));
  }
  testing::TempBus bus_;
  Simulator sim_{bus_.folder()};
};

// Settings, information block and power block: every family has them.
TEST_F(RoundTripTest, SettingsInfoAndPowerOfEveryFamily) {
  struct Case {
    Family family;
    uint32_t writeBase;
    size_t writeCount;
    uint32_t readBase;
  };
  // For each family, the write starts at twice a per-family stride (33, 128 or 64) and is read
  // back from the same base.
  for (const Case& c :
       {Case{Family::kKeyboard, 2 * 33, 34, 2 * 33}, Case{Family::kMouse, 2 * 128, 71, 2 * 128},
        Case{Family::kMousepad, 2 * 64, 21, 2 * 64}, Case{Family::kHeadset, 2 * 64, 21, 2 * 64}}) {
    SCOPED_TRACE(std::string(FamilyName(c.family)));
    SimDevice& device = sim_.device(c.family);
    auto channel = OpenChannel(device, LinkKind::kCable);
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->ConfigBegin(), kCommandOk);
    uint8_t info[kDeviceInfoSize] = {};
    EXPECT_EQ(channel->ReadDeviceInfo(info), kCommandOk);
    EXPECT_EQ(info[5], KeySlotCount(c.family));

    // The pattern is seeded with the byte count, so each family writes different bytes.
    const auto data = Pattern(c.writeCount, static_cast<uint8_t>(c.writeCount));
    EXPECT_EQ(channel->WriteSettings(data.data(), data.size(), c.writeBase), kCommandOk);
    std::vector<uint8_t> back(c.writeCount);
    EXPECT_EQ(channel->ReadSettings(back.data(), back.size(), c.readBase), kCommandOk);
    EXPECT_EQ(back, data);
    const auto memory = device.Bytes(Memory::kSettings);
    // Besides reading the data back over the channel, the device memory is checked directly at
    // writeBase to prove the write landed at that offset.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), memory.begin() + c.writeBase));

    device.SetPower(42, 1, 2);
    uint8_t power[6] = {};
    EXPECT_EQ(channel->ReadPower(power, 6, 0), kCommandOk);
    EXPECT_EQ(std::vector<uint8_t>(power, power + 6), device.Bytes(Memory::kPower));
    EXPECT_EQ(power[0], 42);
    // ConfigBegin and ConfigEnd bracket the session, and each is counted exactly once on the
    // device.
    EXPECT_EQ(channel->ConfigEnd(), kCommandOk);
    EXPECT_EQ(device.Counters().configBegin, 1u);
    EXPECT_EQ(device.Counters().configEnd, 1u);
  }
}

TEST_F(RoundTripTest, KeyboardTablesColoursFramesAndMacros) {
  SimDevice& keyboard = sim_.device(Family::kKeyboard);
  // Both links reach the same keyboard, so the light control counter ends at 2, one per pass.
  for (LinkKind link : {LinkKind::kCable, LinkKind::kReceiver}) {
    SCOPED_TRACE(std::string(LinkName(link)));
    auto channel = OpenChannel(keyboard, link);
    ASSERT_TRUE(channel);
    uint8_t info[kDeviceInfoSize] = {};
    ASSERT_EQ(channel->ReadDeviceInfo(info), kCommandOk);
    const size_t n = info[5];
    // SetTableSize returns 1 on success; the size 3n has to be set before the key table calls,
    // which take only a buffer.
    ASSERT_EQ(channel->SetTableSize(static_cast<uint16_t>(3 * n)), 1);
    std::vector<uint8_t> table(3 * n), leds(n);
    EXPECT_EQ(channel->ReadKeyTable(table.data()), kCommandOk);
    EXPECT_EQ(table, keyboard.Bytes(Memory::kKeyTable));
    EXPECT_EQ(channel->ReadKeyTableB(leds.data()), kCommandOk);
    EXPECT_EQ(leds, keyboard.Bytes(Memory::kLedPositions));

    // Reversing the bytes gives a table that differs from the factory one, so the check against
    // device memory shows the write replaced it.
    std::reverse(table.begin(), table.end());
    EXPECT_EQ(channel->WriteKeyTable(table.data(), 0), kCommandOk);
    EXPECT_EQ(keyboard.Bytes(Memory::kKeyTable), table);
    const auto second = Pattern(3 * n, 3);
    EXPECT_EQ(channel->WriteKeyTableB(second.data(), 0), kCommandOk);
    EXPECT_EQ(keyboard.Bytes(Memory::kKeyTableB), second);

    const auto colours = Pattern(3 * n, 9);
    EXPECT_EQ(channel->WriteKeyColours(colours.data(), colours.size(), 3, 512), kCommandOk);
    std::vector<uint8_t> coloursBack(3 * n);
    EXPECT_EQ(channel->ReadKeyColours(coloursBack.data(), coloursBack.size(), 3, 512), kCommandOk);
    EXPECT_EQ(coloursBack, colours);

    // The frame count is taken as a baseline because the cable pass has already shown one frame.
    const uint32_t framesBefore = keyboard.Counters().frames;
    const auto frame = Pattern(3 * n, 1);
    // Light control is switched on before the frame, since the firmware refuses frames until then.
    EXPECT_EQ(channel->LightControlOn(), kCommandOk);
    EXPECT_EQ(channel->LightFrame(frame.data(), frame.size()), kCommandOk);
    EXPECT_EQ(keyboard.Counters().frames, framesBefore + 1);
    EXPECT_EQ(keyboard.Bytes(Memory::kFrame), frame);

    const auto macros = Pattern(300, 5);
    EXPECT_EQ(channel->WriteMacros(macros.data(), macros.size()), kCommandOk);
    const auto area = keyboard.Bytes(Memory::kMacros);
    EXPECT_TRUE(std::equal(macros.begin(), macros.end(), area.begin()));
    EXPECT_TRUE(channel->QueryWireless());
  }
  EXPECT_EQ(keyboard.Counters().lightControlOn, 2u);
}

TEST_F(RoundTripTest, MouseKeyTableMacrosAndShootingPatterns) {
  SimDevice& mouse = sim_.device(Family::kMouse);
  auto channel = OpenChannel(mouse, LinkKind::kReceiver);
  ASSERT_TRUE(channel);
  uint8_t info[kDeviceInfoSize] = {};
  ASSERT_EQ(channel->ReadDeviceInfo(info), kCommandOk);
  // Bytes 9 and 10 of the information block are read low byte first.
  EXPECT_EQ(info[9] | info[10] << 8, 0x3325);
  ASSERT_EQ(channel->SetTableSize(static_cast<uint16_t>(3 * info[5])), 1);
  std::vector<uint8_t> table(3 * info[5]);
  EXPECT_EQ(channel->ReadKeyTable(table.data()), kCommandOk);
  EXPECT_EQ(table, mouse.Bytes(Memory::kKeyTable));
  table[0] = 0x70;
  EXPECT_EQ(channel->WriteKeyTable(table.data(), 0), kCommandOk);
  EXPECT_EQ(mouse.Bytes(Memory::kKeyTable), table);

  const auto shoot = Pattern(2920, 2);  // four guns of 180 steps
  EXPECT_EQ(channel->WriteShoot(shoot.data(), shoot.size()), kCommandOk);
  const auto area = mouse.Bytes(Memory::kShoot);
  EXPECT_TRUE(std::equal(shoot.begin(), shoot.end(), area.begin()));
  const auto macros = Pattern(148, 4);
  EXPECT_EQ(channel->WriteMacros(macros.data(), macros.size()), kCommandOk);
  EXPECT_TRUE(std::equal(macros.begin(), macros.end(), mouse.Bytes(Memory::kMacros).begin()));
}

// The mousepad refuses frames and macros and the keyboard refuses shooting patterns, each answered
// with ERR_DEVICE_REJECTED.
TEST_F(RoundTripTest, CommandsAFamilyLacksAreRejected) {
  uint8_t frame[45] = {};
  auto pad = OpenChannel(sim_.device(Family::kMousepad), LinkKind::kCable);
  ASSERT_TRUE(pad);
  EXPECT_EQ(pad->LightFrame(frame, sizeof frame), ERR_DEVICE_REJECTED);
  EXPECT_EQ(pad->WriteMacros(frame, sizeof frame), ERR_DEVICE_REJECTED);
  auto keyboard = OpenChannel(sim_.device(Family::kKeyboard), LinkKind::kCable);
  ASSERT_TRUE(keyboard);
  EXPECT_EQ(keyboard->WriteShoot(frame, sizeof frame), ERR_DEVICE_REJECTED);
  // The full 512-byte table is more than this keyboard has.
  std::vector<uint8_t> table(512);
  // No SetTableSize was called on this channel, and the read is rejected because 512 bytes exceeds
  // this keyboard's 3n-byte table.
  EXPECT_EQ(keyboard->ReadKeyTable(table.data()), ERR_DEVICE_REJECTED);
}

TEST_F(RoundTripTest, HeadsetTakesLightOutputReports) {
  SimDevice& headset = sim_.device(Family::kHeadset);
  auto channel = OpenChannel(headset, LinkKind::kCable);
  ASSERT_TRUE(channel);
  // The bytes not listed are zero, matching the 17-byte layout with values in bytes 4-10.
  uint8_t report[17] = {0xFF, 0x44, 0xAE, 0, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(channel->WiredLink().SendOutputReport(report, sizeof report), 1);
  // The output report gets no reply, so the test polls the firmware state for up to two seconds
  // until register 0x44AE appears.
  ASSERT_TRUE(
      headset.WaitUntil([](const Firmware& fw) { return fw.headsetRegisters().count(0x44AE) == 1; },
                        std::chrono::seconds(2)));
  const auto regs = headset.HeadsetRegisters();
  EXPECT_TRUE(std::equal(report, report + 17, regs.at(0x44AE).begin()));
  // The command protocol still works on the same interface.
  EXPECT_EQ(channel->ConfigBegin(), kCommandOk);
}

}  // namespace
}  // namespace tr527::sim
