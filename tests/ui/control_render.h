#pragma once
// Renders a control offscreen into an image of its own size, for pixel checks.
#include <QImage>
#include <QWidget>
#include <cmath>

namespace tr527::ui::test {

inline QImage RenderControl(QWidget& w) {
  QImage image(w.size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// The point at `radius` from `centre` in the direction of a clock hour (12 is up).
inline QPoint AtHour(QPointF centre, double radius, double hour) {
  const double a = (hour / 12.0) * 2.0 * M_PI;
  return QPointF(centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a)).toPoint();
}

}  // namespace tr527::ui::test
