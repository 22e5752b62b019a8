/*
 * Draws a mouse from above and lays button and LED pictures over it. MakePlaces builds one table
 * of keys, LEDs and the logo in body units, cached by MousePlaces. BuildMousePicture creates the
 * MouseBody first, then one button per place in table order. MousePlacer rescales the whole set on
 * every resize or show of the panel, moving the body's shell and giving each button its place by
 * position.
 */
#include "ui/mouse_picture.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/controls/device_key_button_ui.h"
#include "ui/controls/select_panel_ui.h"
#include "ui/led_picture.h"

namespace tr527::ui {

namespace {

constexpr double kMargin = 0.3;
// The shell spans x 0.5 to 5.5 and y 0 to 10; the side buttons at x 0 and 5.58 stand out of it.
const QRectF kBody(0.5, 0.0, 5.0, 10.0);

std::vector<MousePlace> MakePlaces() {
  std::vector<MousePlace> p;
  auto key = [&](int n, const char* caption, double x, double y, double w, double h) {
    p.push_back({MousePlace::kKey, n, caption, QRectF(x, y, w, h)});
  };
  // The key numbers are the mouse's: left, right, middle, forward, back, sensitivity up,
  // down and cycle, game-mode key, sensitivity shift, rapid fire.
  key(0, "L", 1.0, 0.75, 1.65, 2.85);
  key(1, "R", 3.35, 0.75, 1.65, 2.85);
  // The middle button is the uncaptioned strip between L and R.
  key(2, "", 2.78, 1.0, 0.44, 1.4);
  key(7, "DPI", 2.65, 2.6, 0.7, 0.55);
  key(5, "+", 2.7, 3.3, 0.6, 0.5);
  key(6, "\u2212", 2.7, 3.9, 0.6, 0.5);
  key(8, "G", 2.65, 4.7, 0.7, 0.55);
  // Keys 9, 3 and 4 sit on the left flank and key 10 on the right, outside the shell.
  key(9, "S", 0.0, 2.3, 0.42, 1.1);
  key(3, "\u203A", 0.0, 3.6, 0.42, 1.2);
  key(4, "\u2039", 0.0, 4.9, 0.42, 1.2);
  key(10, "F", 5.58, 3.6, 0.42, 1.2);
  // LEDs: 0-6 down the left flank, 13-7 down the right, 14 in the middle of the tail; the
  // mouse's groups pair them across the body (0 with 13 … 6 with 14 and 7).
  for (int i = 0; i < 7; ++i) {
    const double y = 1.2 + i * 1.08;
    // The two lowest pairs move inward toward the tail: i = 5 and 6 give insets 0.16 and 0.32, so
    // LED 6 sits at x 0.94 and LED 7 at 4.86, both at y 7.68.
    const double inset = i < 5 ? 0.0 : (i - 4) * 0.16;
    p.push_back({MousePlace::kLed, i, "", QRectF(0.62 + inset, y, 0.2, 0.72)});
    // Each pass adds a left LED and its right partner, so the table does not hold the LEDs in
    // index order.
    p.push_back({MousePlace::kLed, 13 - i, "", QRectF(5.18 - inset, y, 0.2, 0.72)});
  }
  p.push_back({MousePlace::kLed, 14, "", QRectF(2.5, 9.45, 1.0, 0.2)});
  p.push_back({MousePlace::kLogo, -1, "TR", QRectF(2.25, 6.2, 1.5, 1.5)});
  return p;
}

// The body under the pictures: shell, button split and palm rest.
class MouseBody : public QWidget {
 public:
  explicit MouseBody(QWidget* parent) : QWidget(parent) {
    // Covers the whole panel but lets clicks pass to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("mouse_body"));
  }
  // The shell's rectangle in panel pixels, set by MousePlacer before each repaint.
  QRectF shell;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = shell;
    QPainterPath body;
    // Narrower at the nose than at the palm.
    const double cx = r.center().x(), w = r.width(), h = r.height();
    // Six cubic curves trace the outline clockwise from the nose's centre and back, mirrored about
    // cx.
    body.moveTo(cx, r.top());
    body.cubicTo(r.right() - w * 0.02, r.top(), r.right() - w * 0.04, r.top() + h * 0.12,
                 r.right() - w * 0.05, r.top() + h * 0.3);
    body.cubicTo(r.right() - w * 0.06, r.top() + h * 0.45, r.right() + w * 0.02, r.top() + h * 0.62,
                 r.right() - w * 0.02, r.top() + h * 0.8);
    body.cubicTo(r.right() - w * 0.06, r.bottom(), r.left() + w * 0.75, r.bottom(), cx, r.bottom());
    body.cubicTo(r.left() + w * 0.25, r.bottom(), r.left() + w * 0.06, r.bottom(),
                 r.left() + w * 0.02, r.top() + h * 0.8);
    body.cubicTo(r.left() - w * 0.02, r.top() + h * 0.62, r.left() + w * 0.06, r.top() + h * 0.45,
                 r.left() + w * 0.05, r.top() + h * 0.3);
    body.cubicTo(r.left() + w * 0.04, r.top() + h * 0.12, r.left() + w * 0.02, r.top(), cx,
                 r.top());
    QLinearGradient shade(r.topLeft(), r.bottomRight());
    shade.setColorAt(0, QColor(0x2B, 0x30, 0x3B));
    shade.setColorAt(1, QColor(0x16, 0x19, 0x20));
    p.fillPath(body, shade);
    p.setPen(QPen(QColor(0x4A, 0x52, 0x63), 1.5));
    p.drawPath(body);
    // Where the buttons end and the palm rest begins.
    p.setPen(QPen(QColor(0x3A, 0x41, 0x4F), 1.0));
    // The split sits at 37% of the height; the vertical line above it, starting 2 px below the
    // top, separates L from R.
    const double split = r.top() + r.height() * 0.37;
    p.drawLine(QPointF(r.left() + r.width() * 0.04, split),
               QPointF(r.right() - r.width() * 0.04, split));
    p.drawLine(QPointF(r.center().x(), r.top() + 2), QPointF(r.center().x(), split));
  }
};

class MousePlacer : public QObject {
 public:
  MousePlacer(CSelectPanelUI* panel, MouseBody* body) : QObject(panel), panel_(panel), body_(body) {
    panel->installEventFilter(this);
  }
  void Place() {
    QRectF bounds = MouseBodyUnits();
    // The placed area is the shell united with every place (the side buttons reach x 0 to 6) plus
    // the 0.3 margin: 6.6 × 10.6 units, so a 330 × 530 panel gives 50 px per unit.
    for (const MousePlace& m : MousePlaces()) bounds = bounds.united(m.units);
    bounds.adjust(-kMargin, -kMargin, kMargin, kMargin);
    const double unit =
        std::min(panel_->width() / bounds.width(), panel_->height() / bounds.height());
    if (unit <= 0) return;
    const double left = (panel_->width() - bounds.width() * unit) / 2 - bounds.left() * unit;
    const double top = (panel_->height() - bounds.height() * unit) / 2 - bounds.top() * unit;
    auto at = [&](const QRectF& u) {
      return QRectF(left + u.x() * unit, top + u.y() * unit, u.width() * unit, u.height() * unit);
    };
    // The body fills the panel, so the shell can be given in panel coordinates.
    body_->setGeometry(panel_->rect());
    body_->shell = at(MouseBodyUnits());
    body_->update();
    const auto children =
        panel_->findChildren<CDeviceKeyButtonUI*>(QString(), Qt::FindDirectChildrenOnly);
    size_t i = 0;
    for (const MousePlace& m : MousePlaces()) {
      // Places beyond the last button are skipped.
      if (i < static_cast<size_t>(children.size()))
        children[static_cast<qsizetype>(i)]->setGeometry(at(m.units).toRect());
      ++i;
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
  MouseBody* body_;
};

}  // namespace

const std::vector<MousePlace>& MousePlaces() {
  static const std::vector<MousePlace> places = MakePlaces();
  return places;
}

QRectF MouseBodyUnits() { return kBody; }

void BuildMousePicture(CSelectPanelUI* panel) {
  // Created before the buttons so it is stacked beneath them.
  auto* body = new MouseBody(panel);
  for (const MousePlace& m : MousePlaces()) {
    CDeviceKeyButtonUI* b =
        m.kind == MousePlace::kLed ? new LedPicture(panel) : new CDeviceKeyButtonUI(panel);
    switch (m.kind) {
      case MousePlace::kKey:
        b->setObjectName(QStringLiteral("key_%1").arg(m.index));
        break;
      case MousePlace::kLed:
        b->setObjectName(QStringLiteral("light_0_%1").arg(m.index));
        b->setFocusPolicy(Qt::NoFocus);
        break;
      case MousePlace::kLogo:
        b->setObjectName(QStringLiteral("mouse_logo"));
        // The logo is the only picture here given "userdata"; LEDs carry their index in their
        // object name.
        b->setProperty("userdata", QStringLiteral("logo"));
        b->setFocusPolicy(Qt::NoFocus);
        break;
    }
    // LED captions are empty; keys and the logo show their marks.
    b->setText(QString::fromUtf8(m.caption));
  }
  auto* placer = new MousePlacer(panel, body);
  placer->Place();
}

}  // namespace tr527::ui
