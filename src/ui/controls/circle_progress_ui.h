#pragma once
// "CircleProgress": a progress bar drawn as a ring. A full circle in the background colour,
// a pie from the bottom sweeping clockwise in the foreground colour for the value's share
// of the range, and an inner circle inset by 10 pixels that leaves only the ring visible.

#include <QColor>
#include <QProgressBar>

namespace tr527::ui {

class CCircleProgressUI : public QProgressBar {
  Q_OBJECT
  Q_PROPERTY(QColor bkcolor READ BkColor WRITE SetBkColor)
  Q_PROPERTY(QColor forecolor READ ForeColor WRITE SetForeColor)
  Q_PROPERTY(QColor innercolor READ InnerColor WRITE SetInnerColor)
 public:
  static constexpr int kInset = 10;

  explicit CCircleProgressUI(QWidget* parent = nullptr);

  QColor BkColor() const { return bk_; }
  void SetBkColor(const QColor& c);
  QColor ForeColor() const { return fore_; }
  void SetForeColor(const QColor& c);
  QColor InnerColor() const { return inner_; }
  void SetInnerColor(const QColor& c);

  // Degrees of the sweep for the current value: 0 for an empty range, never above 360.
  double SweepDegrees() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor bk_{0x2a, 0x2f, 0x38};
  QColor fore_{0x1f, 0x8f, 0xff};
  QColor inner_{Qt::white};
};

}  // namespace tr527::ui
