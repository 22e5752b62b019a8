#pragma once
// The picture of the keyboard: one key picture per page key at its place on a full-size
// board with the macro-key column on its left, captioned, named "key_N" with user data
// "Light_N" so the device binds it to key N and LED N. Places are in key units (1 = one
// ordinary key); the picture scales with its panel.

#include <QRectF>
#include <QString>
#include <vector>

namespace tr527::ui {

class CSelectPanelUI;

struct KeyPlace {
  int pageKey;
  const char* caption;
  QRectF units;  // x, y, width, height in key units
};

// Every drawn key; page keys without a key on this board are left out.
const std::vector<KeyPlace>& KeyboardPlaces();
// Width and height of the board in key units.
QRectF KeyboardBounds();

// Adds the key pictures to the panel and keeps them placed as the panel resizes.
void BuildKeyboardPicture(CSelectPanelUI* panel);

}  // namespace tr527::ui
