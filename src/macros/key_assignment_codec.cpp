/*
 * Translates between a key's three-byte assignment (type, code, param) and the controls of the
 * key-setting page. Encode turns the controls of the chosen kind into an assignment, and Decode
 * fills the controls and the kind from an assignment. KeyCaptured takes a pressed key's scan code
 * into the keyboard controls and finishes through Encode, so what is captured is stored exactly as
 * the page would store it. AssignmentLabel gives the text shown for an assignment in lists. All
 * lookups search the tables of key_tables in order and take the first row that matches.
 */
#include "macros/key_assignment_codec.h"

#include <cctype>

#include "macros/key_tables.h"

namespace tr527::keys {
namespace {

// Searches rows in [from, to) and returns the first row the predicate accepts, or null; the bounds
// let callers search only the modifier rows or only the rows after them.
template <typename Pred>
const CodeRow* FirstRow(std::span<const CodeRow> rows, Pred pred, size_t from = 0,
                        size_t to = SIZE_MAX) {
  for (size_t i = from; i < rows.size() && i < to; ++i) {
    if (pred(rows[i])) return &rows[i];
  }
  return nullptr;
}

// The row must point into `rows` itself; null gives -1.
int RowIndex(std::span<const CodeRow> rows, const CodeRow* row) {
  return row ? static_cast<int>(row - rows.data()) : -1;
}

// The row at a combo index, or null for an index outside the table.
const CodeRow* RowAt(std::span<const CodeRow> rows, int index) {
  // A negative index, such as the -1 that a failed lookup leaves in a control, also gives null.
  if (index < 0 || static_cast<size_t>(index) >= rows.size()) return nullptr;
  return &rows[static_cast<size_t>(index)];
}

// Returns -1 when no row matches, and Decode stores that as the combo index.
int IndexOfAssignment(std::span<const CodeRow> rows, uint8_t code, uint8_t param) {
  return RowIndex(rows, FirstRow(rows, [&](const CodeRow& r) {
                    return r.assignment.code == code && r.assignment.param == param;
                  }));
}

// Left and right Ctrl both give option 1, Shift 2, Alt 3, Win 4.
int ModifierOptionOfRow(int r) { return ((r + 1) % 5) + ((r + 1) / 5); }

// Option 1 gives bit 0x01, option 2 gives 0x02, and so on; option 0 and any value outside the
// options give no bits.
uint8_t ModifierBits(int option) {
  return option >= 1 && option < kModifierOptions ? static_cast<uint8_t>(1u << (option - 1)) : 0;
}

// The delay goes into the high nibble and the speed into the low one, each cut to 4 bits: a delay
// of "3" and a speed of "12" give 0x3C.
uint8_t RepeatCode(const std::string& delay, const std::string& speed) {
  return static_cast<uint8_t>(((EditByte(delay) & 0x0F) << 4) | (EditByte(speed) & 0x0F));
}

std::string Label(const CodeRow* row, const Translator& tr) {
  return row ? tr(row->label) : std::string();
}

}  // namespace

// Kinds outside the kind range are never offered, and a keyboard gets neither DPI nor shooting.
bool KindOffered(int kind, int deviceKind) {
  if (kind < 0 || kind >= kKindCount) return false;
  if (deviceKind == kDeviceKeyboard && (kind == kKindDpi || kind == kKindShooting)) return false;
  return true;
}

void ResetControls(KeySetControls& c) {
  // Texts are moved in whole: GCC 12 warns falsely (restrict) on assigning literals at -O3.
  c.mouseKey = 0;
  c.dpi = 0;
  c.fireInterval = std::string("50");
  c.fireCount = std::string("2");
  c.media = 0;
  c.system = 0;
  c.macro = 0;
  c.macroMode = 0;
  c.macroCycle = std::string("1");
  c.gun = 0;
  c.shortcut = 0;
}

// Reads only the leading digits: "12ab" gives 12, while "" and "-5" give 0. Reducing modulo 2^40,
// a multiple of 256, keeps the low byte that EditByte takes.
int64_t EditNumber(const std::string& text) {
  int64_t v = 0;
  for (char ch : text) {
    if (!std::isdigit(static_cast<unsigned char>(ch))) break;
    // Beyond a byte nothing counts but the low bits; keep the value from overflowing.
    v = (v * 10 + (ch - '0')) % (int64_t{1} << 40);
  }
  return v;
}

uint8_t EditByte(const std::string& text) { return static_cast<uint8_t>(EditNumber(text) & 0xFF); }

KeyAssignment Encode(KeySetControls& c, const KeyAssignment& current,
                     const KeyAssignment& defaultAssignment, int macroCount) {
  // An index outside the table leaves the assignment as it was instead of picking a row.
  auto fromTable = [&](std::span<const CodeRow> rows, int index) {
    const CodeRow* row = RowAt(rows, index);
    return row ? row->assignment : current;
  };
  switch (c.kind) {
    case kKindMouseButton:
      return fromTable(MouseButtonTable(), c.mouseKey);
    case kKindDpi:
      return fromTable(DpiFunctionTable(), c.dpi);
    case kKindMedia:
      return fromTable(MediaKeyTable(), c.media);
    case kKindSystem:
      return fromTable(SystemKeyTable(), c.system);
    case kKindShortcut:
      return fromTable(ShortcutComboTable(), c.shortcut);
    case kKindTilt: {
      // The top bit of param holds the direction and the low 7 bits the count.
      const uint8_t count = EditByte(c.swingCount);
      return {kTypeTilt, RepeatCode(c.swingDelay, c.swingSpeed),
              static_cast<uint8_t>(c.swingDirection == 1 ? (count | 0x80) : (count & 0x7F))};
    }
    case kKindWheel: {
      // Example: a downward count of 3 is stored as (128 − 3) | 0x80 = 0xFD, and Decode reads it
      // back as 128 − (0xFD & 0x7F) = 3.
      const uint8_t count = EditByte(c.wheelCount);
      // Downward counts are stored as the two's complement of the count.
      return {
          kTypeWheel, RepeatCode(c.wheelDelay, c.wheelSpeed),
          static_cast<uint8_t>(c.wheelDirection == 1 ? ((128 - count) | 0x80) : (count & 0x7F))};
    }
    case kKindRapidFire: {
      // Cut to the byte first, then raised: the stored interval is never below 10.
      uint8_t interval = EditByte(c.fireInterval);
      if (interval < kRapidFireMinInterval) {
        interval = kRapidFireMinInterval;
        c.fireInterval = "10";
      }
      return {kTypeRapidFire, interval, EditByte(c.fireCount)};
    }
    case kKindKey: {
      // Keeps the key already captured in param and only sets the modifier bits; an empty key text
      // clears the key.
      KeyAssignment a = current;
      a.type = kTypeKey;
      a.code = ModifierBits(c.modifier);
      if (c.keyText.empty()) a.param = 0;
      return a;
    }
    case kKindMacro: {
      // With no macros, or an index outside the library, the key keeps what it has.
      if (macroCount <= 0 || c.macro < 0 || c.macro >= macroCount) return current;
      if (c.macroMode == kMacroRepeatMode)
        return {kTypeMacroRepeat, static_cast<uint8_t>(c.macro), EditByte(c.macroCycle)};
      // Any mode outside the plain modes falls back to mode 0.
      const int mode = c.macroMode >= 0 && c.macroMode < kMacroRepeatMode ? c.macroMode : 0;
      return {kTypeMacro, static_cast<uint8_t>(c.macro), static_cast<uint8_t>(mode)};
    }
    case kKindShooting:
      // A gun of -1, as Decode leaves for an unknown gun, is stored as gun 0.
      return {kTypeShooting, static_cast<uint8_t>(c.gun < 0 ? 0 : c.gun), 0};
    default:
      return defaultAssignment;
  }
}

// Compares with the default first, so an assignment equal to the key's default shows the default
// kind whatever its type. Controls that belong to other kinds keep their values.
int Decode(const KeyAssignment& shown, const KeyAssignment& defaultAssignment, KeySetControls& c,
           KeyAssignment& current, int macroCount, int deviceKind, const Translator& tr) {
  int kind = kKindNone;
  const auto codes = KeyCodeTable();
  // Only the controls of the decoded kind are written.
  if (shown == defaultAssignment) {
    kind = kKindDefault;
  } else {
    switch (shown.type) {
      case kTypeMouseButton:
        c.mouseKey = IndexOfAssignment(MouseButtonTable(), shown.code, shown.param);
        kind = kKindMouseButton;
        break;
      case kTypeTilt:
        c.swingDelay = std::to_string(shown.code >> 4);
        c.swingSpeed = std::to_string(shown.code & 0x0F);
        c.swingCount = std::to_string(shown.param & 0x7F);
        c.swingDirection = (shown.param & 0x80) ? 1 : 0;
        kind = kKindTilt;
        break;
      case kTypeWheel:
        c.wheelDelay = std::to_string(shown.code >> 4);
        c.wheelSpeed = std::to_string(shown.code & 0x0F);
        // With the top bit set, the count is read back from its two's complement.
        if (shown.param & 0x80) {
          c.wheelCount = std::to_string(128 - (shown.param & 0x7F));
          c.wheelDirection = 1;
        } else {
          c.wheelCount = std::to_string(shown.param);
          c.wheelDirection = 0;
        }
        kind = kKindWheel;
        break;
      case kTypeDpi:
        c.dpi = IndexOfAssignment(DpiFunctionTable(), shown.code, shown.param);
        kind = kKindDpi;
        break;
      case kTypeRapidFire:
        c.fireInterval = std::to_string(shown.code);
        c.fireCount = std::to_string(shown.param);
        kind = kKindRapidFire;
        break;
      case kTypeKey:
        kind = kKindKey;
        // The shortcut modifier code marks a shortcut-table combination, not a plain key.
        if (shown.code == kShortcutModifier) {
          c.shortcut = IndexOfAssignment(ShortcutComboTable(), shown.code, shown.param);
          kind = kKindShortcut;
        } else if (shown.code >= 1 && shown.code <= 128) {
          // Codes 1 to 128 are modifier bits: the modifier option comes from an exact match among
          // the modifier rows, and the key from a param match among the rows after them.
          const CodeRow* mod = FirstRow(
              codes,
              [&](const CodeRow& r) {
                return r.assignment.type == kTypeKey && r.assignment.code == shown.code &&
                       r.assignment.param == 0;
              },
              0, kModifierRows);
          // Several modifier bits have no option of their own.
          c.modifier = mod ? ModifierOptionOfRow(RowIndex(codes, mod)) : 0;
          const CodeRow* key = FirstRow(
              codes,
              [&](const CodeRow& r) {
                return r.assignment.type == kTypeKey && r.assignment.code == 0 &&
                       r.assignment.param == shown.param;
              },
              kModifierRows);
          c.keyText = Label(key, tr);
        } else if (shown.code == 0) {
          // A key with no modifier may match any row with code 0. When none matches, the modifier
          // is set to -1 and current to an empty key, and KeyCaptured treats -1 as no modifier
          // chosen.
          const CodeRow* key = FirstRow(codes, [&](const CodeRow& r) {
            return r.assignment.code == 0 && r.assignment.param == shown.param;
          });
          if (key) {
            c.modifier = 0;
            c.keyText = Label(key, tr);
          } else {
            // Codes above 128 set kind key but leave every key control as it was.
            c.modifier = -1;
            c.keyText.clear();
            current = {kTypeKey, 0, 0};
          }
        }
        break;
      case kTypeMedia:
        c.media = IndexOfAssignment(MediaKeyTable(), shown.code, shown.param);
        kind = kKindMedia;
        break;
      case kTypeSystem:
        c.system = IndexOfAssignment(SystemKeyTable(), shown.code, shown.param);
        kind = kKindSystem;
        break;
      case kTypeMacro:
        kind = kKindMacro;
        // A macro index names a position in the combo: valid below its item count.
        if (shown.code >= macroCount) {
          // A macro index at or beyond the library size leaves both combos with no selection.
          c.macro = -1;
          c.macroMode = -1;
        } else {
          c.macro = shown.code;
          c.macroMode = shown.param < kMacroRepeatMode ? shown.param : -1;
        }
        c.macroCycleVisible = false;
        break;
      case kTypeMacroRepeat:
        kind = kKindMacro;
        if (shown.code >= macroCount) {
          c.macro = -1;
          c.macroMode = -1;
          c.macroCycleVisible = false;
        } else {
          c.macro = shown.code;
          c.macroCycleVisible = true;
          c.macroCycle = std::to_string(shown.param);
          c.macroMode = kMacroRepeatMode;
        }
        break;
      case kTypeShooting:
        // Only guns 0 to 3 exist; any other code shows no gun.
        c.gun = shown.code < 4 ? shown.code : -1;
        kind = kKindShooting;
        break;
      // Type 0xB0 shows the shortcut kind without setting its combo index.
      case 0xB0:
        kind = kKindShortcut;
        break;
      default:
        break;
    }
  }
  // A kind the device does not offer, or a type nothing decodes, ends as no kind.
  if (!KindOffered(kind, deviceKind)) kind = kKindNone;
  c.kind = kind;
  return kind;
}

// Bit 0 of flags marks an extended key. The capture table's rows must line up with the key code
// table's rows, because the index found in one is used in the other.
bool KeyCaptured(uint8_t scanCode, uint32_t flags, KeySetControls& c, KeyAssignment& current,
                 const KeyAssignment& defaultAssignment, int macroCount, const Translator& tr) {
  const auto capture = KeyCaptureTable();
  const bool extended = (flags & 1u) != 0;
  int row = -1;
  for (size_t i = 0; i < capture.size(); ++i) {
    if (capture[i].scan == scanCode && capture[i].extended == extended) {
      row = static_cast<int>(i);
      break;
    }
  }
  if (row < 0) return false;
  c.kind = kKindKey;  // the capture runs on the keyboard kind's tab
  // Capture rows below kModifierRows are modifiers: right Ctrl at row 4 gives ((4 + 1) % 5) + (5 /
  // 5) = 1, the same option as left Ctrl at row 0.
  const CodeRow& r = KeyCodeTable()[static_cast<size_t>(row)];
  if (row < kModifierRows) {
    c.modifier = ModifierOptionOfRow(row);
    c.keyText.clear();
    current = r.assignment;
  } else {
    uint8_t bits = 0;
    // A modifier of -1 from Decode means the stored key was unknown, so the capture starts with no
    // modifier bits; otherwise the bits come from the modifier chosen now.
    if (c.modifier < 0) {
      c.modifier = 0;
    } else {
      bits = Encode(c, current, defaultAssignment, macroCount).code;
    }
    c.keyText = tr(r.label);
    // The captured key goes into param with the bits in code.
    current = {kTypeKey, bits, r.assignment.param};
  }
  // The page applies what it captured: right-hand modifiers fold onto the left-hand bits.
  current = Encode(c, current, defaultAssignment, macroCount);
  return true;
}

// Returns nullopt for types that have no label of their own and kUnknownLabel for types this
// device cannot hold or that are not known.
std::optional<std::string> AssignmentLabel(const KeyAssignment& a, int deviceKind,
                                           const std::vector<std::string>& macroNames,
                                           const Translator& tr) {
  const auto codes = KeyCodeTable();
  const uint8_t t = a.type, c = a.code, p = a.param;
  // Some tables are matched by code alone, others by code and param.
  auto byCode = [&](std::span<const CodeRow> rows) -> std::optional<std::string> {
    const CodeRow* row = FirstRow(rows, [&](const CodeRow& r) { return r.assignment.code == c; });
    if (!row) return std::nullopt;
    return tr(row->label);
  };
  auto byCodeParam = [&](std::span<const CodeRow> rows) -> std::optional<std::string> {
    const CodeRow* row = FirstRow(
        rows, [&](const CodeRow& r) { return r.assignment.code == c && r.assignment.param == p; });
    if (!row) return std::nullopt;
    return tr(row->label);
  };
  // Searches the mouse function table by type and code, then the key code table by the whole
  // assignment.
  auto special = [&]() -> std::optional<std::string> {
    const CodeRow* row = FirstRow(MouseFunctionTable(), [&](const CodeRow& r) {
      return r.assignment.type == t && r.assignment.code == c;
    });
    if (!row) row = FirstRow(codes, [&](const CodeRow& r) { return r.assignment == a; });
    if (!row) return std::nullopt;
    return tr(row->label);
  };
  switch (t) {
    case 0x00:
    case kTypeKey: {
      // An exact row wins; otherwise the labels of rows of the same type whose code or param
      // matches are joined with "+". The shortcut modifier code never matches by code, so only the
      // key's param can match.
      if (auto label = byCodeParam(codes)) return label;
      std::string joined;
      if (c != 0 || p != 0) {
        for (const CodeRow& r : codes) {
          if (r.assignment.type != t) continue;
          const bool codeMatch = c != kShortcutModifier && r.assignment.code == c;
          if (!codeMatch && r.assignment.param != p) continue;
          if (!joined.empty()) joined += "+";
          joined += tr(r.label);
        }
      } else {
        joined = tr("com_key_nothing");
      }
      // A shortcut combination that matches code and param wins over the joined text. When nothing
      // matched, the empty text is returned, not nullopt.
      if (!joined.empty()) {
        if (auto shortcut = byCodeParam(ShortcutComboTable())) return shortcut;
      }
      return joined;
    }
    case kTypeMouseButton:
      return byCode(MouseButtonTable());
    case kTypeTilt:
      return tr((p & 0x80) ? "mouse_key_right_Swing" : "mouse_key_left_Swing");
    case kTypeWheel:
      return tr((p & 0x80) ? "mouse_key_down_Swing" : "mouse_key_up_Swing");
    case kTypeDpi:
      return byCode(DpiFunctionTable());
    case kTypeRapidFire:
      return tr("mouse_key_fire_key");
    // These types get no label of their own.
    case 0x15:
    case 0x21:
    case 0x50:
    case 0x60:
    case 0xB0:
    case 0xC0:
      return std::nullopt;
    case kTypeDpiShift:
      return tr("mouse_key_DPI_shift");
    case kTypeShortcutList:
      return byCodeParam(ShortcutListTable());
    case kTypeShowWindow: {
      const CodeRow* row =
          FirstRow(MouseFunctionTable(), [&](const CodeRow& r) { return r.assignment == a; });
      if (!row) return std::nullopt;
      return tr(row->label);
    }
    case kTypeMedia:
      return byCodeParam(MediaKeyTable());
    case kTypeSystem:
      return byCode(SystemKeyTable());
    case kTypeMacro:
    case kTypeMacroRepeat:
      // Macro codes are device numbers, looked up by position in macroNames.
      if (c < macroNames.size()) return macroNames[c];
      return std::nullopt;
    case kTypeShooting:
      // Gun codes 0 to 3 show as "gun_1_txt" to "gun_4_txt"; on a device other than a mouse the
      // type shows the unknown label.
      if (deviceKind != kDeviceMouse) return std::string(kUnknownLabel);
      if (c < 4) return tr("gun_" + std::to_string(c + 1) + "_txt");
      return std::nullopt;
    case kTypeSpecial:
      return special();
    case kTypeMKey:
      if (deviceKind != kDeviceKeyboard) return std::string(kUnknownLabel);
      return special();
    default:
      return std::string(kUnknownLabel);
  }
}

}  // namespace tr527::keys
