#pragma once
// Device kind codes and catalogue roles.

#include <cstdint>

namespace tr527 {

enum DeviceKind : uint16_t {
  kKindNone = 0,
  kKindKeyboard = 1,
  kKindMouse = 2,
  kKindMousePad = 3,
  kKindMouseReceiver = 6,
  kKindHeadset = 7,
  kKindKeyboardReceiver = 9,
};

inline constexpr uint16_t kRoleCommand = 0;
inline constexpr uint16_t kRoleNotify = 0xFF;

inline constexpr bool IsReceiverKind(int kind) {
  return kind == kKindMouseReceiver || kind == kKindKeyboardReceiver;
}
// The wired code of a kind's family.
inline constexpr int WiredKindOf(int kind) {
  return kind == kKindMouseReceiver      ? kKindMouse
         : kind == kKindKeyboardReceiver ? kKindKeyboard
                                         : kind;
}

}  // namespace tr527
