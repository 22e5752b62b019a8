/*
 * Lets the user pick a colour on a hue and saturation wheel plus a brightness bar, holding the
 * choice as hue_, saturation_ and value_ alongside the resulting colour_. The wheel is rendered
 * once into wheel_ and reused until a resize clears it. A left press on the wheel or the bar
 * starts a drag, and each press and each move during the drag re-picks through PickAt. Only the
 * release reports the colour, both as a notify and as the colourPicked signal. SetSelectColor goes
 * the other way and turns a colour into wheel and bar positions.
 */
#include "ui/controls/color_palette_ui.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/notify.h"
#include "ui/notify_pump.h"

namespace tr527::ui {
namespace {
constexpr double kBarWidth = 16;
constexpr double kGap = 14;
}  // namespace

CColorPaletteUI::CColorPaletteUI(QWidget* parent) : QWidget(parent) {
  setMinimumSize(160, 120);
  setCursor(Qt::CrossCursor);
}

QRectF CColorPaletteUI::WheelRect() const {
  // The wheel is the largest square that fits both the height and the width left after the bar and
  // the gap, with 2 pixels of border.
  const double side = std::max(0.0, std::min(height() - 4.0, width() - kBarWidth - kGap - 4.0));
  return {2, (height() - side) / 2, side, side};
}

QRectF CColorPaletteUI::BarRect() const {
  const QRectF w = WheelRect();
  return {w.right() + kGap, w.top(), kBarWidth, w.height()};
}

void CColorPaletteUI::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Dropping the cached image makes the next paint rebuild it at the new size.
  wheel_ = QImage();
}

void CColorPaletteUI::RebuildWheel() {
  const QRectF r = WheelRect();
  const int side = static_cast<int>(r.width());
  wheel_ = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
  wheel_.fill(Qt::transparent);
  if (side <= 0) return;
  const double c = side / 2.0;
  for (int y = 0; y < side; ++y) {
    auto* line = reinterpret_cast<QRgb*>(wheel_.scanLine(y));
    for (int x = 0; x < side; ++x) {
      // Pixel centres are measured from the wheel's middle with y pointing up, so hue 0 lies to
      // the right and grows anticlockwise. The distance from the centre, as a fraction of the
      // radius, is the saturation.
      const double dx = x + 0.5 - c;
      const double dy = c - (y + 0.5);
      const double d = std::hypot(dx, dy) / c;
      if (d > 1.0) continue;
      double h = std::atan2(dy, dx) * 180 / std::numbers::pi;
      if (h < 0) h += 360;
      const QColor col = QColor::fromHsvF(static_cast<float>(h / 360), static_cast<float>(d), 1.0f);
      // Soft edge: the last pixel fades out.
      const double alpha = std::clamp((1.0 - d) * c, 0.0, 1.0);
      line[x] =
          qPremultiply(qRgba(col.red(), col.green(), col.blue(), static_cast<int>(alpha * 255)));
    }
  }
}

void CColorPaletteUI::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF w = WheelRect();
  if (wheel_.isNull() || wheel_.width() != static_cast<int>(w.width())) RebuildWheel();
  p.drawImage(w.topLeft(), wheel_);
  // Brightness is shown by darkening the whole wheel: value 0.25 lays black at 75% opacity over
  // it.
  if (value_ < 1.0) {
    QPainterPath disc;
    disc.addEllipse(w);
    p.fillPath(disc, QColor(0, 0, 0, static_cast<int>((1.0 - value_) * 255)));
  }
  p.setPen(QPen(QColor(0x3a, 0x42, 0x50), 1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(w);

  const QRectF bar = BarRect();
  QLinearGradient g(bar.topLeft(), bar.bottomLeft());
  g.setColorAt(
      0, QColor::fromHsvF(static_cast<float>(hue_ / 360), static_cast<float>(saturation_), 1.0f));
  g.setColorAt(1, Qt::black);
  p.setBrush(g);
  p.drawRoundedRect(bar, 4, 4);

  // Markers: the picked point on the wheel and the brightness on the bar.
  const double radius = w.width() / 2;
  const double a = hue_ * std::numbers::pi / 180;
  const QPointF centre = w.center();
  const QPointF at(centre.x() + std::cos(a) * saturation_ * radius,
                   centre.y() - std::sin(a) * saturation_ * radius);
  p.setBrush(QColor::fromRgba(GetSelectColor()));
  p.setPen(QPen(Qt::white, 2));
  p.drawEllipse(at, 6, 6);
  // Value 1 puts the marker at the bar's top, and value 0 puts it at the bottom.
  const double y = bar.top() + (1.0 - value_) * bar.height();
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(bar.left() - 3, y - 3, bar.width() + 6, 6), 2, 2);
}

