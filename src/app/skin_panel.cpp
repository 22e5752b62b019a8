#include "app/skin_panel.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>

#include "app/main_wnd.h"
#include "app/msg_wnd.h"
#include "app/skin_custom_picture.h"
#include "base/debug_channel.h"
#include "ui/file_dialogs.h"
#include "ui/skin_background.h"
#include "ui/skin_picture.h"

namespace tr527 {
namespace {

bool Named(const QString& name, const char* expected) {
  return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

// A thumbnail of a picture of the set, with rounded corners.
QIcon Thumbnail(const QString& image, QSize size) {
  const qreal ratio = 2.0;  // sharp on high-density screens too
  const QImage picture =
      ui::RenderPictureCovering(ui::SkinPicturePath(image), (QSizeF(size) * ratio).toSize());
  if (picture.isNull()) return {};
  QPixmap out(picture.size());
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(out.rect()), 6 * ratio, 6 * ratio);
  p.setClipPath(clip);
  p.drawImage(0, 0, picture);
  p.end();
  out.setDevicePixelRatio(ratio);
  return QIcon(out);
}

void Repolish(QWidget* w) {
  w->style()->unpolish(w);
  w->style()->polish(w);
  w->update();
}

}  // namespace

CSkinFrame::CSkinFrame(QWidget* parentWindow, QWidget* button, ui::ObserverImpl& subject,
                       SkinImageStore store, ui::SkinChangedParam current)
    : SkinWindow(parentWindow),
      parentWindow_(parentWindow),
      button_(button),
      subject_(subject),
      store_(std::move(store)),
      current_(std::move(current)) {
  // A pop-up: on top, without a caption, closed by a click anywhere else.
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("UISkinFrame");
  setWindowTitle("skinframe");
}

bool CSkinFrame::Open() {
  if (!Create("skin.xml")) {
    DebugOutput("skin.xml cannot be loaded");
    return false;
  }
  if (QWidget* root = Root()) resize(root->size().expandedTo(root->minimumSizeHint()));
  // Top-right corner at the button's bottom-right corner.
  if (button_) {
    const QPoint corner = button_->mapToGlobal(QPoint(button_->width(), button_->height()));
    move(corner.x() - width(), corner.y());
  }
  show();
  raise();
  return true;
}

void CSkinFrame::InitWindow() {
  for (QPushButton* b : Root()->findChildren<QPushButton*>("skin_image_btn")) {
    const QSize iconSize = b->minimumSize() - QSize(8, 8);
    b->setIcon(Thumbnail(b->property("userdata").toString(), iconSize));
    b->setIconSize(iconSize);
  }
  for (QPushButton* b : Root()->findChildren<QPushButton*>("skin_color_btn")) {
    const QColor c = b->property("bkcolor").value<QColor>();
    b->setStyleSheet(QStringLiteral("#skin_color_btn { background: %1; }").arg(c.name()));
  }
  ShowTab(current_.isColour ? 1 : 0);
  MarkCurrent();
}

void CSkinFrame::ShowTab(int page) {
  if (auto* tabs = FindControl<QStackedWidget>("skin_tab")) tabs->setCurrentIndex(page);
  if (auto* b = FindControl<QPushButton>("skin_image")) b->setChecked(page == 0);
  if (auto* b = FindControl<QPushButton>("skin_color")) b->setChecked(page == 1);
}

void CSkinFrame::MarkCurrent() {
  for (QPushButton* b : Root()->findChildren<QPushButton*>()) {
    bool selected = false;
    if (b->objectName() == QLatin1String("skin_image_btn"))
      selected = !current_.isColour && b->property("userdata").toString() == current_.image;
    else if (b->objectName() == QLatin1String("skin_color_btn"))
      selected =
          current_.isColour && b->property("bkcolor").value<QColor>().rgba() == current_.colour;
    else
      continue;
    if (b->property("selected").toBool() == selected) continue;
    b->setProperty("selected", selected);
    Repolish(b);
  }
}

void CSkinFrame::Announce(const ui::SkinChangedParam& param) {
  current_ = param;
  MarkCurrent();
  subject_.Broadcast(param);
}

void CSkinFrame::Notify(ui::TNotifyUI& msg) {
  if (msg.sType != QLatin1String(ui::notify_type::kClick)) return;
  const QString& name = msg.senderName;
  if (Named(name, "skin_image_btn") && msg.pSender) {
    const QString image = msg.pSender->property("userdata").toString();
    if (image.isEmpty()) return;
    Announce(ui::SkinChangedParam::Picture(image));
    store_.Write("1", image);
  } else if (Named(name, "skin_color_btn") && msg.pSender) {
    const QColor colour = msg.pSender->property("bkcolor").value<QColor>();
    if (!colour.isValid()) return;
    Announce(ui::SkinChangedParam::Colour(colour.rgba()));
  } else if (Named(name, "skin_color")) {
    ShowTab(1);
  } else if (Named(name, "skin_image")) {
    ShowTab(0);
  } else if (Named(name, "skin_reset")) {
    Announce(ui::SkinChangedParam::Picture(ui::kDefaultSkinImage));
    store_.Write("0", ui::kDefaultSkinImage);
  } else if (Named(name, "skin_Custom")) {
    ChooseCustomPicture();
  }
}

void CSkinFrame::ChooseCustomPicture() {
  // The dialog takes the place of the pop-up, which would close under it anyway.
  inDialog_ = true;
  hide();
  QWidget* owner = parentWindow_ ? parentWindow_.data() : nullptr;
  ui::OpenFileRequest request;
  request.filter = QStringLiteral("(*.png) | *.png |(*.*)|*.*||");
  request.defaultExtension = QStringLiteral("png");
  request.initialName = QStringLiteral("*.png");
  request.titleId = QStringLiteral("skin_custom_title");
  // The dialogs run their own event loops: the main window (and with it this panel) may
  // be gone when they return.
  const QPointer<CSkinFrame> self(this);
  const std::optional<QString> chosen = ui::FileDialogs::Current().OpenFile(owner, request);
  if (!self) return;
  if (chosen) {
    ui::PictureProblem problem = ui::PictureProblem::kNone;
    const std::optional<QString> copy = ImportCustomPicture(*chosen, &problem);
    if (copy) {
      Announce(ui::SkinChangedParam::Picture(*copy));
      store_.Write("1", *copy);
    } else {
      DebugPrintf("background picture %s refused (%d)", qPrintable(*chosen),
                  static_cast<int>(problem));
      const auto* main = qobject_cast<CMainWnd*>(owner);
      ShowMessageBox(owner, QString(), QStringLiteral("skin_picture_refused"),
                     main ? main->Dpi() : 96, true, 0);
      if (!self) return;
    }
  }
  inDialog_ = false;
  close();
}

bool CSkinFrame::event(QEvent* event) {
  // Losing the focus to another window closes the panel (the dialog it opened aside).
  if (event->type() == QEvent::WindowDeactivate && !inDialog_ && isVisible()) {
    const bool handled = SkinWindow::event(event);
    close();
    return handled;
  }
  return SkinWindow::event(event);
}

}  // namespace tr527
