/*
 * Lays out a full-size keyboard in key units and turns it into key buttons on a panel. MakePlaces
 * builds the table once through the Row and Key helpers; KeyboardPlaces caches it and
 * KeyboardBounds derives the board's extent from it. BuildKeyboardPicture creates one button per
 * place, named by page key, then hands the panel to a KeyPlacer, which finds those buttons by name
 * and rescales them on every resize or show of the panel.
 */
#include "ui/keyboard_picture.h"

#include <QEvent>
#include <QVariant>
#include <algorithm>

#include "ui/controls/device_key_button_ui.h"
#include "ui/controls/select_panel_ui.h"

namespace tr527::ui {

namespace {

// Columns: the macro keys, the main block (15 units), the navigation block, the keypad.
constexpr double kMain = 1.4;
// With kMain = 1.4 the navigation block starts at 16.75 and the keypad at 20.1, a 0.35 gap after
// the 15-unit main block and after the 3-unit navigation block.
constexpr double kNav = kMain + 15.35;
constexpr double kPad = kNav + 3.35;
// Rows: the function row stands apart.
constexpr double kRow[] = {0.0, 1.35, 2.35, 3.35, 4.35, 5.35};
constexpr double kMargin = 0.3;  // the board's rim around the keys

// Places keys left to right in one row, each `width` wide; x is a copy, so each call starts at the
// x it is given.
void Row(std::vector<KeyPlace>& out, int row, double x,
         std::initializer_list<std::pair<int, const char*>> keys, double width = 1.0) {
  for (const auto& [key, caption] : keys) {
    out.push_back({key, caption, QRectF(x, kRow[row], width, 1.0)});
    x += width;
  }
}

// One key at an explicit spot; height 2 is used for the tall keypad Enter.
void Key(std::vector<KeyPlace>& out, int key, const char* caption, int row, double x,
         double width = 1.0, double height = 1.0) {
  out.push_back({key, caption, QRectF(x, kRow[row], width, height)});
}

std::vector<KeyPlace> MakePlaces() {
  std::vector<KeyPlace> k;
  // Macro keys.
  for (int m = 0; m < 5; ++m) {
    static const char* names[] = {"M1", "M2", "M3", "M4", "M5"};
    // Macro keys take page keys 120 to 124 in rows 1 to 5 of column 0, level with the number row
    // through the bottom row.
    Key(k, 120 + m, names[m], m + 1, 0.0);
  }
  // Function row.
  Key(k, 0, "Esc", 0, kMain);
  // The function keys come in groups of four with half-unit gaps: F1 at kMain + 2, F5 at kMain +
  // 6.5, F9 at kMain + 11.
  Row(k, 0, kMain + 2, {{1, "F1"}, {2, "F2"}, {3, "F3"}, {4, "F4"}});
  Row(k, 0, kMain + 6.5, {{5, "F5"}, {6, "F6"}, {7, "F7"}, {8, "F8"}});
  Row(k, 0, kMain + 11, {{9, "F9"}, {10, "F10"}, {11, "F11"}, {12, "F12"}});
  Row(k, 0, kNav, {{13, "PrtSc"}, {14, "ScrLk"}, {15, "Pause"}});
  // Number row.
  Row(k, 1, kMain,
      {{21, "`"},
       {22, "1"},
       {23, "2"},
       {24, "3"},
       {25, "4"},
       {26, "5"},
       {27, "6"},
       {28, "7"},
       {29, "8"},
       {30, "9"},
       {31, "0"},
       {32, "-"},
       {33, "="}});
  Key(k, 34, "Back", 1, kMain + 13, 2.0);
  Row(k, 1, kNav, {{35, "Ins"}, {36, "Home"}, {37, "PgUp"}});
  Row(k, 1, kPad, {{38, "Num"}, {39, "/"}, {40, "*"}, {41, "-"}});
  // Upper letter row.
  Key(k, 42, "Tab", 2, kMain, 1.5);
  Row(k, 2, kMain + 1.5,
      {{43, "Q"},
       {44, "W"},
       {45, "E"},
       {46, "R"},
       {47, "T"},
       {48, "Y"},
       {49, "U"},
       {50, "I"},
       {51, "O"},
       {52, "P"},
       {53, "["},
       {54, "]"}});
  Key(k, 55, "\\", 2, kMain + 13.5, 1.5);
  Row(k, 2, kNav, {{56, "Del"}, {57, "End"}, {58, "PgDn"}});
  Row(k, 2, kPad, {{59, "7"}, {60, "8"}, {61, "9"}});
  // GM takes the top of the keypad's right column; the keypad + below it is only one unit tall.
  Key(k, 16, "GM", 2, kPad + 3);
  // Home row.
  Key(k, 63, "Caps", 3, kMain, 1.75);
  Row(k, 3, kMain + 1.75,
      {{64, "A"},
       {65, "S"},
       {66, "D"},
       {67, "F"},
       {68, "G"},
       {69, "H"},
       {70, "J"},
       {71, "K"},
       {72, "L"},
       {73, ";"},
       {74, "'"}});
  Key(k, 75, "Enter", 3, kMain + 12.75, 2.25);
  Key(k, 17, "\u2600", 3, kNav + 2);
  Row(k, 3, kPad, {{76, "4"}, {77, "5"}, {78, "6"}, {119, "+"}});
  // Lower letter row.
  Key(k, 84, "Shift", 4, kMain, 2.25);
  Row(k, 4, kMain + 2.25,
      {{85, "Z"},
       {86, "X"},
       {87, "C"},
       {88, "V"},
       {89, "B"},
       {90, "N"},
       {91, "M"},
       {92, ","},
       {93, "."},
       {94, "/"}});
  Key(k, 95, "Shift", 4, kMain + 12.25, 2.75);
  Key(k, 96, "\u2191", 4, kNav + 1);
  Row(k, 4, kPad, {{97, "1"}, {98, "2"}, {99, "3"}});
  Key(k, 118, "Ent", 4, kPad + 3, 1.0, 2.0);
  // Bottom row.
  Row(k, 5, kMain, {{105, "Ctrl"}, {106, "Win"}, {107, "Alt"}}, 1.25);
  // The space bar has no caption and spans 6 units, starting after the three 1.25-wide modifiers.
  Key(k, 108, "", 5, kMain + 3.75, 6.0);
  Row(k, 5, kMain + 9.75, {{109, "Alt"}, {125, "Win"}, {110, "Fn"}, {111, "Menu"}});
  Key(k, 112, "Ctrl", 5, kMain + 13.75, 1.25);
  Row(k, 5, kNav, {{113, "\u2190"}, {114, "\u2193"}, {115, "\u2192"}});
  Key(k, 116, "0", 5, kPad, 2.0);
  Key(k, 117, ".", 5, kPad + 2);
  return k;
}

// Places the key pictures whenever the panel changes size, centred, as large as fits.
class KeyPlacer : public QObject {
 public:
  // Parented to the panel, so it is destroyed with it.
  explicit KeyPlacer(CSelectPanelUI* panel) : QObject(panel), panel_(panel) {
    panel->installEventFilter(this);
  }
  void Place() {
    const QRectF board = KeyboardBounds();
    // The largest unit that fits both ways: keys span x 0 to 24.1 and y 0 to 6.35, so with the 0.3
    // rim the board is 24.7 × 6.95 units, and a 988 × 400 panel gives min(40, 57.6) = 40 px per
    // unit.
    const double unit =
        std::min(panel_->width() / board.width(), panel_->height() / board.height());
    // An unsized panel gives a unit of 0; nothing moves until it has a size.
    if (unit <= 0) return;
    // Centres the board; subtracting board.left() * unit maps the rim's −0.3 origin onto the
    // centred edge.
    const double left = (panel_->width() - board.width() * unit) / 2 - board.left() * unit;
    const double top = (panel_->height() - board.height() * unit) / 2 - board.top() * unit;
    // At least 1 px between keys; at 40 px per unit it is 3.2 px, each key losing 1.6 px on every
    // side.
    const double gap = std::max(1.0, unit * 0.08);
    for (const KeyPlace& place : KeyboardPlaces()) {
      auto* key = panel_->findChild<CDeviceKeyButtonUI*>(
          QStringLiteral("key_%1").arg(place.pageKey), Qt::FindDirectChildrenOnly);
      // A button no longer on the panel is skipped, not recreated.
      if (!key) continue;
      const QRectF r(left + place.units.x() * unit + gap / 2,
                     top + place.units.y() * unit + gap / 2, place.units.width() * unit - gap,
                     place.units.height() * unit - gap);
      key->setGeometry(r.toRect());
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == panel_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
      Place();
    // Returning false lets the panel handle the event as usual.
    return false;
  }

 private:
  CSelectPanelUI* panel_;
};

}  // namespace

const std::vector<KeyPlace>& KeyboardPlaces() {
  // Built on the first call and shared afterwards; the reference stays valid for the program's
  // life.
  static const std::vector<KeyPlace> places = MakePlaces();
  return places;
}

QRectF KeyboardBounds() {
  QRectF bounds;
  // Starts from an empty QRectF, which united() ignores, so the bounds are the keys' own extent
  // before the rim.
  for (const KeyPlace& p : KeyboardPlaces()) bounds = bounds.united(p.units);
  return bounds.adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

void BuildKeyboardPicture(CSelectPanelUI* panel) {
  for (const KeyPlace& place : KeyboardPlaces()) {
    auto* key = new CDeviceKeyButtonUI(panel);
    // The object name carries the page key so KeyPlacer can find the button again.
    key->setObjectName(QStringLiteral("key_%1").arg(place.pageKey));
    key->setProperty("userdata", QStringLiteral("Light_%1").arg(place.pageKey));
    key->setText(QString::fromUtf8(place.caption));
  }
  // Placed once at once; the event filter handles later resizes and shows.
  auto* placer = new KeyPlacer(panel);
  placer->Place();
}

}  // namespace tr527::ui
