/*
 * Draws a mousepad with a ring of LEDs just inside its edge. MousepadLedCentre spreads `count`
 * LEDs over the ring's four edges in pad units. BuildMousepadPicture creates the surface and the
 * LED pictures, and PadPlacer, given the same count, finds each LED by name and sizes it around
 * its centre as a flat or upright strip on every resize or show of the panel.
 */
#include "ui/mousepad_picture.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/controls/select_panel_ui.h"
#include "ui/led_picture.h"

namespace tr527::ui {

namespace {

constexpr double kMargin = 0.4;
constexpr double kInset = 0.35;  // the ring runs just inside the pad's edge
constexpr double kLedLength = 0.9;
constexpr double kLedWidth = 0.2;

// The surface under the LEDs, with the charger's spot.
class PadSurface : public QWidget {
 public:
  explicit PadSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("mousepad_surface"));
  }
  // The pad in panel pixels and the pixels per unit, both set by PadPlacer; `unit` scales the
  // corner radius and the charger.
  QRectF pad;
  double unit = 1;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(pad.topLeft(), pad.bottomRight());
    shade.setColorAt(0, QColor(0x24, 0x28, 0x31));
    shade.setColorAt(1, QColor(0x14, 0x16, 0x1C));
    p.setBrush(shade);
    p.setPen(QPen(QColor(0x4A, 0x52, 0x63), 1.5));
    p.drawRoundedRect(pad, unit * 0.6, unit * 0.6);
    // The phone charger in the top right corner.
    const QPointF c(pad.right() - unit * 1.8, pad.top() + unit * 1.8);
    p.setBrush(QColor(0x1B, 0x1E, 0x25));
    p.setPen(QPen(QColor(0x3A, 0x41, 0x4F), 1.2));
    p.drawEllipse(c, unit * 0.9, unit * 0.9);
    p.setPen(QPen(QColor(0x5A, 0x63, 0x75), 1.2));
    p.drawEllipse(c, unit * 0.45, unit * 0.45);
  }
};

class PadPlacer : public QObject {
 public:
  PadPlacer(CSelectPanelUI* panel, PadSurface* surface, int count)
      : QObject(panel), panel_(panel), surface_(surface), count_(count) {
    panel->installEventFilter(this);
  }
  void Place() {
    const double w = kMousepadUnits.width() + 2 * kMargin;
    const double h = kMousepadUnits.height() + 2 * kMargin;
    // The margin only enters the scale; the pad itself is centred without it, leaving a kMargin
    // border on the tighter side.
    const double unit = std::min(panel_->width() / w, panel_->height() / h);
    if (unit <= 0) return;
    const double left = (panel_->width() - kMousepadUnits.width() * unit) / 2;
    const double top = (panel_->height() - kMousepadUnits.height() * unit) / 2;
    surface_->setGeometry(panel_->rect());
    surface_->pad =
        QRectF(left, top, kMousepadUnits.width() * unit, kMousepadUnits.height() * unit);
    surface_->unit = unit;
    surface_->update();
    for (int i = 0; i < count_; ++i) {
      auto* led = panel_->findChild<LedPicture*>(QStringLiteral("pad_light_%1").arg(i),
                                                 Qt::FindDirectChildrenOnly);
      if (!led) continue;
      const QPointF c = MousepadLedCentre(i, count_);
      // Along the top and bottom edges the strips lie flat, along the sides upright.
      const bool side = c.x() <= kInset + 1e-6 || c.x() >= kMousepadUnits.width() - kInset - 1e-6;
      const QSizeF s = side ? QSizeF(kLedWidth, kLedLength) : QSizeF(kLedLength, kLedWidth);
      led->setGeometry(QRectF(left + (c.x() - s.width() / 2) * unit,
                              top + (c.y() - s.height() / 2) * unit, s.width() * unit,
                              s.height() * unit)
                           .toRect());
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == panel_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
      Place();
    return false;
  }

 private:
  CSelectPanelUI* panel_;
  PadSurface* surface_;
  int count_;
};

}  // namespace

QPointF MousepadLedCentre(int led, int count) {
  const double w = kMousepadUnits.width() - 2 * kInset;
  const double h = kMousepadUnits.height() - 2 * kInset;
  // With no LEDs the ring's top-left corner is returned.
  if (count <= 0) return {kInset, kInset};
  // Indexes out of range are pinned to the first or last LED.
  led = std::clamp(led, 0, count - 1);
  // Top and bottom take their share of the ring by length, the sides the rest; each edge's
  // LEDs sit evenly between its corners, clockwise from the top left.
  const int across = static_cast<int>(std::lround(count * w / (2 * (w + h))));
  const int right = (count - 2 * across + 1) / 2;
  const int left = count - 2 * across - right;
  const int edges[4] = {across, right, across, left};
  for (int e = 0; e < 4; ++e) {
    // Subtracts each edge's count until the index falls inside an edge; an edge with no LEDs is
    // passed over, so it is never divided by.
    if (led >= edges[e]) {
      led -= edges[e];
      continue;
    }
    // (led + 0.5) / n centres each LED in an equal slot: with 5 on an edge, t runs 0.1, 0.3 … 0.9.
    const double t = (led + 0.5) / edges[e];
    switch (e) {
      case 0:
        return {kInset + t * w, kInset};
      case 1:
        return {kInset + w, kInset + t * h};
      case 2:
        // The bottom and left edges run backwards from t so the order stays clockwise.
        return {kInset + w - t * w, kInset + h};
      default:
        return {kInset, kInset + h - t * h};
    }
  }
  return {kInset, kInset};
}

void BuildMousepadPicture(CSelectPanelUI* panel, int count) {
  // Created before the LEDs so it lies beneath them.
  auto* surface = new PadSurface(panel);
  for (int i = 0; i < count; ++i) {
    auto* led = new LedPicture(panel);
    led->setObjectName(QStringLiteral("pad_light_%1").arg(i));
    // Named "pad_light_N" so PadPlacer can find it, with "light_N" as its user data.
    led->setProperty("userdata", QStringLiteral("light_%1").arg(i));
  }
  auto* placer = new PadPlacer(panel, surface, count);
  placer->Place();
}

}  // namespace tr527::ui