void CColorPaletteUI::PickAt(const QPointF& pos) {
  if (drag_ == Drag::kWheel) {
    const QRectF w = WheelRect();
    const double radius = w.width() / 2;
    if (radius <= 0) return;
    const double dx = pos.x() - w.center().x();
    const double dy = w.center().y() - pos.y();
    double h = std::atan2(dy, dx) * 180 / std::numbers::pi;
    if (h < 0) h += 360;
    hue_ = h;
    // A point outside the rim clamps to full saturation at the hue of its direction.
    saturation_ = std::clamp(std::hypot(dx, dy) / radius, 0.0, 1.0);
  } else if (drag_ == Drag::kBar) {
    const QRectF bar = BarRect();
    if (bar.height() <= 0) return;
    value_ = std::clamp(1.0 - (pos.y() - bar.top()) / bar.height(), 0.0, 1.0);
  }
  colour_ = HsvColour();
  update();
}

void CColorPaletteUI::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return QWidget::mousePressEvent(event);
  const QPointF pos = event->position();
  const QRectF w = WheelRect();
  // The wheel accepts presses up to 2 pixels past its rim and the bar up to 4 pixels around it, so
  // clicks on the edges still count.
  if (std::hypot(pos.x() - w.center().x(), pos.y() - w.center().y()) <= w.width() / 2 + 2) {
    drag_ = Drag::kWheel;
  } else if (BarRect().adjusted(-4, -4, 4, 4).contains(pos)) {
    drag_ = Drag::kBar;
  } else {
    return;
  }
  PickAt(pos);
}

void CColorPaletteUI::mouseMoveEvent(QMouseEvent* event) {
  if (drag_ != Drag::kNone) PickAt(event->position());
}

void CColorPaletteUI::mouseReleaseEvent(QMouseEvent* event) {
  if (drag_ == Drag::kNone || event->button() != Qt::LeftButton) return;
  PickAt(event->position());
  drag_ = Drag::kNone;
  const uint32_t colour = GetSelectColor();
  SendNotify(this, QString::fromLatin1(notify_type::kColorChanged), colour);
  emit colourPicked(colour);
}

void CColorPaletteUI::SetSelectColor(uint32_t argb) {
  const QColor c = QColor::fromRgb(argb);
  float h = 0;
  float s = 0;
  float v = 0;
  c.getHsvF(&h, &s, &v);
  if (h >= 0) hue_ = h * 360.0;  // grey keeps the hue it had
  saturation_ = s;
  value_ = v;
  colour_ = 0xFF000000u | (argb & 0xFFFFFFu);  // exactly what was set, not the wheel's rounding
  update();
}

uint32_t CColorPaletteUI::GetSelectColor() const { return colour_; }

uint32_t CColorPaletteUI::HsvColour() const {
  const QColor c = QColor::fromHsvF(static_cast<float>(hue_ / 360), static_cast<float>(saturation_),
                                    static_cast<float>(value_));
  // Alpha is forced to opaque; only the RGB bits come from the HSV conversion.
  return 0xFF000000u | (static_cast<uint32_t>(c.rgb()) & 0xFFFFFFu);
}

}  // namespace tr527::ui
