/*
 * Keeps a hosted widget over this control by recomputing its geometry and visibility whenever the
 * control moves, resizes, shows or hides. Event filters on every ancestor do the same when one of
 * them moves or resizes. WatchAncestors reinstalls those filters whenever the control or an
 * ancestor changes parent, and the destructor removes them. QPointer members let a destroyed
 * ancestor or hosted widget simply drop out.
 */
#include "ui/controls/wnd_ui.h"

#include <QEvent>

namespace tr527::ui {

CWndUI::CWndUI(QWidget* parent) : QWidget(parent) { WatchAncestors(); }

CWndUI::~CWndUI() {
  for (const QPointer<QWidget>& a : std::as_const(ancestors_))
    if (a) a->removeEventFilter(this);
}

void CWndUI::Attach(QWidget* hosted) {
  hosted_ = hosted;
  // A top-level hosted window is shown without taking focus from the main window.
  if (hosted_ && hosted_->isWindow()) hosted_->setAttribute(Qt::WA_ShowWithoutActivating);
  SyncHosted();
}

void CWndUI::WatchAncestors() {
  // Old filters are removed first, so an ancestor left behind after a reparent stops reporting.
  for (const QPointer<QWidget>& a : std::as_const(ancestors_))
    if (a) a->removeEventFilter(this);
  ancestors_.clear();
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    w->installEventFilter(this);
    ancestors_.append(w);
  }
}

void CWndUI::SyncHosted() {
  if (!hosted_) return;
  QWidget* hostParent = hosted_->parentWidget();
  QRect target;
  if (!hosted_->isWindow() && hostParent) {
    // A child window anywhere in our window: its parent's coordinates.
    target = QRect(mapTo(window(), QPoint(0, 0)), size());
    // Takes the control's top-left in window coordinates, then converts it into the hosted
    // widget's parent coordinates.
    target.moveTopLeft(hostParent->mapFrom(window(), target.topLeft()));
  } else {
    // A window of its own: offset by our window's place on the screen.
    target = QRect(mapToGlobal(QPoint(0, 0)), size());
  }
  if (hosted_->geometry() != target) hosted_->setGeometry(target);
  const bool visible = isVisible();
  if (visible != hosted_->isVisible()) hosted_->setVisible(visible);
}

bool CWndUI::event(QEvent* event) {
  // The base class handles the event first, so the new geometry or visibility is in place before
  // syncing.
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      SyncHosted();
      break;
    case QEvent::ParentChange:
      WatchAncestors();
      SyncHosted();
      break;
    default:
      break;
  }
  return handled;
}

bool CWndUI::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
      SyncHosted();
      break;
    case QEvent::ParentChange:
      WatchAncestors();
      SyncHosted();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tr527::ui
