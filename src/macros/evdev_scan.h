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
