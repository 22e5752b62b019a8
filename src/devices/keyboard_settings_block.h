#pragma once
// The keyboard's onboard settings block: 34 bytes per profile slot s at settings address
// s × 33 (neighbouring blocks share a byte; the byte at address 0 is the active slot).

#include <array>
#include <cstdint>
#include <span>

#include "profiles/device_records.h"
#include "profiles/light_records.h"

namespace tr527 {

inline constexpr size_t kSettingsBlockSize = 34;
inline constexpr uint32_t kSettingsBlockStride = 33;
// Slots come from one byte of the device (and four bits of its events).
inline constexpr uint8_t kMaxKeyboardSlot = 15;
// The device shows the host's frames in this mode code.
inline constexpr uint8_t kHostFramesModeCode = 254;

using SettingsBlock = std::array<uint8_t, kSettingsBlockSize>;

inline uint32_t SettingsBlockAddress(int slot) {
  return static_cast<uint32_t>(slot) * kSettingsBlockStride;
}

struct KeyboardLightRecord {
  uint8_t slot = 0;
  uint8_t mode = 0;
  uint8_t brightness = 0;
  uint8_t speed = 0;
  uint8_t direction = 0;
  uint8_t multicolour = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t zzccLedMode = 0;
  uint8_t customGroup = 0;

  friend bool operator==(const KeyboardLightRecord&, const KeyboardLightRecord&) = default;
};

struct DecodedSettingsBlock {
  SettingsBlock cache{};  // byte 0 = slot, byte 1 translated, byte 16 cleared
  KeyboardLightRecord record;
};

// A block as read from slot `slot`: the device's mode code becomes the first mode whose
// default light value equals it (unchanged when none does); speed = 4 − byte 3 (a byte
// above 4 counts as 4).
DecodedSettingsBlock DecodeSettingsBlock(const SettingsBlock& raw, uint8_t slot,
                                         std::span<const int32_t> defaultLightValues);

// The device's mode code of a mode: its default light value, 254 for a value of 29 or 30
// (the host draws those). -1 when the mode has no default light value.
int DeviceModeCode(int mode, std::span<const int32_t> defaultLightValues);

// The block to write: the cache with the light setting and the keyboard options over it.
// A mode without a default light value keeps the cache's mode byte.
SettingsBlock EncodeSettingsBlock(const SettingsBlock& cache, int value, const LightSetting& light,
                                  const KeyboardSystemSettings& keyboard,
                                  std::span<const int32_t> defaultLightValues);

}  // namespace tr527
