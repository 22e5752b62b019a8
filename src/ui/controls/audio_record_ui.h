#pragma once
// "AudioRecord": the level trace of a recording. Up to 500 levels from 0 (silence) to 8192
// (full height), one line of width 1 every second pixel from the left, rising from the
// bottom. Levels outside 0 to 8192 are clamped: the trace never leaves the control.

#include <QColor>
#include <QVector>
#include <QWidget>

namespace tr527::ui {

class CAudioRecordUI : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor bkcolor READ BkColor WRITE SetBkColor)
  Q_PROPERTY(QColor linecolor READ LineColor WRITE SetLineColor)
 public:
  static constexpr int kMaxLevels = 500;
  static constexpr int kFullLevel = 8192;

  explicit CAudioRecordUI(QWidget* parent = nullptr);

  // Replaces the trace; beyond 500 levels only the newest 500 are kept.
  void SetLevels(const QVector<int>& levels);
  // Adds one level at the end; the oldest goes once there are 500.
  void AddLevel(int level);
  void Clear();
  const QVector<int>& Levels() const { return levels_; }

  QColor BkColor() const { return bk_; }
  void SetBkColor(const QColor& c);
  QColor LineColor() const { return line_; }
  void SetLineColor(const QColor& c);

  // Pixels from the bottom that a level rises in a control `height` pixels tall.
  static int LineHeight(int level, int height);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVector<int> levels_;  // clamped to 0 … 8192
  QColor bk_{Qt::white};
  QColor line_{Qt::black};
};

}  // namespace tr527::ui
