#pragma once
// The picture of the mousepad seen from above: its surface, the phone charger in the
// corner, and the ring of LEDs along its edge, LED 0 at the top left and on clockwise. Each
// LED picture has user data "light_N" so the device binds it to LED N.

#include <QPointF>
#include <QSizeF>

namespace tr527::ui {

class CSelectPanelUI;

// Width and height of the pad in picture units.
inline constexpr QSizeF kMousepadUnits{12.0, 9.0};

// Centre of LED `led` of `count` on the pad's edge, in picture units.
QPointF MousepadLedCentre(int led, int count);

// Adds the surface and `count` LED pictures to the panel and keeps them placed as the
// panel resizes.
void BuildMousepadPicture(CSelectPanelUI* panel, int count);

}  // namespace tr527::ui
