#pragma once
// Linux input key codes to the scan code and extended flag the key tables use for
// single-key capture.

#include <cstdint>
#include <optional>

namespace tr527::keys {

struct ScanCode {
  uint8_t scan;
  bool extended;
};

// nullopt for codes that no capture row knows.
std::optional<ScanCode> ScanFromEvdev(int code);

}  // namespace tr527::keys

namespace tr527::keys {

// An X server key code (evdev code + 8 on Linux servers); nullopt outside 8-255 and for
// codes no capture row knows.
std::optional<ScanCode> ScanFromX11Keycode(int keycode);

}  // namespace tr527::keys
