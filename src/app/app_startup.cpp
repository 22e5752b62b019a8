/*
 * Runs the windowed application from start to exit code. It sets up Qt, turns SIGTERM and SIGINT
 * into a quit through a socket pair, claims the single instance unless taking a screenshot, picks
 * the language store and optionally starts simulated devices before skins and the main window
 * load. The window is then wired to the external-message bus, the sleep watcher and, for
 * screenshots, a WindowScreenshot whose finished signal ends the loop. The window and its helpers
 * live in an inner scope, so they are all destroyed before the private fonts are removed.
 */
#include "app/app_startup.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <memory>

#include "app/auto_switch.h"
#include "app/command_line.h"
#include "app/ctl_app_host.h"
#include "app/external_messages.h"
#include "app/main_wnd.h"
#include "app/registered_messages.h"
#include "app/settings_store.h"
#include "app/single_instance.h"
#include "app/sleep_watcher.h"
#include "app/window_screenshot.h"
#include "base/debug_channel.h"
#include "base/environment_paths.h"
#include "devices/connection_manager.h"
#include "sim/simulated_session.h"
#include "ui/control_factory.h"
#include "ui/font_set.h"
#include "ui/skin_resources.h"

namespace tr527 {
namespace {

// Index 0 is the end the event loop reads, index 1 the end the signal handler writes; both stay -1
// until the socket pair exists.
int g_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
  const char c = 1;
  // A signal handler may only call async-signal-safe functions, so it just writes one byte and
  // leaves the quit to the event loop.
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the message loop like "exit" from the tray, so workers stop
// through their normal shutdown.
void QuitOnTerminationSignals(QApplication& app) {
  // If the pair cannot be made, no handler is installed and both signals keep their default action
  // of ending the process at once.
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
  // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

// The language store of this run: the user's, or for a screenshot a copy in memory
// (optionally set to `index`). False when `index` is not in Language.config.
bool ChooseLanguageStore(const CommandLine& cl, std::unique_ptr<LanguageStore>& store) {
  if (cl.screenshot.isEmpty()) {
    store = std::make_unique<SettingsLanguageStore>();
    return true;
  }
  std::optional<int> id = SettingsLanguageStore().ReadLanguageId();
  if (cl.language >= 0) {
    const std::vector<LanguageEntry> languages = ReadLanguageConfig(LanguageConfigPath());
    // cl.language is at least 0 here, so the cast is exact; with three entries, index 2 picks the
    // last and index 3 fails.
    if (static_cast<size_t>(cl.language) >= languages.size()) return false;
    id = languages[static_cast<size_t>(cl.language)].id;
  }
  store = std::make_unique<MemoryLanguageStore>(id);
  return true;
}

}  // namespace

int RunApplication(int argc, char** argv, const CommandLine& cl) {
  const bool screenshot = !cl.screenshot.isEmpty();
  // A screenshot is rendered without a display and leaves a running instance alone.
  if (screenshot) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kProductName));
  // Closing the last window does not end the app; it ends through quit or exit on the loop.
  QApplication::setQuitOnLastWindowClosed(false);
  QuitOnTerminationSignals(app);

  ui::LoadPrivateFonts();
  DebugPrintf("软件标示：%u", InstanceMessageNumber());

  SingleInstance instance;
  // A second launch ends here with code 0, after undoing the font load.
  if (!screenshot && !instance.Claim()) {
    ui::RemovePrivateFonts();
    return 0;
  }

  // Called for their effect before any window runs; the returned paths are not kept.
  UserDataFolder();
  UpdateDownloadFolder();

  std::unique_ptr<LanguageStore> languageStore;
  if (!ChooseLanguageStore(cl, languageStore)) {
    std::fprintf(stderr, "tr527: language index %d is not in Language.config\n", cl.language);
    ui::RemovePrivateFonts();
    return 2;
  }

