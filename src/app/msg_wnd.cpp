/*
 * Runs a skinned modal message box. ShowMessageBox loads "XML_MSG", fills the title and the text,
 * and shows the cancel button only when asked. ShowModal then spins a local event loop until
 * Notify or a close calls Finish, which stores the answer and quits that loop.
 */
#include "app/msg_wnd.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "base/debug_channel.h"
#include "ui/text_catalogue.h"
#include "ui/window_dpi.h"

namespace tr527 {

CMsgWnd::CMsgWnd(QWidget* parent) : SkinWindow(parent) {
  // A frameless tool window that is modal for the whole application, so no other window takes
  // input while ShowModal waits.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setWindowModality(Qt::ApplicationModal);
  setObjectName("MsgWnd");
}

void CMsgWnd::SetDpi(int dpi) { dpi_ = ui::CheckedWindowDpi(dpi, "MSG_WND DPI SET ERROR"); }

int CMsgWnd::ShowModal() {
  // Reset so that a box shown a second time does not return its previous answer at once.
  result_ = 0;
  done_ = false;
  // Centred on a visible parent; otherwise the position is left to the window system.
  if (QWidget* p = parentWidget(); p && p->isVisible()) {
    move(p->geometry().center() - rect().center());
  }
  QEventLoop loop;
  // Finish reaches the loop through this pointer, which is cleared again before the loop goes out
  // of scope.
  loop_ = &loop;
  show();
  raise();
  activateWindow();
  emit shown();
  // A box answered while it was being shown has nothing left to wait for.
  if (!done_) loop.exec();
  loop_ = nullptr;
  hide();
  return result_;
}

void CMsgWnd::Finish(int result) {
  result_ = result;
  done_ = true;
  if (loop_) loop_->quit();
}

void CMsgWnd::Notify(ui::TNotifyUI& msg) {
  // Only clicks matter: confirm gives 1, cancel and the close button give 0, and any other sender
  // changes nothing.
  if (msg.sType != QLatin1String(ui::notify_type::kClick)) return;
  if (msg.senderName == "confirm_btn") {
    Finish(1);
  } else if (msg.senderName == "cancel_btn" || msg.senderName == "closebtn") {
    Finish(0);
  }
}

void CMsgWnd::closeEvent(QCloseEvent* event) {
  // Closed by the window manager (or close()): the answer is "cancel".
  if (!done_) Finish(0);
  SkinWindow::closeEvent(event);
}

int ShowMessageBox(QWidget* parent, const QString& title, const QString& text, int dpi,
                   bool textIsId, int buttons) {
  CMsgWnd box(parent);
  // A layout that fails to load answers 0, the same as cancel.
  if (!box.Create("XML_MSG")) return 0;
  box.SetDpi(dpi);
  if (!title.isEmpty()) {
    if (auto* l = box.FindControl<QLabel>("MessageTitle")) ui::TextCatalogue::SetTextId(l, title);
  }
  if (!text.isEmpty()) {
    if (auto* l = box.FindControl<QLabel>("MessageText")) {
      if (textIsId)
        ui::TextCatalogue::SetTextId(l, text);
      else
        ui::TextCatalogue::SetPlainText(l, text);
    }
  }
  // Any `buttons` value other than 1 hides cancel, leaving confirm as the only answer.
  if (auto* cancel = box.FindControl("cancel_btn")) cancel->setVisible(buttons == 1);
  return box.ShowModal();
}

}  // namespace tr527
