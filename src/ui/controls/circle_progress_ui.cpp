#include "ui/controls/circle_progress_ui.h"

#include <QPainter>
#include <algorithm>

namespace tr527::ui {

CCircleProgressUI::CCircleProgressUI(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
}

void CCircleProgressUI::SetBkColor(const QColor& c) {
  bk_ = c;
  update();
}

void CCircleProgressUI::SetForeColor(const QColor& c) {
  fore_ = c;
  update();
}

void CCircleProgressUI::SetInnerColor(const QColor& c) {
  inner_ = c;
  update();
}

double CCircleProgressUI::SweepDegrees() const {
  // An empty range has no share to show (and must not divide by zero).
  const qint64 range = qint64(maximum()) - minimum();
  if (range <= 0) return 0.0;
  const qint64 done = std::clamp<qint64>(qint64(value()) - minimum(), 0, range);
  return 360.0 * double(done) / double(range);
}

void CCircleProgressUI::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setBrush(bk_);
  p.drawEllipse(r);
  const double sweep = SweepDegrees();
  if (sweep > 0.0) {
    p.setBrush(fore_);
    // From the bottom (6 o'clock), clockwise: Qt counts angles anticlockwise in 1/16 degree.
    p.drawPie(r, -90 * 16, -qRound(sweep * 16.0));
  }
  const QRectF inner = r.adjusted(kInset, kInset, -kInset, -kInset);
  if (inner.width() > 0 && inner.height() > 0) {
    p.setBrush(inner_);
    p.drawEllipse(inner);
  }
}

}  // namespace tr527::ui
