// Encoding the key page's controls into assignments, decoding them back, single-key capture
// and the labels of key buttons.

#include <gtest/gtest.h>

#include "macros/key_assignment_codec.h"
#include "macros/key_tables.h"

namespace tr527::keys {
namespace {

// Label ids stay visible as "[id]" so that joins and replacements can be read.
std::string Tr(const std::string& id) { return "[" + id + "]"; }

// The three arguments are type, code and param, in the order KeyAssignment stores them.
KeyAssignment A(uint8_t t, uint8_t c, uint8_t p) { return {t, c, p}; }

// Passed as the key's default: Encode returns it for kKindDefault, and Decode shows any match with
// it as kKindDefault.
constexpr KeyAssignment kDefault{0x20, 0x00, 0x04};  // the A key

TEST(KeyTables, RowCountsAndCapturePairing) {
  EXPECT_EQ(KeyCodeTable().size(), 142u);
  EXPECT_EQ(KeyCaptureTable().size(), 113u);
  EXPECT_EQ(MediaKeyTable().size(), 18u);
  EXPECT_EQ(ShortcutComboTable().size(), 11u);
  // Spot rows at the ends of each block.
  EXPECT_EQ(KeyCodeTable()[113].assignment, A(0x20, 0x00, 0x32));
  EXPECT_EQ(KeyCodeTable()[131].assignment, A(0x30, 0x83, 0x01));
  EXPECT_EQ(KeyCodeTable()[141].assignment, A(0xA0, 0x1B, 0x00));
  EXPECT_EQ(KeyCaptureTable()[91].scan, 0x1C);
  // Row 91 pairs scan 0x1C with the extended flag. That flag is what tells Num Enter apart from
  // the plain Enter key on the same scan code.
  EXPECT_TRUE(KeyCaptureTable()[91].extended);  // Num Enter
}

// Each case sets only the controls it needs on a fresh KeySetControls, then encodes against the
// same current assignment, default and macro count.
TEST(KeyCodec, EncodeEachKind) {
  struct Case {
    const char* what;
    void (*set)(KeySetControls&);
    KeyAssignment want;
  };
  const Case cases[] = {
      {"mouse button 2 is Right",
       [](KeySetControls& c) {
         c.kind = kKindMouseButton;
         c.mouseKey = 2;
       },
       A(0x10, 0x02, 0x00)},
      {"tilt right 5",
       [](KeySetControls& c) {
         c.kind = kKindTilt;
         c.swingDirection = 1;
         c.swingCount = "5";
         c.swingDelay = "20";
         c.swingSpeed = "3";
       },
       A(0x11, 0x43, 0x85)},
      {"tilt left 5",
       [](KeySetControls& c) {
         c.kind = kKindTilt;
         c.swingDirection = 0;
         c.swingCount = "5";
       },
       A(0x11, 0x00, 0x05)},
      {"wheel down 5",
       [](KeySetControls& c) {
         c.kind = kKindWheel;
         c.wheelDirection = 1;
         c.wheelCount = "5";
         c.wheelDelay = "20";
         c.wheelSpeed = "3";
       },
       A(0x12, 0x43, 0xFB)},
      {"DPI cycle",
       [](KeySetControls& c) {
         c.kind = kKindDpi;
         c.dpi = 2;
       },
       A(0x13, 0x03, 0x00)},
      {"rapid fire 4 is raised",
       [](KeySetControls& c) {
         c.kind = kKindRapidFire;
         c.fireInterval = "4";
         c.fireCount = "3";
       },
       A(0x14, 10, 3)},
      {"rapid fire 300 cut",
       [](KeySetControls& c) {
         c.kind = kKindRapidFire;
         c.fireInterval = "300";
       },
       A(0x14, 44, 2)},
      {"rapid fire 260 cuts to 4, raised",
       [](KeySetControls& c) {
         c.kind = kKindRapidFire;
         c.fireInterval = "260";
       },
       A(0x14, 10, 2)},
      {"rapid fire text without digits",
       [](KeySetControls& c) {
         c.kind = kKindRapidFire;
         c.fireInterval = "x9";
       },
       A(0x14, 10, 2)},
      {"keyboard kind with nothing",
       [](KeySetControls& c) {
         c.kind = kKindKey;
         c.modifier = -1;
         c.keyText = "";
       },
       A(0x20, 0x00, 0x00)},
      {"keyboard kind Alt + kept key",
       [](KeySetControls& c) {
         c.kind = kKindKey;
         c.modifier = 3;
         c.keyText = "A";
       },
       A(0x20, 0x04, 0x07)},
      {"media play",
       [](KeySetControls& c) {
         c.kind = kKindMedia;
         c.media = 1;
       },
       A(0x30, 0xCD, 0x00)},
      {"system sleep",
       [](KeySetControls& c) {
         c.kind = kKindSystem;
         c.system = 1;
       },
       A(0x40, 0x02, 0x00)},
      {"macro 1 mode 2",
       [](KeySetControls& c) {
         c.kind = kKindMacro;
         c.macro = 1;
         c.macroMode = 2;
       },
       A(0x70, 1, 2)},
      {"macro 2 repeated 7",
       [](KeySetControls& c) {
         c.kind = kKindMacro;
         c.macro = 2;
         c.macroMode = 4;
         c.macroCycle = "7";
       },
       A(0x71, 2, 7)},
      {"macro with nothing selected keeps current",
       [](KeySetControls& c) {
         c.kind = kKindMacro;
         c.macro = -1;
       },
       A(0x20, 0x00, 0x07)},
      {"macro beyond the combo keeps current",
       [](KeySetControls& c) {
         c.kind = kKindMacro;
         c.macro = 3;
       },
       A(0x20, 0x00, 0x07)},
      {"shooting pattern 3",
       [](KeySetControls& c) {
         c.kind = kKindShooting;
         c.gun = 3;
       },
       A(0x72, 3, 0)},
      {"shortcut copy",
       [](KeySetControls& c) {
         c.kind = kKindShortcut;
         c.shortcut = 4;
       },
       A(0x20, 0x10, 0x06)},
      {"default kind", [](KeySetControls& c) { c.kind = kKindDefault; }, kDefault},
  };
  for (const Case& tc : cases) {
    KeySetControls c;
    tc.set(c);
    // Every case uses current A(0x20, 0x00, 0x07) and a macro count of 3.
    EXPECT_EQ(Encode(c, A(0x20, 0x00, 0x07), kDefault, 3), tc.want) << tc.what;
  }
}

TEST(KeyCodec, RapidFireRaiseShowsInTheEdit) {
  KeySetControls c;
  c.kind = kKindRapidFire;
  c.fireInterval = "4";
  Encode(c, {}, kDefault, 0);
  // Encode writes the raised interval back into the edit, not only into the assignment.
  EXPECT_EQ(c.fireInterval, "10");
}

TEST(KeyCodec, DecodeEachType) {
  struct Case {
    KeyAssignment shown;
    int device;
    int wantKind;
    bool (*check)(const KeySetControls&);
  };
  // With the device passed in, DPI and shooting assignments on a keyboard decode to kKindNone. A
  // shortcut code whose param matches no row shows shortcut -1. A macro index outside the two
  // macros shows macro -1, and it also hides the cycle edit.
  const Case cases[] = {
      {kDefault, kDeviceKeyboard, kKindDefault, [](const KeySetControls&) { return true; }},
      {A(0x10, 0x02, 0), kDeviceMouse, kKindMouseButton,
       [](const KeySetControls& c) { return c.mouseKey == 2; }},
      {A(0x11, 0x43, 0x85), kDeviceMouse, kKindTilt,
       [](const KeySetControls& c) {
         return c.swingDelay == "4" && c.swingSpeed == "3" && c.swingCount == "5" &&
                c.swingDirection == 1;
       }},
      {A(0x12, 0x43, 0xFB), kDeviceMouse, kKindWheel,
       [](const KeySetControls& c) { return c.wheelCount == "5" && c.wheelDirection == 1; }},
      {A(0x12, 0x00, 0x05), kDeviceMouse, kKindWheel,
       [](const KeySetControls& c) { return c.wheelCount == "5" && c.wheelDirection == 0; }},
      {A(0x13, 0x03, 0), kDeviceMouse, kKindDpi,
       [](const KeySetControls& c) { return c.dpi == 2; }},
      {A(0x13, 0x03, 0), kDeviceKeyboard, kKindNone, [](const KeySetControls&) { return true; }},
      {A(0x14, 44, 2), kDeviceMouse, kKindRapidFire,
       [](const KeySetControls& c) { return c.fireInterval == "44" && c.fireCount == "2"; }},
      {A(0x20, 0x10, 0x06), kDeviceKeyboard, kKindShortcut,
       [](const KeySetControls& c) { return c.shortcut == 4; }},
      {A(0x20, 0x10, 0x00), kDeviceKeyboard, kKindShortcut,
       [](const KeySetControls& c) { return c.shortcut == -1; }},
      {A(0x20, 0x01, 0x04), kDeviceKeyboard, kKindKey,
       [](const KeySetControls& c) { return c.modifier == 1 && c.keyText == "[keyboard_key_A]"; }},
      {A(0x20, 0x10 << 0, 0x00), kDeviceKeyboard, kKindShortcut,
       [](const KeySetControls&) { return true; }},
      {A(0x20, 0x40, 0x00), kDeviceKeyboard, kKindKey,
       [](const KeySetControls& c) {
         return c.modifier == 3 && c.keyText.empty();
       }},  // right Alt shows as Alt
      {A(0x20, 0x03, 0x04), kDeviceKeyboard, kKindKey,
       [](const KeySetControls& c) {
         return c.modifier == 0 && c.keyText == "[keyboard_key_A]";
       }},  // Ctrl+Shift: option 0
      {A(0x20, 0x00, 0x32), kDeviceKeyboard, kKindKey,
       [](const KeySetControls& c) {
         return c.modifier == 0 && c.keyText == "[keyboard_key_K42]";
       }},
      {A(0x30, 0xE9, 0x00), kDeviceKeyboard, kKindMedia,
       [](const KeySetControls& c) { return c.media == 6; }},
      {A(0x40, 0x04, 0x00), kDeviceKeyboard, kKindSystem,
       [](const KeySetControls& c) { return c.system == 2; }},
      {A(0x70, 1, 3), kDeviceKeyboard, kKindMacro,
       [](const KeySetControls& c) {
         return c.macro == 1 && c.macroMode == 3 && !c.macroCycleVisible;
       }},
      // Two macros: index 2 is no position of the combo.
      {A(0x70, 2, 0), kDeviceKeyboard, kKindMacro,
       [](const KeySetControls& c) { return c.macro == -1 && c.macroMode == -1; }},
      {A(0x71, 1, 9), kDeviceKeyboard, kKindMacro,
       [](const KeySetControls& c) {
         return c.macro == 1 && c.macroMode == 4 && c.macroCycle == "9" && c.macroCycleVisible;
       }},
      {A(0x71, 2, 9), kDeviceKeyboard, kKindMacro,
       [](const KeySetControls& c) { return c.macro == -1 && !c.macroCycleVisible; }},
      {A(0x72, 2, 0), kDeviceMouse, kKindShooting,
       [](const KeySetControls& c) { return c.gun == 2; }},
      {A(0x72, 2, 0), kDeviceKeyboard, kKindNone, [](const KeySetControls&) { return true; }},
      {A(0xA0, 0x01, 0), kDeviceKeyboard, kKindNone, [](const KeySetControls&) { return true; }},
  };
  for (const Case& tc : cases) {
    KeySetControls c;
    KeyAssignment current = tc.shown;
    // The macro count is 2. Decode returns the kind it chose and also stores it in c.kind. Key
    // text is built from "keyboard_key_" plus the key name, run through Tr.
    const int kind = Decode(tc.shown, kDefault, c, current, 2, tc.device, Tr);
    EXPECT_EQ(kind, tc.wantKind) << int(tc.shown.type) << " " << int(tc.shown.code);
    EXPECT_EQ(c.kind, tc.wantKind);
    EXPECT_TRUE(tc.check(c)) << int(tc.shown.type) << " " << int(tc.shown.code) << " "
                             << int(tc.shown.param);
  }
}

TEST(KeyCodec, DefaultIsShownAsKindZeroWhateverItIs) {
  for (KeyAssignment d : {A(0x10, 0x01, 0), A(0x70, 0, 0), A(0xA0, 0x01, 0)}) {
    KeySetControls c;
    KeyAssignment current = d;
    // A match with the default is found before the type is looked at, so types that would decode
    // to nothing, or are not offered on the device, still show as kind default.
    EXPECT_EQ(Decode(d, d, c, current, 0, kDeviceMouse, Tr), kKindDefault);
  }
}

TEST(KeyCodec, EmptyKeyDecodesToNothingAndResetsCurrent) {
  KeySetControls c;
  c.modifier = 2;
  c.keyText = "old";
  KeyAssignment current = A(0x20, 0x00, 0x00);
  // The empty key clears the modifier to -1 and empties the key text that was there. The current
  // assignment stays the empty key.
  EXPECT_EQ(Decode(A(0x20, 0x00, 0x00), kDefault, c, current, 0, kDeviceKeyboard, Tr), kKindKey);
  EXPECT_EQ(c.modifier, -1);
  EXPECT_TRUE(c.keyText.empty());
  EXPECT_EQ(current, A(0x20, 0, 0));
}

TEST(KeyCodec, EncodeDecodeRoundTrip) {
  // Whatever the mouse page can encode decodes to the same controls' meaning.
  const KeyAssignment samples[] = {A(0x11, 0xF0, 0xFF), A(0x12, 0x0F, 0x81), A(0x12, 0x55, 0x7F),
                                   A(0x14, 200, 0),     A(0x70, 0, 3),       A(0x71, 1, 255),
                                   A(0x72, 0, 0),       A(0x30, 0x8A, 0x01), A(0x20, 0x10, 0x2E)};
  for (KeyAssignment a : samples) {
    KeySetControls c;
    KeyAssignment current = a;
    Decode(a, kDefault, c, current, 2, kDeviceMouse, Tr);
    EXPECT_EQ(Encode(c, current, kDefault, 2), a) << int(a.type) << " " << int(a.param);
  }
}

// The flags value 1 marks an extended scan. On a right Shift or right Ctrl it gives the same
// modifier as the left key.
TEST(KeyCodec, CaptureSequences) {
  struct Press {
    uint8_t scan;
    uint32_t flags;
  };
  struct Case {
    const char* what;
    int startModifier;
    std::vector<Press> presses;
    int wantModifier;
    const char* wantText;
    KeyAssignment want;
  };
  const Case cases[] = {
      {"option 1 then A", 1, {{0x1E, 0}}, 1, "[keyboard_key_A]", A(0x20, 0x01, 0x04)},
      {"no option then A", -1, {{0x1E, 0}}, 0, "[keyboard_key_A]", A(0x20, 0x00, 0x04)},
      // Down and up alike: Ctrl, A, A released, Ctrl released.
      {"key-up like key-down",
       -1,
       {{0x1D, 0}, {0x1E, 0}, {0x1E, 0}, {0x1D, 0}},
       1,
       "",
       A(0x20, 0x01, 0x00)},
      {"right Shift collapses onto left", -1, {{0x36, 1}}, 2, "", A(0x20, 0x02, 0x00)},
      {"right Ctrl then Num Enter",
       -1,
       {{0x1D, 1}, {0x1C, 1}},
       1,
       "[keyboard_key_Num Enter]",
       A(0x20, 0x01, 0x58)},
      {"unknown key ignored", 2, {{0x7F, 0}}, 2, "", A(0x20, 0x00, 0x00)},
  };
  for (const Case& tc : cases) {
    KeySetControls c;
    c.kind = kKindKey;
    c.modifier = tc.startModifier;
    KeyAssignment current = A(0x20, 0, 0);
    for (const Press& p : tc.presses) KeyCaptured(p.scan, p.flags, c, current, kDefault, 0, Tr);
    EXPECT_EQ(c.modifier, tc.wantModifier) << tc.what;
    EXPECT_EQ(c.keyText, tc.wantText) << tc.what;
    EXPECT_EQ(current, tc.want) << tc.what;
  }
}

TEST(KeyCodec, KindsOfferedPerDevice) {
  for (int kind = 0; kind < kKindCount; ++kind) {
    EXPECT_TRUE(KindOffered(kind, kDeviceMouse)) << kind;
    // The mouse is offered every kind, and the keyboard every kind except DPI and shooting.
    EXPECT_EQ(KindOffered(kind, kDeviceKeyboard), kind != kKindDpi && kind != kKindShooting)
        << kind;
  }
}

TEST(KeyLabels, ByType) {
  const std::vector<std::string> macros = {"m0", "m1"};
  struct Case {
    KeyAssignment a;
    int device;
    std::optional<std::string> want;
  };
  // A macro label is the macro's name from the list, chosen by the code index. Nullopt comes for
  // an index past the list and for types 0x15 and 0xB0. Types with no label of their own get the
  // fixed text that the 0x99 case shows.
  const Case cases[] = {
      {A(0x20, 0x01, 0x04), kDeviceKeyboard, "[keyboard_key_LCtrl]+[keyboard_key_A]"},
      {A(0x20, 0x00, 0x00), kDeviceKeyboard, "[com_key_nothing]"},
      {A(0x20, 0x10, 0x06), kDeviceKeyboard, "[custem_copy]"},
      {A(0x20, 0x00, 0x04), kDeviceMouse, "[keyboard_key_A]"},
      {A(0x20, 0x10, 0x00), kDeviceKeyboard, "[keyboard_key_RCtrl]"},
      {A(0x10, 0x04, 0x00), kDeviceMouse, "[mouse_key_middle]"},
      {A(0x11, 0x00, 0x85), kDeviceMouse, "[mouse_key_right_Swing]"},
      {A(0x11, 0x00, 0x05), kDeviceMouse, "[mouse_key_left_Swing]"},
      {A(0x12, 0x00, 0xFB), kDeviceMouse, "[mouse_key_down_Swing]"},
      {A(0x12, 0x00, 0x05), kDeviceMouse, "[mouse_key_up_Swing]"},
      {A(0x13, 0x02, 0x00), kDeviceMouse, "[mouse_key_DPI_sub]"},
      {A(0x14, 10, 2), kDeviceMouse, "[mouse_key_fire_key]"},
      {A(0x16, 0x90, 0x01), kDeviceMouse, "[mouse_key_DPI_shift]"},
      {A(0x22, 0x00, 0x04), kDeviceKeyboard, "[custem_copy]"},
      {A(0x23, 0x00, 0x00), kDeviceMouse, "[show_window]"},
      {A(0x30, 0xE2, 0x00), kDeviceKeyboard, "[media_mute]"},
      {A(0x40, 0x04, 0x00), kDeviceKeyboard, "[system_wake_up]"},
      {A(0x70, 1, 0), kDeviceKeyboard, "m1"},
      {A(0x71, 0, 5), kDeviceMouse, "m0"},
      {A(0x70, 2, 0), kDeviceKeyboard, std::nullopt},
      {A(0x72, 3, 0), kDeviceMouse, "[gun_4_txt]"},
      {A(0x72, 0, 0), kDeviceKeyboard, "关闭"},
      {A(0xA0, 0x02, 0x00), kDeviceMouse, "[mouse_key_smart_key]"},
      {A(0xA0, 0x00, 0x00), kDeviceKeyboard, "[com_key_nothing]"},
      {A(0xA0, 0x1B, 0x00), kDeviceKeyboard, "[keyboard_key_GM]"},
      {A(0xD0, 0xA2, 0x03), kDeviceKeyboard, "[keyboard_key_M3]"},
      {A(0xD0, 0xA2, 0x03), kDeviceMouse, "关闭"},
      {A(0x15, 0, 0), kDeviceMouse, std::nullopt},
      {A(0xB0, 0, 0), kDeviceKeyboard, std::nullopt},
      {A(0x99, 0, 0), kDeviceKeyboard, "关闭"},
  };
  for (const Case& tc : cases) {
    EXPECT_EQ(AssignmentLabel(tc.a, tc.device, macros, Tr), tc.want)
        << std::hex << int(tc.a.type) << " " << int(tc.a.code) << " " << int(tc.a.param);
  }
}

TEST(KeyCodec, EditNumbers) {
  const std::pair<const char*, int> cases[] = {{"", 0},     {"abc", 0}, {"12ab", 12},
                                               {"300", 44}, {"256", 0}, {"-5", 0}};
  // Leading digits are read and the low byte is kept: "12ab" gives 12, "300" gives 44, "256" gives
  // 0. Texts that are negative or start with no digit give 0.
  for (auto [text, want] : cases) EXPECT_EQ(EditByte(text), want) << text;
  // A long run of digits must not overflow (the sanitizer would stop here).
  EditByte("99999999999999999999999999");
}

}  // namespace
}  // namespace tr527::keys

