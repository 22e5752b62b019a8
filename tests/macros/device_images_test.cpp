// The key table and macro images a keyboard or mouse receives.

#include <gtest/gtest.h>

#include "macros/device_images.h"

namespace tr527::macros {
namespace {

KeyRecord Key(KeyAssignment a, KeyAssignment d = {0x20, 0, 0x04}) {
  KeyRecord k;
  k.assignment = a;
  k.defaultAssignment = d;
  return k;
}

std::vector<MacroEvent> Steps(int n) {
  std::vector<MacroEvent> s;
  for (int i = 0; i < n; ++i) s.push_back({10, 4 + i, i % 2 == 0, 10 * i});
  return s;
}

TEST(DeviceImages, UsedMacrosAndDeviceNumbers) {
  // Keys 3 and 7 on library macro 5, key 9 on macro 2, key 11 on a macro the library lacks.
  std::vector<KeyRecord> keys(12, Key({0x20, 0, 0x05}));
  keys[3] = Key({0x70, 5, 1});
  keys[7] = Key({0x71, 5, 3});
  keys[9] = Key({0x70, 2, 0});
  keys[11] = Key({0x70, 9, 0}, {0x20, 0, 0x2C});
  KeySlots slots;
  for (int k = 0; k < 12; ++k) slots.push_back({k, 11 - k});
  EXPECT_EQ(CollectAssignedMacros(keys, slots, 6), (std::vector<int>{5, 2}));
  const auto assigned = SlotAssignments(keys, slots, 6, 12);
  auto at = [&](int slot) {
    for (const auto& [s, a] : assigned)
      if (s == slot) return a;
    return KeyAssignment{0xEE, 0xEE, 0xEE};
  };
  EXPECT_EQ(at(8), (KeyAssignment{0x70, 0, 1}));     // key 3
  EXPECT_EQ(at(4), (KeyAssignment{0x71, 0, 3}));     // key 7
  EXPECT_EQ(at(2), (KeyAssignment{0x70, 1, 0}));     // key 9
  EXPECT_EQ(at(0), (KeyAssignment{0x20, 0, 0x2C}));  // key 11: its default
}

TEST(DeviceImages, KeyTableKeepsUnmappedSlotsAndRefusesForeignSlots) {
  const std::vector<uint8_t> base = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<std::pair<int, KeyAssignment>> assigned = {
      {1, {0xA0, 0x00, 0x00}}, {4, {0x99, 0x99, 0x99}}, {-1, {0x99, 0x99, 0x99}}};
  EXPECT_EQ(BuildKeyTable(base, 4, assigned),
            (std::vector<uint8_t>{1, 2, 3, 0xA0, 0, 0, 7, 8, 9, 10, 11, 12}));
  // More slots than the base covers: the rest reads 0; fewer: the table is cut.
  EXPECT_EQ(BuildKeyTable(base, 5, {}).size(), 15u);
  EXPECT_EQ(BuildKeyTable(base, 5, {})[14], 0);
  EXPECT_EQ(BuildKeyTable(base, 2, assigned), (std::vector<uint8_t>{1, 2, 3, 0xA0, 0, 0}));
  // Slots beyond slotCount never reach the image.
  EXPECT_TRUE(SlotAssignments({Key({0x10, 1, 0})}, {{0, 7}}, 0, 7).empty());
}

TEST(DeviceImages, MacroImageLayout) {
  const auto image = BuildMacroImage({Steps(3), Steps(5)});
  ASSERT_EQ(image.size(), 60u);
  EXPECT_EQ(MacroImageLength({Steps(3), Steps(5)}), 60u);
  const std::vector<uint8_t> header = {0xAA, 0x55, 60, 0, 2, 0, 0,  0, 0,  0,
                                       0,    0,    0,  0, 0, 0, 20, 0, 36, 0};
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 20), header);
  EXPECT_EQ(image[20], 3);  // step count of block 0
  EXPECT_EQ(image[36], 5);
  // Block 1, step 1: delay 10, type 10 "up", button 5.
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 44, image.begin() + 48),
            (std::vector<uint8_t>{10, 0, 0x0A, 5}));
}

TEST(DeviceImages, StepBytes) {
  const std::pair<MacroEvent, std::array<uint8_t, 4>> cases[] = {
      {{10, 4, true, 300}, {0x2C, 0x01, 0x8A, 0x04}},
      {{1, 0x10, false, 0}, {0, 0, 0x01, 0x10}},
      {{5, 255, true, 65535}, {0xFF, 0xFF, 0x85, 0xFF}},
      {{9, 0x80, false, 70000}, {0xFF, 0xFF, 0x09, 0x80}},
  };
  for (const auto& [e, want] : cases) EXPECT_EQ(StepBytes(e), want) << e.delay;
}

TEST(DeviceImages, AreaCapacity) {
  const std::tuple<size_t, int, int> cases[] = {{148, 1, 6},  // two macros, 30 steps, one unit
                                                {128, 1, 0}, {129, 1, 1},   {132, 1, 2},
                                                {60, 0, 16}, {4096, 32, 0}, {4100, 32, 2}};
  for (auto [length, units, want] : cases)
    EXPECT_EQ(MacroOverflow(length, units), want) << length << " in " << units;
  EXPECT_EQ(MacroImageLength({Steps(10), Steps(20)}), 148u);
}

}  // namespace
}  // namespace tr527::macros
