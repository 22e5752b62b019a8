#pragma once
// "SelectPanel": the container of a device's key pictures. Dragging a rectangle over it
// (starting on the panel or on a key) marks the key pictures the rectangle touches as area
// selected, clears the others, and sends "click_select_end" from the panel.

#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QWidget>

namespace tr527::ui {

class CDeviceKeyButtonUI;

class CSelectPanelUI : public QWidget {
  Q_OBJECT
 public:
  explicit CSelectPanelUI(QWidget* parent = nullptr);

  bool ButtonDown() const { return buttonDown_; }
  bool Dragging() const { return dragging_; }
  QRect SelectionRect() const { return selection_; }
  // The key pictures whose area-selected flag is set, in child order.
  QList<CDeviceKeyButtonUI*> AreaSelectedKeys() const;
  QStringList AreaSelectedNames() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void childEvent(QChildEvent* event) override;
  // Presses, moves and releases on the key pictures take part in a drag too.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Press(const QPoint& at);
  void Move(const QPoint& at);
  void Release();
  QList<CDeviceKeyButtonUI*> Keys() const;

  bool buttonDown_ = false;
  bool dragging_ = false;
  QPoint start_;
  QPoint end_;
  QRect selection_;
};

}  // namespace tr527::ui