#include "macros/evdev_scan.h"

namespace tr527::keys {
namespace {

// ScanFromEvdev turns a Linux input key code into a scan code plus extended flag. The loop takes
// the first capture row matching both. For example, 28 (Enter) lands on row 44, and 96 (keypad
// Enter) on the extended row 91.
TEST(KeyCapture, LinuxKeyCodesReachTheirCaptureRows) {
  // Linux key code → the KeyCodeTable row its capture finds.
  const std::pair<int, int> cases[] = {{30, 8},   {29, 0},    {97, 4},   {54, 5},  {125, 3},
                                       {96, 91},  {28, 44},   {119, 75}, {69, 86}, {103, 85},
                                       {86, 104}, {124, 106}, {123, 112}};
  for (auto [code, row] : cases) {
    const auto scan = ScanFromEvdev(code);
    ASSERT_TRUE(scan) << code;
    int found = -1;
    for (size_t i = 0; i < KeyCaptureTable().size() && found < 0; ++i) {
      if (KeyCaptureTable()[i].scan == scan->scan &&
          KeyCaptureTable()[i].extended == scan->extended)
        found = static_cast<int>(i);
    }
    EXPECT_EQ(found, row) << code;
  }
  // Codes 0 and 240 have no scan, so the optional comes back empty.
  EXPECT_FALSE(ScanFromEvdev(0));
  EXPECT_FALSE(ScanFromEvdev(240));
}

}  // namespace
}  // namespace tr527::keys
