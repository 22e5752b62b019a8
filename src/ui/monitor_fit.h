#pragma once
// The window scale chosen from the monitor: large monitors get 144 DPI, others 96; and
// where a window goes on a monitor it has moved to.

#include <QRect>
#include <QScreen>
#include <algorithm>

namespace tr527 {

inline int DpiForMonitor(int width, int height) {
  return (width > 1500 && height > 960) ? 144 : 96;
}

inline int DpiForScreen(const QScreen& screen) {
  const QSize physical = screen.geometry().size() * screen.devicePixelRatio();
  return DpiForMonitor(physical.width(), physical.height());
}

// `frame` kept where it is when it lies inside `area`, else pushed in from the edges it
// crosses (its top-left first when it is larger than the area).
inline QRect PlaceInside(const QRect& frame, const QRect& area) {
  QRect r = frame;
  r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() - r.width() + 1)));
  r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() - r.height() + 1)));
  return r;
}

}  // namespace tr527
