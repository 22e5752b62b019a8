/*
 * A push button that draws a picture and, on top, a small delete zone at its bottom-right that
 * scales with a stored DPI. Mouse tracking lets mouseMoveEvent switch the zone's image between the
 * normal and the hot one as the pointer crosses it, and leaveEvent sets the normal one back.
 * deleteInUse_ holds the image drawn now; the two setters carry a new image into it when the image
 * they replace was the one in use. A left release in the zone sends "click_handdelete" and skips
 * the button's own release handling.
 */
#include "ui/controls/hand_img_button_ui.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "ui/controls/skin_image.h"
#include "ui/notify_pump.h"

namespace tr527::ui {

CHandImgButtonUI::CHandImgButtonUI(QWidget* parent) : QPushButton(parent) {
  setMouseTracking(true);  // the zone's picture follows the pointer without a button down
}

void CHandImgButtonUI::SetHandImage(const QString& image) {
  hand_ = image;
  update();
}

void CHandImgButtonUI::SetDeleteNormalImage(const QString& image) {
  // Before any image is set, both strings are empty, so this counts as in use and the first normal
  // image is shown at once.
  const bool inUse = deleteInUse_ == deleteNormal_;
  deleteNormal_ = image;
  if (inUse) SetDeleteImageInUse(image);
}

void CHandImgButtonUI::SetDeleteHotImage(const QString& image) {
  // The empty check stops an unset hot image from matching an unset in-use image and taking its
  // place.
  const bool inUse = !deleteInUse_.isEmpty() && deleteInUse_ == deleteHot_;
  deleteHot_ = image;
  if (inUse) SetDeleteImageInUse(image);
}

void CHandImgButtonUI::SetDeleteEnabled(bool enabled) {
  deleteEnabled_ = enabled;
  update();
}

void CHandImgButtonUI::SetDpi(int dpi) {
  // Zero or negative values are ignored, so the scale never collapses to zero or flips sign.
  if (dpi <= 0) return;
  dpi_ = dpi;
  update();
}

QRect CHandImgButtonUI::DeleteZone() const {
  // Integer scaling that rounds down. At 144 DPI the size 20 becomes 30, the offset 30 becomes 45,
  // and 29 becomes 43 (4176 / 96 = 43.5).
  const auto scaled = [this](int v) { return v * dpi_ / 96; };
  const QRect r = rect();
  // QRect's right()/bottom() are the last pixel inside; the edges lie one beyond.
  const int rightEdge = r.x() + r.width();
  const int bottomEdge = r.y() + r.height();
  // At 96 DPI on a 100 x 80 button at (0, 0), the zone is 20 x 20 at x 70, y 51.
  return QRect(rightEdge - scaled(kZoneRightOffset), bottomEdge - scaled(kZoneBottomOffset),
               scaled(kZoneSize), scaled(kZoneSize));
}

void CHandImgButtonUI::SetDeleteImageInUse(const QString& image) {
  // An unchanged image causes no repaint, and a changed one repaints only the zone.
  if (deleteInUse_ == image) return;
  deleteInUse_ = image;
  update(DeleteZone());
}

void CHandImgButtonUI::paintEvent(QPaintEvent* event) {
  if (hand_.isEmpty()) {
    QPushButton::paintEvent(event);
  } else {
    // The picture above, the text (if any) on a line of its own below it.
    QStylePainter sp(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString label = option.text;
    option.text.clear();
    sp.drawControl(QStyle::CE_PushButton, option);
    // The picture keeps a 6-pixel margin; when there is text, a line of font height plus 2 pixels
    // is taken from its bottom for it.
    QRectF picture = QRectF(rect()).adjusted(6, 6, -6, -6);
    if (!label.isEmpty()) {
      const int line = fontMetrics().height();
      picture.setBottom(picture.bottom() - line - 2);
      sp.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                QPalette::ButtonText));
      sp.drawText(QRectF(picture.left(), picture.bottom() + 2, picture.width(), line),
                  Qt::AlignCenter | Qt::TextSingleLine,
                  fontMetrics().elidedText(label, Qt::ElideRight, int(picture.width())));
    }
    sp.setRenderHint(QPainter::Antialiasing);
    DrawSkinImage(sp, picture, hand_);
  }
  // The zone is painted last so it lies over the picture, and it is painted even when no hand
  // image is set.
  if (deleteEnabled_) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    DrawSkinImage(p, DeleteZone(), deleteInUse_);
  }
}

void CHandImgButtonUI::mouseMoveEvent(QMouseEvent* event) {
  SetDeleteImageInUse(DeleteZone().contains(event->position().toPoint()) ? deleteHot_
                                                                         : deleteNormal_);
  QPushButton::mouseMoveEvent(event);
}

void CHandImgButtonUI::leaveEvent(QEvent* event) {
  SetDeleteImageInUse(deleteNormal_);
  QPushButton::leaveEvent(event);
}

void CHandImgButtonUI::mouseReleaseEvent(QMouseEvent* event) {
  // isDown requires that the press began on this button. Because the base handler is skipped,
  // setDown(false) clears the pressed look and no click is emitted.
  if (event->button() == Qt::LeftButton && isDown() && deleteEnabled_ &&
      DeleteZone().contains(event->position().toPoint())) {
    // The zone's own action: the button is not activated.
    setDown(false);
    event->accept();
    SendNotify(this, QStringLiteral("click_handdelete"));
    return;
  }
  QPushButton::mouseReleaseEvent(event);
}

}  // namespace tr527::ui
