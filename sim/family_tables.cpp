/*
 * Builds each family's fixed identity and the memory contents it holds when it leaves the factory.
 * kTraits and the free lookups answer questions about a family by indexing with, or switching on,
 * its enum value, while FactoryImage dispatches to one image builder per family. The keyboard and
 * mouse builders merge their factory and extra key lists with UniqueKeys, then scatter the keys
 * into key-table slots with ShuffledTable. They then fill settings and fixed-size memories from
 * constants. Mousepad and headset share PadImage, which fills only info, settings and power; any
 * memory a builder never assigns stays empty.
 */
#include "sim/family_tables.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "sim/wire_protocol.h"

namespace tr527::sim {

namespace {

using namespace wire;
using Triple = std::array<uint8_t, 3>;

// Rows are indexed by the Family enum's numeric value, so their order must follow that enum:
// keyboard, mouse, mousepad, headset. A receiverProduct of 0 marks a family without a receiver,
// which here means the mousepad and the headset.
constexpr FamilyTraits kTraits[kFamilyCount] = {
    {0x320F, 0x505B, 0x5001, 1, "keyboard", false, 3},
    {0x320F, 0x221C, 0x221D, 1, "mouse", false, 3},
    {0x320F, 0x1004, 0, 1, "mousepad", false, 3},
    {0x0C76, 0x1630, 0, 3, "headset", true, 1},
};

// Functions the keyboard's keys carry from the factory, by key position on the case.
constexpr Triple kKeyboardFactoryKeys[] = {
    {0x20, 0x00, 0x29}, {0x20, 0x00, 0x3A}, {0x20, 0x00, 0x3B}, {0x20, 0x00, 0x3C},
    {0x20, 0x00, 0x3D}, {0x20, 0x00, 0x3E}, {0x20, 0x00, 0x3F}, {0x20, 0x00, 0x40},
    {0x20, 0x00, 0x41}, {0x20, 0x00, 0x42}, {0x20, 0x00, 0x43}, {0x20, 0x00, 0x44},
    {0x20, 0x00, 0x45}, {0x20, 0x00, 0x46}, {0x20, 0x00, 0x47}, {0x20, 0x00, 0x48},
    {0xA0, 0x1B, 0x00}, {0xA0, 0x24, 0x00}, {0x20, 0x00, 0x00}, {0x20, 0x00, 0x00},
    {0x20, 0x00, 0x00}, {0x20, 0x00, 0x35}, {0x20, 0x00, 0x1E}, {0x20, 0x00, 0x1F},
    {0x20, 0x00, 0x20}, {0x20, 0x00, 0x21}, {0x20, 0x00, 0x22}, {0x20, 0x00, 0x23},
    {0x20, 0x00, 0x24}, {0x20, 0x00, 0x25}, {0x20, 0x00, 0x26}, {0x20, 0x00, 0x27},
    {0x20, 0x00, 0x2D}, {0x20, 0x00, 0x2E}, {0x20, 0x00, 0x2A}, {0x20, 0x00, 0x49},
    {0x20, 0x00, 0x4A}, {0x20, 0x00, 0x4B}, {0x20, 0x00, 0x53}, {0x20, 0x00, 0x54},
    {0x20, 0x00, 0x55}, {0x20, 0x00, 0x56}, {0x20, 0x00, 0x2B}, {0x20, 0x00, 0x14},
    {0x20, 0x00, 0x1A}, {0x20, 0x00, 0x08}, {0x20, 0x00, 0x15}, {0x20, 0x00, 0x17},
    {0x20, 0x00, 0x1C}, {0x20, 0x00, 0x18}, {0x20, 0x00, 0x0C}, {0x20, 0x00, 0x12},
    {0x20, 0x00, 0x13}, {0x20, 0x00, 0x2F}, {0x20, 0x00, 0x30}, {0x20, 0x00, 0x31},
    {0x20, 0x00, 0x4C}, {0x20, 0x00, 0x4D}, {0x20, 0x00, 0x4E}, {0x20, 0x00, 0x5F},
    {0x20, 0x00, 0x60}, {0x20, 0x00, 0x61}, {0x20, 0x00, 0x32}, {0x20, 0x00, 0x39},
    {0x20, 0x00, 0x04}, {0x20, 0x00, 0x16}, {0x20, 0x00, 0x07}, {0x20, 0x00, 0x09},
    {0x20, 0x00, 0x0A}, {0x20, 0x00, 0x0B}, {0x20, 0x00, 0x0D}, {0x20, 0x00, 0x0E},
    {0x20, 0x00, 0x0F}, {0x20, 0x00, 0x33}, {0x20, 0x00, 0x34}, {0x20, 0x00, 0x28},
    {0x20, 0x00, 0x5C}, {0x20, 0x00, 0x5D}, {0x20, 0x00, 0x5E}, {0x20, 0x00, 0x8A},
    {0x20, 0x00, 0x8B}, {0x20, 0x00, 0x90}, {0x20, 0x00, 0x91}, {0x20, 0x00, 0x88},
    {0x20, 0x02, 0x00}, {0x20, 0x00, 0x1D}, {0x20, 0x00, 0x1B}, {0x20, 0x00, 0x06},
    {0x20, 0x00, 0x19}, {0x20, 0x00, 0x05}, {0x20, 0x00, 0x11}, {0x20, 0x00, 0x10},
    {0x20, 0x00, 0x36}, {0x20, 0x00, 0x37}, {0x20, 0x00, 0x38}, {0x20, 0x20, 0x00},
    {0x20, 0x00, 0x52}, {0x20, 0x00, 0x59}, {0x20, 0x00, 0x5A}, {0x20, 0x00, 0x5B},
    {0x20, 0x00, 0x87}, {0x20, 0x00, 0x89}, {0x20, 0x00, 0x64}, {0x20, 0x00, 0x85},
    {0x20, 0x00, 0x00}, {0x20, 0x01, 0x00}, {0x20, 0x08, 0x00}, {0x20, 0x04, 0x00},
    {0x20, 0x00, 0x2C}, {0x20, 0x40, 0x00}, {0xA0, 0x01, 0x00}, {0x20, 0x00, 0x65},
    {0x20, 0x10, 0x00}, {0x20, 0x00, 0x50}, {0x20, 0x00, 0x51}, {0x20, 0x00, 0x4F},
    {0x20, 0x00, 0x62}, {0x20, 0x00, 0x63}, {0x20, 0x00, 0x58}, {0x20, 0x00, 0x57},
    {0xD0, 0xA2, 0x01}, {0xD0, 0xA2, 0x02}, {0xD0, 0xA2, 0x03}, {0xD0, 0xA2, 0x04},
    {0xD0, 0xA2, 0x05}, {0x20, 0x80, 0x00},
};
// Matrix positions the host software has no key picture for (F13-F15).
constexpr Triple kKeyboardExtraKeys[] = {
    {0x20, 0x00, 0x68}, {0x20, 0x00, 0x69}, {0x20, 0x00, 0x6A}};

// The eleven factory entries and the three extra ones are all distinct, so UniqueKeys yields
// exactly kMouseSlots, 14 keys.
constexpr Triple kMouseFactoryKeys[] = {
    {0x10, 0x01, 0x00}, {0x10, 0x02, 0x00}, {0x10, 0x04, 0x00}, {0x10, 0x10, 0x00},
    {0x10, 0x08, 0x00}, {0x13, 0x01, 0x00}, {0x13, 0x02, 0x00}, {0x13, 0x03, 0x00},
    {0xA0, 0x1B, 0x00}, {0x16, 0x90, 0x01}, {0x14, 0x78, 0x02},
};
// Buttons of the sensor board that no model in the family exposes.
constexpr Triple kMouseExtraKeys[] = {{0x10, 0x20, 0x00}, {0x10, 0x40, 0x00}, {0x13, 0x04, 0x00}};

// The factory list holds 126 entries, with the triple 20 00 00 appearing four times. UniqueKeys
// keeps one of those four, and the three extra keys bring the 123 unique entries back to 126.
constexpr uint8_t kKeyboardSlots = 126;
constexpr uint8_t kMouseSlots = 14;
constexpr uint8_t kMousepadLeds = 15;
constexpr uint8_t kHeadsetLeds = 13;
constexpr uint8_t kMacroUnits = 32;  // x 128 bytes
constexpr int kProfileSlots = 16;    // slot numbers travel in 4 bits
constexpr int kColourGroups = 16;
// Each colour group takes 512 bytes, of which the keyboard fills the first 3 x 126 = 378.
constexpr size_t kColourBlock = 512;

// The firmware stores its slots in matrix order, not in the order of the case.
std::vector<Triple> UniqueKeys(std::initializer_list<const Triple*> ranges,
                               std::initializer_list<size_t> sizes) {
  // Keeps the first occurrence of each triple in list order and drops later duplicates. ranges and
  // sizes are walked in step, so both lists must have the same length.
  std::vector<Triple> keys;
  auto size = sizes.begin();
  for (const Triple* range : ranges) {
    for (size_t i = 0; i < *size; ++i) {
      if (std::find(keys.begin(), keys.end(), range[i]) == keys.end()) keys.push_back(range[i]);
    }
    ++size;
  }
  return keys;
}

// Key i goes to slot (i x multiplier + offset) mod n. With n = 126, multiplier 47 and offset 5,
// key 0 lands in slot 5 and key 1 in slot 52. Because 47 shares no factor with 126, every slot
// receives exactly one key. The mouse's 5 and 3 with n = 14 likewise cover all 14 slots.
std::vector<uint8_t> ShuffledTable(const std::vector<Triple>& keys, size_t multiplier,
                                   size_t offset) {
  const size_t n = keys.size();
  std::vector<uint8_t> table(3 * n);
  for (size_t i = 0; i < n; ++i) {
    const size_t slot = (i * multiplier + offset) % n;
    std::copy(keys[i].begin(), keys[i].end(), table.begin() + 3 * slot);
  }
  return table;
}

std::vector<uint8_t> InfoBlock(uint8_t slots) {
  // Produces kDeviceInfoSize zero bytes with the slot count at byte 5. The keyboard and mouse
  // builders also set byte 6 to the macro unit count.
  std::vector<uint8_t> info(kDeviceInfoSize, 0);
  info[5] = slots;
  return info;
}

std::vector<uint8_t> PowerBlock(uint8_t level, uint8_t state) {
  return {level, state, 0, 0, level, 0};
}

// Writes nine bytes, b[0] to b[8], so callers must leave at least that much room at b. With
// greenFirst the first two colour bytes swap: the keyboard stores 0x40, 0xFF, 0x00, while the
// other families store 0xFF, 0x40, 0x00.
void PutLightRecord(uint8_t* b, uint8_t slot, uint8_t mode, bool greenFirst) {
  b[0] = slot;
  b[1] = mode;
  b[2] = 4;      // brightness level
  b[3] = 4 - 2;  // speed 2, stored inverted
  b[4] = 0;      // direction
  b[5] = 1;      // multicolour
  const uint8_t red = 0xFF, green = 0x40, blue = 0x00;
  b[6] = greenFirst ? green : red;
  b[7] = greenFirst ? red : green;
  b[8] = blue;
}

MemoryImage KeyboardImage() {
  MemoryImage m;
  const auto keys = UniqueKeys({kKeyboardFactoryKeys, kKeyboardExtraKeys},
                               {std::size(kKeyboardFactoryKeys), std::size(kKeyboardExtraKeys)});
  m[size_t(Memory::kInfo)] = InfoBlock(kKeyboardSlots);
  m[size_t(Memory::kInfo)][6] = kMacroUnits;
  m[size_t(Memory::kKeyTable)] = ShuffledTable(keys, 47, 5);
  m[size_t(Memory::kKeyTableB)].assign(3 * kKeyboardSlots, 0);
  auto& leds = m[size_t(Memory::kLedPositions)];
  leds.resize(kKeyboardSlots);
  const auto& table = m[size_t(Memory::kKeyTable)];
  for (size_t slot = 0; slot < kKeyboardSlots; ++slot) {
    // A slot holding 20 00 00 gets LED 255, and the duplicate removal leaves exactly one such
    // slot.
    const bool empty =
        table[3 * slot] == 0x20 && table[3 * slot + 1] == 0 && table[3 * slot + 2] == 0;
    // Other slots get (slot x 53 + 17) mod 126; for example, slot 0 gives 17 and slot 1 gives 70.
    // Because 53 shares no factor with 126, no two slots share a position.
    leds[slot] = empty ? 255 : static_cast<uint8_t>((slot * 53 + 17) % kKeyboardSlots);
  }
  // Blocks of 34 bytes every 33: block s + 1 starts on the last byte of block s.
  auto& settings = m[size_t(Memory::kSettings)];
  // 16 x 33 + 1 = 529 bytes, so the last block, which starts at 15 x 33 = 495, still has its full
  // 34 bytes.
  settings.assign(kProfileSlots * 33 + 1, 0);
  for (int s = 0; s < kProfileSlots; ++s) {
    uint8_t* b = settings.data() + s * 33;
    PutLightRecord(b, static_cast<uint8_t>(s), 1, true);
  }
  // Byte 0 doubles as slot 0's record number, which PutLightRecord has already set to 0.
  settings[0] = 0;  // active slot
  auto& colours = m[size_t(Memory::kKeyColours)];
  colours.assign(kColourGroups * kColourBlock, 0);
  static constexpr uint8_t kGroupColours[][3] = {
      {0xFF, 0xFF, 0xFF}, {0x00, 0xFF, 0x00}, {0xFF, 0x00, 0x00}, {0x00, 0x00, 0xFF}};
  for (int g = 0; g < kColourGroups; ++g) {
    const uint8_t* c = kGroupColours[g % 4];  // green, red, blue
    for (size_t p = 0; p < kKeyboardSlots; ++p) {
      std::memcpy(colours.data() + g * kColourBlock + 3 * p, c, 3);
    }
  }
  // 32 units of 128 bytes give a 4096-byte macro memory, matching the unit count written to info
  // byte 6.
  m[size_t(Memory::kMacros)].assign(kMacroUnits * 128, 0);
  m[size_t(Memory::kPower)] = PowerBlock(80, 2);
  m[size_t(Memory::kFrame)].assign(3 * kKeyboardSlots, 0);
  return m;
}

MemoryImage MouseImage() {
  MemoryImage m;
  const auto keys = UniqueKeys({kMouseFactoryKeys, kMouseExtraKeys},
                               {std::size(kMouseFactoryKeys), std::size(kMouseExtraKeys)});
  auto& info = m[size_t(Memory::kInfo)];
  info = InfoBlock(kMouseSlots);
  info[6] = kMacroUnits;
  info[9] = 0x25;  // sensor 0x3325, two-rate scale
  info[10] = 0x33;
  info[11] = 100;  // DPI per slider step
  info[12] = 84;   // slider steps: 100 .. 12100 DPI
  info[13] = 0;
  info[14] = 100;  // minimum DPI
  info[15] = 0;
  m[size_t(Memory::kKeyTable)] = ShuffledTable(keys, 5, 3);
  auto& settings = m[size_t(Memory::kSettings)];
  // Sixteen 128-byte slot records, 2048 bytes in all.
  settings.assign(kProfileSlots * 128, 0);
  static constexpr uint16_t kStageSteps[5] = {3, 7, 15, 31, 47};  // 400 .. 4800 DPI
  static constexpr uint8_t kStageColours[5][3] = {
      {0xFF, 0, 0}, {0, 0xFF, 0}, {0, 0, 0xFF}, {0xFF, 0xFF, 0}, {0xFF, 0, 0xFF}};
  for (int s = 0; s < kProfileSlots; ++s) {
    uint8_t* b = settings.data() + s * 128;
    PutLightRecord(b, static_cast<uint8_t>(s), 0, false);
    b[11] = 1;  // report-rate option
    b[12] = 1;  // active stage
    for (int k = 0; k < 5; ++k) {
      // Five stage records of 9 bytes starting at offset 14 fill bytes 14 to 58. Each holds two
      // header bytes, then the step twice as little-endian 16-bit values, then a 3-byte colour.
      uint8_t* st = b + 14 + 9 * k;
      st[0] = 1;
      st[1] = 0;
      st[2] = st[4] = static_cast<uint8_t>(kStageSteps[k] & 0xFF);
      st[3] = st[5] = static_cast<uint8_t>(kStageSteps[k] >> 8);
      std::memcpy(st + 6, kStageColours[k], 3);
    }
    b[59] = 1;
    // Bytes 60 to 63 hold 1920 and 1080 as little-endian 16-bit values.
    b[60] = 1920 & 0xFF;
    b[61] = 1920 >> 8;
    b[62] = 1080 & 0xFF;
    b[63] = 1080 >> 8;
  }
  settings[0] = 0;
  m[size_t(Memory::kMacros)].assign(kMacroUnits * 128, 0);
  m[size_t(Memory::kShoot)].assign(4096, 0);
  m[size_t(Memory::kPower)] = PowerBlock(65, 2);
  return m;
}

// Mousepad and headset: reads address slot s at s x 33, writes at s x 64; the firmware's
// own records sit at s x 64.
MemoryImage PadImage(uint8_t leds) {
  MemoryImage m;
  m[size_t(Memory::kInfo)] = InfoBlock(leds);
  auto& settings = m[size_t(Memory::kSettings)];
  // 1024 bytes hold exactly 16 records at s x 64, and only the first 9 bytes of each are written.
  settings.assign(1024, 0);
  for (int s = 0; s < kProfileSlots; ++s) {
    PutLightRecord(settings.data() + s * 64, static_cast<uint8_t>(s), 0, false);
  }
  settings[0] = 0;
  m[size_t(Memory::kPower)] = PowerBlock(100, 0);
  return m;
}

}  // namespace

// family must be one of the four enumerators, because its value indexes kTraits directly.
const FamilyTraits& Traits(Family family) { return kTraits[static_cast<size_t>(family)]; }

bool HasReceiver(Family family) { return Traits(family).receiverProduct != 0; }

bool SupportsCommand(Family family, uint8_t command) {
  static constexpr std::initializer_list<uint8_t> kKeyboard = {
      kConfigBegin,     kConfigEnd,      kReadDeviceInfo, kReadSettings,
      kWriteSettings,   kReadKeyTable,   kWriteKeyTable,  kReadKeyColours,
      kWriteKeyColours, kLightFrame,     kWriteMacros,    kReadPower,
      kReadKeyTableB,   kLightControlOn, kWriteKeyTableB, kQueryWireless};
  static constexpr std::initializer_list<uint8_t> kMouse = {
      kConfigBegin,   kConfigEnd,   kReadDeviceInfo, kReadSettings, kWriteSettings, kReadKeyTable,
      kWriteKeyTable, kWriteMacros, kWriteShoot,     kReadPower,    kQueryWireless};
  static constexpr std::initializer_list<uint8_t> kPad = {
      kConfigBegin, kConfigEnd, kReadDeviceInfo, kReadSettings, kWriteSettings, kReadPower};
  // Any family other than keyboard and mouse, the headset included, uses the pad list.
  const auto& list = family == Family::kKeyboard ? kKeyboard
                     : family == Family::kMouse  ? kMouse
                                                 : kPad;
  return std::find(list.begin(), list.end(), command) != list.end();
}

uint8_t KeySlotCount(Family family) {
  switch (family) {
    case Family::kKeyboard:
      return kKeyboardSlots;
    case Family::kMouse:
      return kMouseSlots;
    case Family::kMousepad:
      return kMousepadLeds;
    case Family::kHeadset:
      return kHeadsetLeds;
  }
  // Reached only for a value outside the four enumerators, which then reports 0 slots.
  return 0;
}

MemoryImage FactoryImage(Family family) {
  switch (family) {
    case Family::kKeyboard:
      return KeyboardImage();
    case Family::kMouse:
      return MouseImage();
    case Family::kMousepad:
      return PadImage(kMousepadLeds);
    case Family::kHeadset:
      return PadImage(kHeadsetLeds);
  }
  // A value outside the four enumerators gets an image whose memories are all empty.
  return {};
}

}  // namespace tr527::sim
