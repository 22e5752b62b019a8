#pragma once
// "HandImgButton": a button with a picture ("handimage") and a small delete zone at its
// bottom-right. Releasing the pointer in the zone sends "click_handdelete" instead of the
// button's "click"; the zone shows "deletehotimage" while the pointer is over it and
// "deletenormalimage" otherwise.

#include <QPushButton>
#include <QRect>
#include <QString>

namespace tr527::ui {

class CHandImgButtonUI : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(QString handimage READ HandImage WRITE SetHandImage)
  Q_PROPERTY(QString deletenormalimage READ DeleteNormalImage WRITE SetDeleteNormalImage)
  Q_PROPERTY(QString deletehotimage READ DeleteHotImage WRITE SetDeleteHotImage)
  Q_PROPERTY(bool deleteenabled READ DeleteEnabled WRITE SetDeleteEnabled)
  Q_PROPERTY(int dpi READ Dpi WRITE SetDpi)
 public:
  // The zone at 96 DPI: 20 x 20, its left 30 pixels left of the right edge, its top 29
  // pixels above the bottom edge.
  static constexpr int kZoneSize = 20;
  static constexpr int kZoneRightOffset = 30;
  static constexpr int kZoneBottomOffset = 29;

  explicit CHandImgButtonUI(QWidget* parent = nullptr);

  QString HandImage() const { return hand_; }
  void SetHandImage(const QString& image);
  QString DeleteNormalImage() const { return deleteNormal_; }
  void SetDeleteNormalImage(const QString& image);
  QString DeleteHotImage() const { return deleteHot_; }
  void SetDeleteHotImage(const QString& image);
  // The picture the zone shows now: the hot one while the pointer is over the zone.
  QString DeleteImageInUse() const { return deleteInUse_; }

  // Without delete the zone is an ordinary part of the button and shows no picture.
  bool DeleteEnabled() const { return deleteEnabled_; }
  void SetDeleteEnabled(bool enabled);

  // The zone scales with the DPI of the window's layout (96 = 100 %).
  int Dpi() const { return dpi_; }
  void SetDpi(int dpi);

  QRect DeleteZone() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void SetDeleteImageInUse(const QString& image);

  QString hand_;
  QString deleteNormal_;
  QString deleteHot_;
  QString deleteInUse_;
  bool deleteEnabled_ = true;
  int dpi_ = 96;
};

}  // namespace tr527::ui
