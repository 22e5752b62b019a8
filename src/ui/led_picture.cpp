/*
 * Paints one LED picture as a pill in its light colour, or dark grey when off.
 */
#include "ui/led_picture.h"

#include <QPainter>
#include <algorithm>

namespace tr527::ui {

namespace {
const QColor kDark(0x30, 0x34, 0x3E);
}

LedPicture::LedPicture(QWidget* parent) : CDeviceKeyButtonUI(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void LedPicture::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset keeps the antialiased edge inside; a radius of half the short side gives
  // round ends.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = std::min(r.width(), r.height()) / 2;
  const QColor light = TintOn() ? LightColour() : kDark;
  p.setPen(Qt::NoPen);
  // Nearly black reads as off.
  p.setBrush(light.value() > 8 ? light : kDark);
  p.drawRoundedRect(r, radius, radius);
}

}  // namespace tr527::ui
