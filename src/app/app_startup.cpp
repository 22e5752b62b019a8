#include "app/app_startup.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <memory>

#include "app/external_messages.h"
#include "app/main_wnd.h"
#include "app/registered_messages.h"
#include "app/single_instance.h"
#include "app/sleep_watcher.h"
#include "base/debug_channel.h"
#include "base/environment_paths.h"
#include "devices/connection_manager.h"
#include "sim/simulated_session.h"
#include "ui/control_factory.h"
#include "ui/font_set.h"
#include "ui/skin_resources.h"

namespace tr527 {
namespace {

int g_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the message loop like "exit" from the tray, so workers stop
// through their normal shutdown.
void QuitOnTerminationSignals(QApplication& app) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
    char c;
    [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &c, 1);
    app.quit();
  });
  struct sigaction sa {};
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

}  // namespace

int RunApplication(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kProductName));
  QApplication::setQuitOnLastWindowClosed(false);
  QuitOnTerminationSignals(app);

  ui::LoadPrivateFonts();
  DebugPrintf("软件标示：%u", InstanceMessageNumber());

  SingleInstance instance;
  if (!instance.Claim()) {
    ui::RemovePrivateFonts();
    return 0;
  }

  UserDataFolder();
  UpdateDownloadFolder();

  // --simulate[=keyboard,mouse,…]: emulated devices on a private bus for this process.
  std::unique_ptr<sim::SimulatedSession> simulated;
  for (const QString& arg : QCoreApplication::arguments()) {
    if (arg != "--simulate" && !arg.startsWith("--simulate=")) continue;
    const std::string list = arg.contains('=') ? arg.section('=', 1).toStdString() : std::string();
    std::string error;
    simulated = sim::SimulatedSession::Start(list, &error);
    if (!simulated) {
      std::fprintf(stderr, "tr527: cannot start the simulated devices: %s\n", error.c_str());
      return 2;
    }
  }
  ui::SkinResources::Instance().Load();
  ui::RegisterCustomControls();
  app.setStyleSheet(ui::SkinResources::Instance().StyleSheet());

  int code = 0;
  {
    CMainWnd window(nullptr, true);
    // Created hidden; it shows once start-up has fitted it to the monitor.
    if (!window.Create("XML_MAIN", "root")) {
      DebugOutput("main layout cannot be loaded");
      ui::RemovePrivateFonts();
      return 1;
    }
    QObject::connect(&instance, &SingleInstance::instanceMessage, &window, &CMainWnd::BringToFront);

    ExternalMessages messages;
    QObject::connect(&window, &CMainWnd::lightControlAnnounced, &messages,
                     &ExternalMessages::LightControlAnnounce);
    QObject::connect(&messages, &ExternalMessages::lightControlStatusRequested, &window,
                     &CMainWnd::SetLightControl);
    QObject::connect(&messages, &ExternalMessages::gameEventRequested, &window,
                     &CMainWnd::OnGameEvent);
    QObject::connect(&messages, &ExternalMessages::bandLevelsRequested, &window,
                     [&window](const QList<int>& levels) {
                       if (window.Devices()) window.Devices()->FeedBandLevels(levels.data(), 6);
                     });
    messages.Register();

    SleepWatcher sleep;
    QObject::connect(&sleep, &SleepWatcher::suspending, &window, &CMainWnd::OnSuspend);
    QObject::connect(&sleep, &SleepWatcher::resumed, &window, &CMainWnd::OnResume);
    sleep.Start();

    code = app.exec();
    window.Shutdown();
  }
  ui::RemovePrivateFonts();
  return code;
}

}  // namespace tr527