  // --simulate[=keyboard,mouse,…]: emulated devices on a private bus for this process.
  std::unique_ptr<sim::SimulatedSession> simulated;
  // Started before the skins, the window and its workers, since the session sets the bus variable
  // for the whole process.
  if (cl.simulate) {
    std::string error;
    simulated = sim::SimulatedSession::Start(cl.simulateList.toStdString(), &error);
    if (!simulated) {
      std::fprintf(stderr, "tr527: cannot start the simulated devices: %s\n", error.c_str());
      ui::RemovePrivateFonts();
      return 2;
    }
  }
  ui::SkinResources::Instance().Load();
  ui::RegisterCustomControls();
  app.setStyleSheet(ui::SkinResources::Instance().StyleSheet());

  int code = 0;
  {
    CMainWnd window(languageStore.get(), true);
    window.SetStartHidden(cl.hidden);
    QObject::connect(&instance, &SingleInstance::instanceMessage, &window, &CMainWnd::BringToFront);

    // On the bus before the window exists: its start-up announcement must reach listeners.
    ExternalMessages messages;
    QObject::connect(&window, &CMainWnd::lightControlAnnounced, &messages,
                     &ExternalMessages::LightControlAnnounce);
    QObject::connect(&messages, &ExternalMessages::lightControlStatusRequested, &window,
                     &CMainWnd::SetLightControl);
    QObject::connect(&messages, &ExternalMessages::gameEventRequested, &window,
                     &CMainWnd::OnGameEvent);
    QObject::connect(&messages, &ExternalMessages::forwardToSettingsRequested, &window,
                     &CMainWnd::ForwardToSettings);
    QObject::connect(&messages, &ExternalMessages::updaterReportRequested, &window,
                     &CMainWnd::ForwardToSettings);
    QObject::connect(&messages, &ExternalMessages::bandLevelsRequested, &window,
                     [&window](const QList<int>& levels) {
                       // Hub() and Auto() can be null, so each handler checks before use; six
                       // levels are passed on.
                       if (window.Hub()) window.Hub()->FeedBandLevels(levels.data(), 6);
                     });
    QObject::connect(&messages, &ExternalMessages::autoSwitchRequested, &window,
                     [&window](bool on) {
                       if (window.Auto()) window.Auto()->SetPaused(!on);
                     });
    messages.SetAutoSwitchStatusSource(
        [&window] { return window.Auto() ? window.Auto()->StatusJson() : QStringLiteral("{}"); });
    messages.SetControlHandler(MakeControlHandler(window));
    // A picture of an update in progress hears the updater's reports too.
    if (!screenshot || cl.settingsState >= 3) messages.Register();

    // Created hidden; it shows once start-up has fitted it to the monitor.
    if (!window.Create("XML_MAIN", "root")) {
      DebugOutput("main layout cannot be loaded");
      ui::RemovePrivateFonts();
      return 1;
    }

    SleepWatcher sleep;
    QObject::connect(&sleep, &SleepWatcher::suspending, &window, &CMainWnd::OnSuspend);
    QObject::connect(&sleep, &SleepWatcher::resumed, &window, &CMainWnd::OnResume);
    // A screenshot run never starts the watcher, so suspend and resume never reach the window.
    if (!screenshot) sleep.Start();

    std::unique_ptr<WindowScreenshot> shot;
    if (screenshot) {
      shot = std::make_unique<WindowScreenshot>(window, cl.screenshot, cl.deviceKind, cl.tab,
                                                cl.screenshotTimeoutMs);
      shot->SetSkinPanel(cl.skinPanel);
      shot->SetMusicWindow(cl.musicWindow);
      shot->SetSettingsWindow(cl.settingsState);
      QObject::connect(shot.get(), &WindowScreenshot::finished, &app,
                       [](int result) { QCoreApplication::exit(result); });
      shot->Start();
    }

    code = app.exec();
    // Runs once the loop has ended, by quit, signal or screenshot, and before the window is
    // destroyed at the end of the scope.
    window.Shutdown();
  }
  ui::RemovePrivateFonts();
  return code;
}

}  // namespace tr527
