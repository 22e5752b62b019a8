#pragma once
// "ColorPalette": a colour wheel (hue around, saturation outwards) with a brightness bar
// beside it. Picking a colour with the mouse sends "colorchanged" when the button is
// released; colours set by the program send nothing.

#include <QWidget>
#include <cstdint>

namespace tr527::ui {

class CColorPaletteUI : public QWidget {
  Q_OBJECT
 public:
  explicit CColorPaletteUI(QWidget* parent = nullptr);

  // 0xFFRRGGBB.
  void SetSelectColor(uint32_t argb);
  uint32_t GetSelectColor() const;
  QSize sizeHint() const override { return {240, 200}; }

 signals:
  // The user picked a colour (after "colorchanged" was sent).
  void colourPicked(uint32_t argb);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum class Drag { kNone, kWheel, kBar };
  QRectF WheelRect() const;
  QRectF BarRect() const;
  void PickAt(const QPointF& p);
  void RebuildWheel();
  uint32_t HsvColour() const;

  double hue_ = 0;         // degrees
  double saturation_ = 1;  // 0..1
  double value_ = 1;       // 0..1
  uint32_t colour_ = 0xFFFF0000u;
  Drag drag_ = Drag::kNone;
  QImage wheel_;
};

}  // namespace tr527::ui
