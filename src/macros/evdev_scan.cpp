#include "macros/evdev_scan.h"

namespace tr527::keys {

std::optional<ScanCode> ScanFromEvdev(int code) {
  struct Row {
    int code;
    ScanCode scan;
  };
  // Codes whose scan code is not the code itself.
  static constexpr Row kOwn[] = {
      {54, {0x36, true}},   // right Shift: the capture table lists it extended
      {69, {0x45, true}},   // Num Lock
      {96, {0x1C, true}},   // keypad Enter
      {97, {0x1D, true}},   // right Ctrl
      {98, {0x35, true}},   // keypad /
      {99, {0x37, true}},   // Print Screen
      {100, {0x38, true}},  // right Alt
      {102, {0x47, true}},  {103, {0x48, true}}, {104, {0x49, true}},  {105, {0x4B, true}},
      {106, {0x4D, true}},  {107, {0x4F, true}}, {108, {0x50, true}},  {109, {0x51, true}},
      {110, {0x52, true}},  {111, {0x53, true}}, {119, {0x45, false}},  // Pause
      {125, {0x5B, true}},                                              // left Win
      {126, {0x5C, true}},                                              // right Win
      {127, {0x5D, true}},                                              // menu
      {89, {0x73, false}},                                              // Ro
      {92, {0x79, false}},                                              // Henkan
      {93, {0x70, false}},                                              // Katakana/Hiragana
      {94, {0x7B, false}},                                              // Muhenkan
      {121, {0x7E, false}},                                             // keypad comma
      {122, {0x71, false}},                                             // Hangeul
      {123, {0x72, false}},                                             // Hanja
      {124, {0x7D, false}},                                             // Yen
  };
  for (const Row& r : kOwn) {
    if (r.code == code) return r.scan;
  }
  if (code >= 1 && code <= 0x58) return ScanCode{static_cast<uint8_t>(code), false};
  return std::nullopt;
}

}  // namespace tr527::keys

namespace tr527::keys {

std::optional<ScanCode> ScanFromX11Keycode(int keycode) {
  if (keycode < 8 || keycode > 255) return std::nullopt;
  return ScanFromEvdev(keycode - 8);
}

}  // namespace tr527::keys
