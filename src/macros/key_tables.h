#pragma once
// The code tables that give key assignments their meaning: every row is an id (a virtual-key
// code or the row number), the assignment it stands for and the text id of its label.

#include <cstdint>
#include <span>

#include "profiles/key_record.h"

namespace tr527::keys {

struct CodeRow {
  uint16_t id;
  KeyAssignment assignment;
  const char* label;
};

// The keyboard keys that a single-key capture can report: scan code and extended flag of
// KeyCodeTable rows 0-112.
struct CaptureRow {
  uint8_t scan;
  bool extended;
};

inline constexpr int kCapturableKeys = 113;
inline constexpr int kModifierRows = 8;

std::span<const CodeRow> KeyCodeTable();        // 142 rows
std::span<const CaptureRow> KeyCaptureTable();  // 113 rows, parallel to KeyCodeTable
std::span<const CodeRow> MouseButtonTable();    // kind 1, combo order
std::span<const CodeRow> DpiFunctionTable();    // kind 4
std::span<const CodeRow> MediaKeyTable();       // kind 7
std::span<const CodeRow> SystemKeyTable();      // kind 8
std::span<const CodeRow> ShortcutComboTable();  // kind 11
std::span<const CodeRow> ShortcutListTable();   // type 22, labels only
std::span<const CodeRow> MouseFunctionTable();  // labels only

// Assignment types.
inline constexpr uint8_t kTypeMouseButton = 0x10;
inline constexpr uint8_t kTypeTilt = 0x11;
inline constexpr uint8_t kTypeWheel = 0x12;
inline constexpr uint8_t kTypeDpi = 0x13;
inline constexpr uint8_t kTypeRapidFire = 0x14;
inline constexpr uint8_t kTypeDpiShift = 0x16;
inline constexpr uint8_t kTypeKey = 0x20;
inline constexpr uint8_t kTypeShortcutList = 0x22;
inline constexpr uint8_t kTypeShowWindow = 0x23;
inline constexpr uint8_t kTypeMedia = 0x30;
inline constexpr uint8_t kTypeSystem = 0x40;
inline constexpr uint8_t kTypeMacro = 0x70;
inline constexpr uint8_t kTypeMacroRepeat = 0x71;
inline constexpr uint8_t kTypeShooting = 0x72;
inline constexpr uint8_t kTypeSpecial = 0xA0;
inline constexpr uint8_t kTypeMKey = 0xD0;
inline constexpr uint8_t kShortcutModifier = 0x10;  // right Ctrl

inline bool IsMacroType(uint8_t type) { return type == kTypeMacro || type == kTypeMacroRepeat; }

}  // namespace tr527::keys
