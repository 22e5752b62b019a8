/*
 * Paints a push button whose frame comes from the style, with an optional skin picture drawn as a
 * square mark at the left and the text left-aligned after it. Without a picture the text starts at
 * the padding.
 */
#include "ui/controls/redio_macro_button_ui.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

#include "ui/controls/skin_image.h"

namespace tr527::ui {
namespace {
constexpr int kPadding = 8;
}

CRedioMacroButtonUI::CRedioMacroButtonUI(QWidget* parent) : QPushButton(parent) {}

void CRedioMacroButtonUI::SetRedioImage(const QString& image) {
  redio_ = image;
  // The mark changes both how the button lays out and how it looks, so geometry and paint are both
  // refreshed.
  updateGeometry();
  update();
}

QRect CRedioMacroButtonUI::MarkRect() const {
  // Keeping the side two pixels short of the height keeps the square inside a button lower than
  // the font line.
  const int side = std::min(fontMetrics().height(), height() - 2);
  return QRect(kPadding, (height() - side) / 2, side, side);
}

void CRedioMacroButtonUI::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // The text moves right of the mark; the frame stays the button's own.
  option.text.clear();
  p.drawControl(QStyle::CE_PushButton, option);
  QRect textRect = rect().adjusted(kPadding, 0, -kPadding, 0);
  if (!redio_.isEmpty()) {
    const QRect mark = MarkRect();
    p.setRenderHint(QPainter::Antialiasing);
    DrawSkinImage(p, mark, redio_);
    // The text starts half a padding past the mark's right edge.
    textRect.setLeft(mark.right() + 1 + kPadding / 2);
  }
  p.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

}  // namespace tr527::ui
