#include "app/msg_wnd.h"

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "base/debug_channel.h"
#include "ui/text_catalogue.h"

namespace tr527 {

CMsgWnd::CMsgWnd(QWidget* parent) : SkinWindow(parent) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setWindowModality(Qt::ApplicationModal);
  setObjectName("MsgWnd");
}

void CMsgWnd::SetDpi(int dpi) {
  switch (dpi) {
    case 48:
    case 72:
    case 96:
    case 120:
    case 144:
    case 168:
    case 192:
      dpi_ = dpi;
      break;
    default:
      DebugOutput("MSG_WND DPI SET ERROR");
      dpi_ = 96;
  }
}

int CMsgWnd::ShowModal() {
  result_ = 0;
  if (QWidget* p = parentWidget(); p && p->isVisible()) {
    move(p->geometry().center() - rect().center());
  }
  show();
  raise();
  activateWindow();
  emit shown();
  QEventLoop loop;
  loop_ = &loop;
  loop.exec();
  loop_ = nullptr;
  hide();
  return result_;
}

void CMsgWnd::Notify(ui::TNotifyUI& msg) {
  if (msg.sType != QLatin1String(ui::notify_type::kClick)) return;
  if (msg.senderName == "confirm_btn") {
    result_ = 1;
  } else if (msg.senderName == "cancel_btn" || msg.senderName == "closebtn") {
    result_ = 0;
  } else {
    return;
  }
  if (loop_) loop_->quit();
}

int ShowMessageBox(QWidget* parent, const QString& title, const QString& text, int dpi,
                   bool textIsId, int buttons) {
  CMsgWnd box(parent);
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
  if (auto* cancel = box.FindControl("cancel_btn")) cancel->setVisible(buttons == 1);
  return box.ShowModal();
}

}  // namespace tr527
