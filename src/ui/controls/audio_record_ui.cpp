/*
 * Keeps a bounded, clamped list of recording levels and paints them as vertical lines rising from
 * the bottom. Every setter stores its value and calls update(), so painting reads only levels_ and
 * the two colours.
 */
#include "ui/controls/audio_record_ui.h"

#include <QPainter>
#include <algorithm>

namespace tr527::ui {

CAudioRecordUI::CAudioRecordUI(QWidget* parent) : QWidget(parent) {}

void CAudioRecordUI::SetLevels(const QVector<int>& levels) {
  // With 600 levels, first is 100 and indices 100 to 599 are kept; with fewer than 500 levels,
  // first is 0.
  const qsizetype first = std::max<qsizetype>(0, levels.size() - kMaxLevels);
  levels_.clear();
  levels_.reserve(levels.size() - first);
  for (qsizetype i = first; i < levels.size(); ++i)
    levels_.append(std::clamp(levels[i], 0, kFullLevel));
  update();
}

void CAudioRecordUI::AddLevel(int level) {
  if (levels_.size() >= kMaxLevels) levels_.removeFirst();
  levels_.append(std::clamp(level, 0, kFullLevel));
  update();
}

void CAudioRecordUI::Clear() {
  levels_.clear();
  update();
}

void CAudioRecordUI::SetBkColor(const QColor& c) {
  bk_ = c;
  update();
}

void CAudioRecordUI::SetLineColor(const QColor& c) {
  line_ = c;
  update();
}

int CAudioRecordUI::LineHeight(int level, int height) {
  if (height <= 0) return 0;
  // The product is widened to 64 bits so that large heights cannot overflow: level 4096 in a
  // 100-pixel control rises 50 pixels.
  return int(qint64(std::clamp(level, 0, kFullLevel)) * height / kFullLevel);
}

void CAudioRecordUI::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), bk_);
  const int h = height();
  const int count = std::min<int>(static_cast<int>(levels_.size()), kMaxLevels);
  for (int i = 0; i < count && 2 * i < width(); ++i) {
    const int rise = LineHeight(levels_[i], h);
    if (rise <= 0) continue;
    // One pixel wide, from top + h - rise down to the last row.
    p.fillRect(QRect(2 * i, h - rise, 1, rise), line_);
  }
}

}  // namespace tr527::ui
