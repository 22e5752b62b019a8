#include "app/main_wnd.h"

#include <QApplication>
#include <QScreen>

#include "app/registered_messages.h"
#include "base/debug_channel.h"
#include "base/environment_paths.h"
#include "ui/font_set.h"
#include "ui/text_catalogue.h"

namespace tr527 {

CMainWnd::CMainWnd(LanguageStore* store, QWidget* parent) : SkinWindow(parent) {
  if (!store) {
    ownStore_ = std::make_unique<SettingsLanguageStore>();
    store = ownStore_.get();
  }
  LanguageController::Hooks hooks;
  hooks.installFonts = [](const QString& family) { ui::FontSet::Instance().InstallFonts(family); };
  hooks.refreshWindows = [this] { RefreshTexts(); };
  languages_ = std::make_unique<LanguageController>(*store, LanguageConfigPath(), std::move(hooks));
  setWindowTitle(QString::fromLatin1(kProductName));
  setObjectName("MainWnd");
}

CMainWnd::~CMainWnd() = default;

void CMainWnd::InitWindow() {
  DebugOutput("InitWindow");
  setFixedSize(kWidth, kHeight);
  languages_->ApplyLanguage(languages_->ReadLanguageIndex());
}

void CMainWnd::RefreshTexts() {
  setWindowTitle(QString::fromLatin1(kProductName));
  update();
}

void CMainWnd::Notify(ui::TNotifyUI& msg) {
  if (msg.sType != ui::notify_type::kTimer)
    DebugPrintf("%s %s", qPrintable(msg.sType), qPrintable(msg.senderName));
  if (msg.sType == ui::notify_type::kClick) {
    if (msg.senderName == "closebtn") {
      hide();
    } else if (msg.senderName == "minbtn") {
      showMinimized();
    }
  }
}

void CMainWnd::BringToFront() {
  DebugPrintf("软件标示 %u，%xd%xd", InstanceMessageNumber(), 0u, 1u);
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

}  // namespace tr527
