/*
 * Maps pointer names from layouts to Qt cursor shapes and provides a button that draws a picture
 * over its usual look. SetCursorName applies a shape only for a known name and stores that name in
 * lower case; an unknown name changes nothing.
 */
#include "ui/controls/hand_img_select_button_ui.h"

#include <QPainter>

#include "ui/controls/skin_image.h"

namespace tr527::ui {

std::optional<Qt::CursorShape> CursorShapeForName(const QString& name) {
  static const struct {
    const char* name;
    Qt::CursorShape shape;
  } kShapes[] = {
      {"arrow", Qt::ArrowCursor},
      {"ibeam", Qt::IBeamCursor},
      {"wait", Qt::WaitCursor},
      {"cross", Qt::CrossCursor},
      {"uparrow", Qt::UpArrowCursor},
      // The old "size" pointer is the four-way arrow; the old "icon" pointer is drawn as
      // the ordinary arrow by today's systems.
      {"size", Qt::SizeAllCursor},
      {"icon", Qt::ArrowCursor},
      {"sizenwse", Qt::SizeFDiagCursor},
      {"sizenesw", Qt::SizeBDiagCursor},
      {"sizewe", Qt::SizeHorCursor},
      {"sizens", Qt::SizeVerCursor},
      {"sizeall", Qt::SizeAllCursor},
      {"no", Qt::ForbiddenCursor},
      {"hand", Qt::PointingHandCursor},
  };
  // Linear search without regard to case, so "HAND" gives Qt::PointingHandCursor.
  for (const auto& s : kShapes)
    if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0) return s.shape;
  return std::nullopt;
}

CHandImgSelectButtonUI::CHandImgSelectButtonUI(QWidget* parent) : QPushButton(parent) {}

void CHandImgSelectButtonUI::SetHandImage(const QString& image) {
  hand_ = image;
  update();
}

void CHandImgSelectButtonUI::SetCursorName(const QString& name) {
  const std::optional<Qt::CursorShape> shape = CursorShapeForName(name);
  if (!shape) return;
  // Stored in lower case, so a layout value "Hand" reads back as "hand".
  cursorName_ = name.toLower();
  setCursor(*shape);
}

void CHandImgSelectButtonUI::paintEvent(QPaintEvent* event) {
  // The standard button is painted first, then the picture on top with a 4-pixel inset.
  QPushButton::paintEvent(event);
  if (hand_.isEmpty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  DrawSkinImage(p, QRectF(rect()).adjusted(4, 4, -4, -4), hand_);
}

}  // namespace tr527::ui
