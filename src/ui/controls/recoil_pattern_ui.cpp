/*
 * Turns a gun's bullets into shot positions and paints them scaled to fit the widget. It draws a
 * dashed cross through the first shot, the path joining the shots and a dot per shot. The bullet
 * set by SetCurrentBullet gets a larger orange mark with its 1-based number. SetPattern and
 * SetCurrentBullet store their value and request a repaint, and all geometry is worked out at
 * paint time from the current widget size.
 */
#include "ui/controls/recoil_pattern_ui.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tr527::ui {

namespace {
constexpr double kMargin = 22;
// A pattern smaller than this many counts is not blown up to fill the view.
constexpr double kMinExtent = 40;
const QColor kGround(0x11, 0x13, 0x18);
const QColor kGrid(0x2a, 0x2f, 0x38);
const QColor kPath(0x36, 0xa2, 0xff);
const QColor kShot(0xc9, 0xce, 0xd8);
const QColor kCurrent(0xff, 0x8a, 0x3d);
}  // namespace

CRecoilPatternUI::CRecoilPatternUI(QWidget* parent) : QWidget(parent) {
  // Every paint fills the whole rectangle first, so Qt may skip clearing the background.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

std::vector<QPointF> CRecoilPatternUI::ShotPositions(const std::vector<macros::Bullet>& bullets) {
  std::vector<QPointF> shots;
  QPointF at(0, 0);
  for (const macros::Bullet& b : bullets) {
    // A shot is recorded before its own bullet's move is applied, so n bullets give n shots and
    // the last bullet's move is not drawn. For example, a first bullet of 5 right and 10 down puts
    // the second shot at (-5, -10), and a distance of 300 counts as 44.
    shots.push_back(at);
    const double dx = static_cast<double>(b.horizontal & 0xFF) * (b.left ? -1 : 1);
    const double dy = static_cast<double>(b.vertical & 0xFF) * (b.up ? -1 : 1);
    at -= QPointF(dx, dy);
  }
  return shots;
}

void CRecoilPatternUI::SetPattern(const std::vector<macros::Bullet>& bullets) {
  shots_ = ShotPositions(bullets);
  update();
}

void CRecoilPatternUI::SetCurrentBullet(int bullet) {
  current_ = bullet;
  update();
}

QPointF CRecoilPatternUI::ShotOnWidget(int i) const {
  if (i < 0 || static_cast<size_t>(i) >= shots_.size()) return {};
  // The bounds start at zero, so the origin where the first shot sits is always inside them; they
  // are recomputed on each call.
  double left = 0, right = 0, top = 0, bottom = 0;
  for (const QPointF& p : shots_) {
    left = std::min(left, p.x());
    right = std::max(right, p.x());
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y());
  }
  const double w = std::max(right - left, kMinExtent);
  const double h = std::max(bottom - top, kMinExtent);
  // Example: shots spanning x 0..10 and y -100..0 in a 260 by 260 view give w 40 (raised to
  // kMinExtent) and h 100. The scale is then min(216/40, 216/100) = 2.16. A view smaller than its
  // margins gives 0, which collapses every shot onto the centre.
  const double scale =
      std::max(0.0, std::min((width() - 2 * kMargin) / w, (height() - 2 * kMargin) / h));
  // The pattern sits in the middle of the view.
  const QPointF centre((left + right) / 2, (top + bottom) / 2);
  return QPointF(width() / 2.0, height() / 2.0) + (shots_[static_cast<size_t>(i)] - centre) * scale;
}

void CRecoilPatternUI::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), kGround);
  p.setPen(QPen(kGrid, 1, Qt::DashLine));
  // With no shots the cross still marks the view's centre.
  const QPointF start = shots_.empty() ? QPointF(width() / 2.0, height() / 2.0) : ShotOnWidget(0);
  p.drawLine(QPointF(kMargin / 2, start.y()), QPointF(width() - kMargin / 2, start.y()));
  p.drawLine(QPointF(start.x(), kMargin / 2), QPointF(start.x(), height() - kMargin / 2));
  if (shots_.empty()) return;

  QPainterPath path(ShotOnWidget(0));
  for (int i = 1; i < static_cast<int>(shots_.size()); ++i) path.lineTo(ShotOnWidget(i));
  p.setPen(QPen(kPath, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);

  p.setPen(Qt::NoPen);
  for (int i = 0; i < static_cast<int>(shots_.size()); ++i) {
    p.setBrush(i == 0 ? Qt::white : kShot);
    p.drawEllipse(ShotOnWidget(i), 3, 3);
  }
  // A current bullet of -1, or an index past the last shot, draws no marker.
  if (current_ >= 0 && current_ < static_cast<int>(shots_.size())) {
    const QPointF c = ShotOnWidget(current_);
    p.setBrush(kCurrent);
    p.drawEllipse(c, 6, 6);
    p.setPen(kCurrent);
    p.drawText(QRectF(c.x() + 8, c.y() - 9, 40, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(current_ + 1));
  }
}

}  // namespace tr527::ui
