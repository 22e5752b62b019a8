// CAudioRecordUI: one line every second pixel rising level * h / 8192 from the bottom,
// levels clamped to 0 … 8192, at most 500 of them and only as many as fit.
#include <gtest/gtest.h>

#include "control_render.h"
#include "ui/controls/audio_record_ui.h"

namespace tr527::ui {
namespace {

// Rows from the bottom of column x that are in the line colour.
int ColumnHeight(const QImage& image, int x, QColor line) {
  int n = 0;
  for (int y = image.height() - 1; y >= 0 && image.pixelColor(x, y) == line; --y) ++n;
  return n;
}

TEST(AudioRecord, LinesRiseByLevelAndAreClampedToTheControl) {
  CAudioRecordUI trace;
  trace.resize(14, 64);
  struct Row {
    int level;
    int rise;
  } rows[] = {{0, 0}, {4096, 32}, {8192, 64}, {20000, 64}, {-5, 0}, {2048, 16}, {1, 0}};
  QVector<int> levels;
  for (const Row& r : rows) levels.append(r.level);
  trace.SetLevels(levels);
  EXPECT_EQ(trace.Levels(), (QVector<int>{0, 4096, 8192, 8192, 0, 2048, 1}));

  const QImage image = test::RenderControl(trace);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(ColumnHeight(image, 2 * i, Qt::black), rows[i].rise) << "level " << rows[i].level;
    EXPECT_EQ(ColumnHeight(image, 2 * i + 1, Qt::black), 0) << "gap after line " << i;
  }
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));  // background
  EXPECT_EQ(CAudioRecordUI::LineHeight(1 << 30, 64), 64);
}

TEST(AudioRecord, KeepsTheNewest500AndDrawsOnlyWhatFits) {
  CAudioRecordUI trace;
  QVector<int> levels(600, 0);
  levels[100] = 8192;  // the first one kept
  levels[599] = 4096;
  trace.SetLevels(levels);
  ASSERT_EQ(trace.Levels().size(), 500);
  EXPECT_EQ(trace.Levels().front(), 8192);
  EXPECT_EQ(trace.Levels().back(), 4096);
  trace.AddLevel(8192);
  EXPECT_EQ(trace.Levels().size(), 500);
  EXPECT_EQ(trace.Levels().front(), 0);
  EXPECT_EQ(trace.Levels().back(), 8192);

  // Ten pixels wide: lines at 0, 2, 4, 6 and 8 only.
  trace.SetLevels(QVector<int>(20, 8192));
  trace.resize(10, 8);
  const QImage image = test::RenderControl(trace);
  for (int x = 0; x < 10; ++x)
    EXPECT_EQ(ColumnHeight(image, x, Qt::black), x % 2 == 0 ? 8 : 0) << "column " << x;
}

}  // namespace
}  // namespace tr527::ui
