// The ring of CCircleProgressUI: its sweep for a value, starting at the bottom and turning
// clockwise, and an empty range.
#include <gtest/gtest.h>

#include "control_render.h"
#include "ui/controls/circle_progress_ui.h"

namespace tr527::ui {
namespace {

TEST(CircleProgress, SweepCoversTheValuesShareClockwiseFromTheBottom) {
  // Ring probes at half past each quarter: 7:30 lies in the first quarter swept from 6
  // o'clock clockwise, then 10:30, 1:30 and 4:30.
  const double probes[] = {7.5, 10.5, 1.5, 4.5};
  struct Row {
    int min, max, value;
    int quartersFilled;
  } rows[] = {
      {0, 100, 0, 0},  {0, 100, 25, 1},  {0, 100, 50, 2},
      {0, 100, 75, 3}, {0, 100, 100, 4}, {100, 200, 150, 2},  // the share is taken from the minimum
      {50, 50, 50, 0},                                        // empty range: an empty circle
  };
  const QColor bk(0, 0, 255), fore(255, 0, 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.min << ".." << r.max << " value " << r.value);
    CCircleProgressUI ring;
    ring.SetBkColor(bk);
    ring.SetForeColor(fore);
    ring.resize(100, 100);
    ring.setRange(r.min, r.max);
    ring.setValue(r.value);
    const QImage image = test::RenderControl(ring);
    for (int q = 0; q < 4; ++q) {
      const QPoint at = test::AtHour(QPointF(50, 50), 45, probes[q]);
      EXPECT_EQ(image.pixelColor(at), q < r.quartersFilled ? fore : bk) << "quarter " << q;
    }
    // The inner circle (inset by 10) covers the middle.
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(test::AtHour(QPointF(50, 50), 38, 7.5)), QColor(Qt::white));
  }
}

}  // namespace
}  // namespace tr527::ui
