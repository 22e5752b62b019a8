/*
 * Converts between the keyboard's raw settings block and the host's light record and options.
 * Decoding keeps the whole block as a cache with its mode byte translated to a host mode index.
 * Encoding starts from that cache, so bytes the host does not model are written back as they were
 * read. DeviceModeCode turns a host mode index back into the device's code.
 */
#include "devices/keyboard_settings_block.h"

namespace tr527 {

DecodedSettingsBlock DecodeSettingsBlock(const SettingsBlock& raw, uint8_t slot,
                                         std::span<const int32_t> defaultLightValues) {
  DecodedSettingsBlock d;
  d.cache = raw;
  d.cache[0] = slot;
  // Only the first 256 modes can match, because the index must fit the byte. With defaults {5, 9,
  // 12} and byte 1 equal to 9, the cache holds mode 1.
  for (size_t i = 0; i < defaultLightValues.size() && i < 256; ++i) {
    if (defaultLightValues[i] == raw[1]) {
      d.cache[1] = static_cast<uint8_t>(i);
      break;
    }
  }
  d.cache[16] = 0;
  const SettingsBlock& b = d.cache;
  KeyboardLightRecord& r = d.record;
  r.slot = slot;
  r.mode = b[1];
  r.brightness = b[2];
  // The device counts speed downward: byte 0 is speed 4, byte 3 is speed 1, and anything from 4 up
  // is speed 0.
  r.speed = static_cast<uint8_t>(4 - (b[3] > 4 ? 4 : b[3]));
  r.direction = b[4];
  r.multicolour = b[5];
  // The block stores colours as green, red, blue, and the encoder writes them back in the same
  // order.
  r.green = b[6];
  r.red = b[7];
  r.blue = b[8];
  r.zzccLedMode = b[18];
  r.customGroup = b[25];
  return d;
}

int DeviceModeCode(int mode, std::span<const int32_t> defaultLightValues) {
  if (mode < 0 || static_cast<size_t>(mode) >= defaultLightValues.size()) return -1;
  const int32_t value = defaultLightValues[static_cast<size_t>(mode)];
  if (value == 29 || value == 30) return kHostFramesModeCode;
  return value & 0xFF;
}

SettingsBlock EncodeSettingsBlock(const SettingsBlock& cache, int value, const LightSetting& light,
                                  const KeyboardSystemSettings& keyboard,
                                  std::span<const int32_t> defaultLightValues) {
  SettingsBlock b = cache;
  // `value` replaces the cached slot byte, and a mode code of -1 leaves byte 1 as it was decoded.
  b[0] = static_cast<uint8_t>(value);
  const int code = DeviceModeCode(light.SelectItem, defaultLightValues);
  if (code >= 0) b[1] = static_cast<uint8_t>(code);
  b[2] = light.Light;
  b[3] = static_cast<uint8_t>(4 - light.Speed);
  b[4] = light.Fx;
  b[5] = light.MultiColor;
  b[6] = light.Green;
  b[7] = light.Red;
  b[8] = light.Blue;
  b[16] = 0;
  b[18] = light.ZZCCLedMode;
  b[19] = static_cast<uint8_t>(keyboard.WFlag);
  b[20] = static_cast<uint8_t>(keyboard.Key6Flag);
  b[21] = static_cast<uint8_t>(keyboard.WinFlag);
  b[22] = static_cast<uint8_t>(keyboard.PollingRate);
  b[25] = light.CustomGroup;
  return b;
}

}  // namespace tr527
