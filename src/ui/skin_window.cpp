/*
 * Builds a frameless window from a skin layout and lets the user move it by its caption. Create
 * resolves the layout, has the loader build the control tree, fills the window with it, and
 * registers the tree with TextCatalogue and the pump before InitWindow and windowinit. A left
 * press in the caption first tries the window system's move; when that fails, the mouse handlers
 * drag the window by hand.
 */
#include "ui/skin_window.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

#include "base/debug_channel.h"
#include "ui/skin_resources.h"
#include "ui/text_catalogue.h"

namespace tr527::ui {

SkinWindow::SkinWindow(QWidget* parent)
    : QWidget(parent), pump_(this), systemMove_([](QWindow* w) { return w->startSystemMove(); }) {
  setWindowFlag(Qt::FramelessWindowHint);
}

bool SkinWindow::Create(const QString& layout, const QString& rootName) {
  const QString file = SkinResources::Instance().LayoutFile(layout);
  QWidget* root = loader_.LoadLayout(file, this);
  if (!root) return false;
  // An empty rootName skips the check, and a different root name is only logged; the window is
  // still built.
  if (!rootName.isEmpty() && root->objectName() != rootName) {
    DebugPrintf("layout %s: root control is \"%s\", expected \"%s\"", qPrintable(file),
                qPrintable(root->objectName()), qPrintable(rootName));
  }
  root_ = root;
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  box->addWidget(root);
  if (root->minimumSize().isValid()) resize(root->size());
  TextCatalogue::Instance().Track(this);
  pump_.Attach(this);
  // InitWindow runs with the texts already translated and the pump attached; windowinit is sent
  // only after it returns.
  InitWindow();
  pump_.Send(this, notify_type::kWindowInit);
  return true;
}

QWidget* SkinWindow::FindControl(const QString& name) const {
  if (!root_) return nullptr;
  // findChild searches only descendants, so the root itself is compared first.
  if (root_->objectName() == name) return root_;
  return root_->findChild<QWidget*>(name);
}

QString SkinWindow::LookUpText(const QString& id) {
  if (auto* probe = FindControl<QLabel>("text_test")) {
    TextCatalogue::SetTextId(probe, id);
    return probe->text();
  }
  return TextCatalogue::Instance().Text(id);
}

void SkinWindow::Notify(TNotifyUI&) {}

bool SkinWindow::InCaption(const QPoint& pos) const {
  if (QWidget* caption = FindControl("caption")) {
    return caption->rect().contains(caption->mapFrom(this, pos));
  }
  return pos.y() < 48;
}

void SkinWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && InCaption(event->position().toPoint())) {
    QWindow* handle = window()->windowHandle();
    if (handle && systemMove_ && systemMove_(handle)) {
      event->accept();
      return;
    }
    dragging_ = true;
    // The offset of the pointer from the frame's corner: a frame at (100,50) and a press at
    // (130,60) give (30,10), and a move to (200,90) then places the frame at (170,80).
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  }
  QWidget::mousePressEvent(event);
}

void SkinWindow::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) move(event->globalPosition().toPoint() - dragOffset_);
  QWidget::mouseMoveEvent(event);
}

void SkinWindow::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

}  // namespace tr527::ui
