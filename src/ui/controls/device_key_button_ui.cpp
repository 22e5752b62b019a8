/*
 * Draws one device key by hand: a shaded cap, the LED light while the tint is on, the caption
 * shrunk to fit, the key-set and key-unset marks and an outline when the area is selected. Each
 * setter stores its value and calls update(), and paintEvent reads only those fields. A left
 * double-click on an enabled key shows it pressed and sends "dbclick".
 */
#include "ui/controls/device_key_button_ui.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/controls/skin_image.h"
#include "ui/notify_pump.h"

namespace tr527::ui {

namespace {
constexpr qreal kRadius = 4.0;
const QColor kCapTop(0x2F, 0x33, 0x3D);
const QColor kCapBottom(0x1F, 0x22, 0x29);
const QColor kCapEdge(0x3C, 0x41, 0x4D);
const QColor kDarkLegend(0x8A, 0x90, 0x9C);
const QColor kAccent(0x00, 0x99, 0xFF);
}  // namespace

CDeviceKeyButtonUI::CDeviceKeyButtonUI(QWidget* parent) : QPushButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
}

void CDeviceKeyButtonUI::SetLightImage(const QString& image) {
  lightImage_ = image;
  update();
}

void CDeviceKeyButtonUI::SetKeySetImage(const QString& image) {
  keySetImage_ = image;
  update();
}

void CDeviceKeyButtonUI::SetKeyUnsetImage(const QString& image) {
  keyUnsetImage_ = image;
  update();
}

void CDeviceKeyButtonUI::SetGmNameTextColor(const QString& colour) {
  gmNameText_ = colour;
  QString hex = colour.trimmed();
  // On a parse failure the old numeric value stays while the text is still stored; "#FF8800" gives
  // 0x00FF8800.
  if (hex.startsWith(QLatin1Char('#'))) hex.remove(0, 1);
  bool ok = false;
  const uint value = hex.toUInt(&ok, 16);
  if (ok) gmNameColour_ = value;
}

void CDeviceKeyButtonUI::SetLightColour(uint32_t tint, uint8_t brightness, bool tintOn) {
  // Unchanged values skip the repaint.
  if (tint == tint_ && brightness == brightness_ && tintOn == tintOn_) return;
  tint_ = tint;
  brightness_ = brightness;
  tintOn_ = tintOn;
  update();
}

QColor CDeviceKeyButtonUI::LightColour() const {
  auto scale = [this](uint32_t byte) {
    // Integer scaling by brightness/255: a channel of 255 at brightness 200 gives 200, and
    // brightness 0 gives black.
    return static_cast<int>((byte & 0xFF) * brightness_ / 255);
  };
  // Red is the low byte, green bits 16..23, blue bits 8..15, so the default tint 255 draws as
  // QColor(200, 0, 0).
  return QColor(scale(tint_), scale(tint_ >> 16), scale(tint_ >> 8));
}

void CDeviceKeyButtonUI::SetKeySetImageHidden(bool hidden) {
  keySetHidden_ = hidden;
  update();
}

void CDeviceKeyButtonUI::SetKeyUnsetImageHidden(bool hidden) {
  keyUnsetHidden_ = hidden;
  update();
}

void CDeviceKeyButtonUI::SetAreaSelected(bool selected) {
  if (areaSelected_ == selected) return;
  areaSelected_ = selected;
  update();
}

void CDeviceKeyButtonUI::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF cap = QRectF(rect()).adjusted(1.0, 1.0, -1.0, -1.0);
  QPainterPath outline;
  outline.addRoundedRect(cap, kRadius, kRadius);

  // The key cap: its status shows in its shade.
  QLinearGradient shade(cap.topLeft(), cap.bottomLeft());
  // lighter() below 100 darkens: pressed keys use 92, hovered 110, others 100.
  const int lift = isDown() ? -8 : underMouse() ? 10 : 0;
  shade.setColorAt(0, kCapTop.lighter(100 + lift));
  shade.setColorAt(1, kCapBottom.lighter(100 + lift));
  p.fillPath(outline, shade);

  // The LED shines through the cap's edge and its legend.
  const QColor light = LightColour();
  // A black light (zero tint or brightness) counts as unlit: the glow alphas drop to 0 and the
  // edge keeps the cap colour.
  const bool lit = tintOn_ && light.value() > 0;
  if (tintOn_) {
    if (!lightImage_.isEmpty()) {
      p.save();
      // The light image fades with brightness; save and restore keep that opacity off later
      // drawing.
      p.setOpacity(brightness_ / 255.0);
      DrawSkinImage(p, cap, lightImage_);
      p.restore();
    }
    // Light from below the cap: strongest at its lower edge.
    QLinearGradient glow(cap.topLeft(), cap.bottomLeft());
    QColor faint = light;
    faint.setAlpha(lit ? 25 : 0);
    QColor strong = light;
    strong.setAlpha(lit ? 90 : 0);
    glow.setColorAt(0, faint);
    glow.setColorAt(1, strong);
    p.fillPath(outline, glow);
    QColor edge = light;
    edge.setAlpha(220);
    p.setPen(QPen(lit ? edge : kCapEdge, 1.2));
  } else {
    p.setPen(QPen(kCapEdge, 1.0));
  }
  p.drawPath(outline);

  if (!text().isEmpty()) {
    QFont f = font();
    // Long captions shrink to fit the cap.
    int size = std::max(7, std::min(11, static_cast<int>(cap.height() * 0.36)));
    f.setPixelSize(size);
    while (size > 6 && QFontMetricsF(f).horizontalAdvance(text()) > cap.width() - 3) {
      f.setPixelSize(--size);
    }
    p.setFont(f);
    p.setPen(lit ? light.lighter(130) : kDarkLegend);
    p.drawText(cap.adjusted(2, 1, -2, -1), Qt::AlignCenter | Qt::TextWordWrap, text());
  }

  // The set image is drawn last, so it covers the unset one when both show.
  const QRectF mark(cap.right() - 9, cap.top() + 2, 7, 7);
  if (!keyUnsetHidden_) DrawSkinImage(p, mark, keyUnsetImage_);
  if (!keySetHidden_) DrawSkinImage(p, mark, keySetImage_);

  if (areaSelected_) {
    p.setPen(QPen(kAccent, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  }
}

void CDeviceKeyButtonUI::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!isEnabled() || event->button() != Qt::LeftButton) {
    QPushButton::mouseDoubleClickEvent(event);
    return;
  }
  setDown(true);
  SendNotify(this, QStringLiteral("dbclick"));
  update();
}

}  // namespace tr527::ui
