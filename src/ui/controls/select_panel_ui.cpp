/*
 * Tracks a left-button drag that starts either on the panel itself or on one of its key pictures.
 * On release, each direct-child key's area-selected flag is set from whether its geometry meets
 * the dragged rectangle. Press, Move and Release hold the shared drag state. Both the panel's own
 * mouse handlers and the event filter installed on each child widget feed them, in panel
 * coordinates. A click without movement changes no flags and sends nothing.
 */
#include "ui/controls/select_panel_ui.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

#include "ui/controls/device_key_button_ui.h"
#include "ui/notify_pump.h"

namespace tr527::ui {

CSelectPanelUI::CSelectPanelUI(QWidget* parent) : QWidget(parent) {}

QList<CDeviceKeyButtonUI*> CSelectPanelUI::Keys() const {
  // Only direct children count; key pictures nested deeper are neither selected nor cleared.
  return findChildren<CDeviceKeyButtonUI*>(QString(), Qt::FindDirectChildrenOnly);
}

QList<CDeviceKeyButtonUI*> CSelectPanelUI::AreaSelectedKeys() const {
  QList<CDeviceKeyButtonUI*> out;
  for (CDeviceKeyButtonUI* k : Keys())
    if (k->IsAreaSelected()) out.push_back(k);
  return out;
}

QStringList CSelectPanelUI::AreaSelectedNames() const {
  QStringList names;
  for (CDeviceKeyButtonUI* k : AreaSelectedKeys()) names << k->objectName();
  return names;
}

void CSelectPanelUI::Press(const QPoint& at) {
  if (!isEnabled()) return;
  buttonDown_ = true;
  start_ = at;
}

void CSelectPanelUI::Move(const QPoint& at) {
  if (!buttonDown_) return;
  dragging_ = true;
  end_ = at;
  // The rectangle is normalised so it is valid whichever way the pointer went from the start.
  selection_ = QRect(QPoint(std::min(start_.x(), end_.x()), std::min(start_.y(), end_.y())),
                     QPoint(std::max(start_.x(), end_.x()), std::max(start_.y(), end_.y())));
  update();
}

void CSelectPanelUI::Release() {
  buttonDown_ = false;
  // A press and release with no move leaves every flag as it was.
  if (!dragging_) return;
  dragging_ = false;
  start_ = end_;
  // Keys outside the rectangle are cleared, so each drag replaces the previous selection rather
  // than adding to it.
  for (CDeviceKeyButtonUI* k : Keys()) k->SetAreaSelected(k->geometry().intersects(selection_));
  updateGeometry();
  update();
  SendNotify(this, QStringLiteral("click_select_end"));
}

void CSelectPanelUI::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) Press(event->position().toPoint());
}

void CSelectPanelUI::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  Move(event->position().toPoint());
}

void CSelectPanelUI::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) Release();
}

void CSelectPanelUI::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  // Each widget child gets the filter as it is added, so keys added at any time report their mouse
  // events here.
  if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
}

bool CSelectPanelUI::eventFilter(QObject* watched, QEvent* event) {
  auto* key = qobject_cast<CDeviceKeyButtonUI*>(watched);
  // Events of other objects, or of keys now under another parent, go to the default handling.
  if (!key || key->parentWidget() != this) return QWidget::eventFilter(watched, event);
  auto* mouse = dynamic_cast<QMouseEvent*>(event);
  if (!mouse) return false;
  // Key-local positions are mapped into the panel's coordinates so they compare with start_ and
  // with the keys' geometry.
  const QPoint at = key->mapToParent(mouse->position().toPoint());
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (mouse->button() == Qt::LeftButton) Press(at);
      break;
    case QEvent::MouseMove:
      // Small jitters of a click on a key are not a drag.
      if (buttonDown_ && (dragging_ || (at - start_).manhattanLength() > 3)) Move(at);
      break;
    case QEvent::MouseButtonRelease:
      if (mouse->button() == Qt::LeftButton) Release();
      break;
    default:
      break;
  }
  return false;  // the key still gets its own click
}

void CSelectPanelUI::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  // The style sheet's background (the device's body).
  QStyleOption option;
  option.initFrom(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
  if (!dragging_) return;
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x00, 0x99, 0xFF), 1.0));
  p.setBrush(QColor(0x00, 0x99, 0xFF, 40));
  // The half-pixel inset puts the one-pixel outline on pixel centres, so it draws sharp inside the
  // rectangle.
  p.drawRect(QRectF(selection_).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace tr527::ui
