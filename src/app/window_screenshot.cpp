#include "app/window_screenshot.h"

#include <QAbstractButton>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QStackedWidget>
#include <cstdio>

#include "app/main_wnd.h"
#include "app/music_lighting.h"
#include "app/notify_routes.h"
#include "app/skin_panel.h"
#include "devices/connection_manager.h"
#include "ui/controls/device_power_ui.h"
#include "update/set_wnd.h"
#include "update/update_list_item.h"

namespace tr527 {

WindowScreenshot::WindowScreenshot(CMainWnd& window, QString file, int deviceKind, int tab,
                                   int timeoutMs)
    : window_(window),
      file_(std::move(file)),
      deviceKind_(deviceKind),
      tab_(tab),
      timeoutMs_(timeoutMs) {
  poll_.setInterval(50);
  connect(&poll_, &QTimer::timeout, this, &WindowScreenshot::Poll);
}

void WindowScreenshot::Start() {
  clock_.start();
  poll_.start();
}

int WindowScreenshot::ReadyEntry() const {
  ConnectionManager* devices = window_.Devices();
  if (!devices) return -1;
  for (size_t i = 0; i < kDefinitionCount; ++i) {
    CQuilletFamilyDevice* d = devices->Device(i);
    if (!d || !devices->EntryVisible(static_cast<int>(i))) continue;
    if (deviceKind_ == 0 || d->GetKind() == deviceKind_) return static_cast<int>(i);
  }
  return -1;
}

bool WindowScreenshot::SelectTab() {
  for (const NotifyRoute& r : NotifyRoutes()) {
    if (r.target != RouteTarget::kFunctionTabs || r.tab != tab_) continue;
    auto* button = window_.FindControl<QAbstractButton>(QString::fromLatin1(r.name));
    if (!button || !button->isVisibleTo(&window_) || !button->isEnabled()) return false;
    // As the user would: the click goes through the window's notifications.
    if (!button->isChecked()) button->click();
    return button->isChecked();
  }
  return false;
}

void WindowScreenshot::Poll() {
  if (clock_.elapsed() > timeoutMs_) {
    Finish(1, QStringLiteral("the device did not show within %1 s").arg(timeoutMs_ / 1000));
    return;
  }
  const int entry = ReadyEntry();
  auto* stack = window_.FindControl<QStackedWidget>("main_stack");
  if (entry < 0 || !stack || !window_.isVisible()) return;
  ConnectionManager* devices = window_.Devices();
  if (devices->CurrentEntry() != entry) devices->SelectEntry(entry);
  if (stack->currentWidget() != window_.FindControl("device_content")) return;
  // A battery-powered device shows its charge once its first power poll has answered.
  if (devices->Device(static_cast<size_t>(entry))->GetBatteryPowered()) {
    auto* powers = window_.FindControl<QStackedWidget>("device_power_switch");
    auto* power = powers ? qobject_cast<ui::CMpDevicePowerUI*>(powers->currentWidget()) : nullptr;
    if (power && power->BlocksShown() == 0) return;
  }
  // A device with a picture on its page shows live colours once its light has run a while.
  const CQuilletFamilyDevice* shown = devices->Device(static_cast<size_t>(entry));
  if (shown->GetKeyPanel() >= 0 && (!shown->LightThreadRunning() || shown->EffectSteps() < 100))
    return;
  // The headset's pages show its profile and audio state once its start has completed.
  if (shown->GetKind() == kKindHeadset && !shown->LightThreadRunning()) return;
  if (!SelectTab()) {
    Finish(1, QStringLiteral("function tab %1 is not offered for this device").arg(tab_));
    return;
  }
  // One more pass of the event loop, so what the selection queued is painted too.
  if (!settled_) {
    settled_ = true;
    return;
  }
  if (skinPanel_ && !panel_) {
    panel_ = window_.OpenSkinPanel();
    if (!panel_) {
      Finish(1, QStringLiteral("the skin panel cannot be opened"));
      return;
    }
    settled_ = false;
    return;
  }
  if (settingsState_ != -2 && !SettingsReady()) return;
  QWidget* popup = panel_;
  if (settingsState_ != -2) popup = window_.SettingsWindow();
  if (musicWindow_) {
    if (!MusicWindowReady()) return;
    popup = window_.Music()->OpenWindow();
  }
  QString error;
  if (!SaveWindowPicture(window_, file_, &error, popup)) {
    Finish(1, error);
    return;
  }
  Finish(0);
}

bool WindowScreenshot::MusicWindowReady() {
  MusicLighting* music = window_.Music();
  if (!music) return false;
  if (!musicRequested_) {
    // Modal: it runs its own loop, in which these polls go on.
    musicRequested_ = true;
    QTimer::singleShot(0, &window_, [this] { window_.Music()->OpenStylesWindow(&window_, 96); });
    return false;
  }
  if (!music->OpenWindow()) return false;
  if (!musicClock_.isValid()) musicClock_.start();
  return musicClock_.elapsed() > 2000;
}

bool WindowScreenshot::SettingsReady() {
  CSetWnd* settings = window_.SettingsWindow();
  if (!settings) {
    window_.OpenSettingsWindow(true);
    return false;
  }
  const int overall = settings->OverallState();
  if (overall == 0) return false;  // still checking
  if (settingsState_ < 0) return true;
  if (!updatesStarted_) {
    // As the user would: every update found stays chosen and is started.
    updatesStarted_ = true;
    if (auto* ok = settings->FindControl<QAbstractButton>("update_OK_btn")) ok->click();
    return false;
  }
  for (int i = 0; i < settings->RowCount(); ++i) {
    const CUpdateInfoListItemUI* row = settings->Row(i);
    // A download shows a quarter done, an update its first report.
    const int shown = settingsState_ == 4 ? 25 : settingsState_ == 6 ? 1 : 0;
    if (row->State() == settingsState_ && row->Percent() >= shown) return true;
  }
  return false;
}

void WindowScreenshot::Finish(int code, const QString& problem) {
  poll_.stop();
  if (!problem.isEmpty()) std::fprintf(stderr, "tr527: screenshot: %s\n", qPrintable(problem));
  emit finished(code);
}

bool SaveWindowPicture(QWidget& window, const QString& file, QString* error, QWidget* popup) {
  QImage image = window.grab().toImage();
  if (popup && !image.isNull()) {
    // A pop-up is a window of its own: drawn where it lies over the window.
    QPainter p(&image);
    p.drawPixmap(popup->mapToGlobal(QPoint()) - window.mapToGlobal(QPoint()), popup->grab());
  }
  if (image.isNull()) {
    *error = "the window could not be rendered";
    return false;
  }
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) {
    *error = QStringLiteral("%1: %2").arg(file, out.errorString());
    return false;
  }
  QImageWriter writer(&out, "png");
  if (!writer.write(image) || !out.commit()) {
    *error = QStringLiteral("%1: %2").arg(file, writer.error() != QImageWriter::UnknownError
                                                    ? writer.errorString()
                                                    : out.errorString());
    return false;
  }
  return true;
}

}  // namespace tr527
