#pragma once
// The picture of the mouse seen from above: its eleven buttons ("key_N", N = the mouse's key
// number), its fifteen LEDs along both flanks and the tail ("light_0_N") and the logo on the
// palm rest (user data "logo"), on a drawn body. Places are in body units; the picture
// scales with its panel.

#include <QRectF>
#include <vector>

namespace tr527::ui {

class CSelectPanelUI;

struct MousePlace {
  enum Kind { kKey, kLed, kLogo };
  Kind kind;
  int index;            // key or LED number; -1 for the logo
  const char* caption;  // language-neutral marks only
  QRectF units;
};

const std::vector<MousePlace>& MousePlaces();
// The body outline's bounds in units (the side buttons stand out of it).
QRectF MouseBodyUnits();

// Adds the body, the button, LED and logo pictures to the panel and keeps them placed as
// the panel resizes.
void BuildMousePicture(CSelectPanelUI* panel);

}  // namespace tr527::ui
