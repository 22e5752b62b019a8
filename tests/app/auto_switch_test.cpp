// Automatic profiles in the main window against the simulated keyboard. Under a private X
// server with a small window manager, activating a bound program's window puts the keyboard
// on that profile and activating another puts it back on the desktop default; where no
// active window can be known, a bound program that runs counts. The profile is told apart
// on the device by its polling rate (settings byte 22).
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <numeric>

#include "app/active_window_x11.h"
#include "app/auto_profile_panel.h"
#include "app/auto_switch.h"
#include "app/external_messages.h"
#include "app/profile_bars.h"
#include "profiles/json_file.h"
#include "support/private_x_server.h"
#include "support/simulated_app.h"
#include "ui/text_catalogue.h"

namespace tr527 {
namespace {

namespace fs = std::filesystem;
using test_support::PrivateXServer;
using test_support::SimulatedApp;

constexpr uint8_t kSecondPolling = 3;

bool Have(const char* tools) {
  return system((std::string("for t in ") + tools + "; do command -v $t >/dev/null || exit 1; done")
                    .c_str()) == 0;
}

class AutoSwitchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { SimulatedApp::LoadSkin(); }
  void SetUp() override {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
      saved_.emplace_back(name, qgetenv(name));
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XDG_SESSION_TYPE");
    qunsetenv("DISPLAY");
    app_.SetUp();
  }
  void TearDown() override {
    app_.TearDown();
    for (QProcess* p : processes_) {
      p->terminate();
      p->waitForFinished(3000);
      delete p;
    }
    // Last: the window's X connections must not see their server go.
    x_.reset();
    for (const auto& [name, value] : saved_) {
      if (value.isNull())
        qunsetenv(name);
      else
        qputenv(name, value);
    }
  }

  // A copy of `source` under a name of its own, so /proc tells the programs apart.
  std::string ProgramCopy(const std::string& source, const std::string& name) {
    const fs::path copy = fs::path(app_.Folder().toStdString()) / name;
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    return copy.string();
  }
  QProcess* Run(const std::string& program, const QStringList& args = {}) {
    auto* p = new QProcess;
    processes_.push_back(p);
    p->start(QString::fromStdString(program), args);
    EXPECT_TRUE(p->waitForStarted(3000)) << program;
    return p;
  }

  ui::CDeviceProfileUI* Bar() { return app_.Window().Profiles()->BarOf(app_.Keyboard()); }
  AutoProfilePanel* Panel() { return Bar()->parentWidget()->findChild<AutoProfilePanel*>(); }
  uint8_t Polling() {
    return app_.Sim().device(sim::Family::kKeyboard).Bytes(sim::Memory::kSettings)[22];
  }
  uint32_t SettingsWrites() {
    return app_.Sim().device(sim::Family::kKeyboard).Counters().configBegin;
  }
  void Choose(int index) {
    auto* combo = Bar()->findChild<QComboBox*>("device_profile_combo");
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    const std::string id = Bar()->List()->Entries()[index].id;
    ASSERT_TRUE(QTest::qWaitFor([&] { return app_.Keyboard()->GetProfileId() == id; }, 3000));
  }
  // A second profile (polling at 1000 Hz) bound to `program` with the panel; the first
  // marked as the desktop default and in use.
  void BindSecondProfile(const std::string& program) {
    app_.PlugKeyboard();
    ASSERT_EQ(Bar()->CreateProfile(), ProfileResult::kDone);
    Json::Value second = ReadJsonDocument(Bar()->GetProfilePathAt(1));
    second["Device"][0]["SystemStages"]["PollingRate"] = kSecondPolling;
    ASSERT_TRUE(WriteJsonDocument(Bar()->GetProfilePathAt(1), second));
    secondId_ = Bar()->List()->Entries()[1].id;
    firstId_ = Bar()->List()->Entries()[0].id;
    Choose(1);
    ASSERT_TRUE(Panel()->AddProgram(QString::fromStdString(program)));
    Choose(0);
    Panel()->SetDefault(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Polling() != kSecondPolling; }, 3000));
    firstPolling_ = Polling();
  }
  bool OnSecond(int ms = 4000) {
    return QTest::qWaitFor(
        [&] { return Polling() == kSecondPolling && app_.Keyboard()->GetProfileId() == secondId_; },
        ms);
  }
  bool OnFirst(int ms = 4000) {
    return QTest::qWaitFor(
        [&] { return Polling() == firstPolling_ && app_.Keyboard()->GetProfileId() == firstId_; },
        ms);
  }

  // Xvfb, the window manager and two windows of programs "alpha-game" and "beta-editor".
  void StartDesktop() {
    x_.emplace();
    const PrivateXServer& x = *x_;
    ASSERT_FALSE(x.display().empty());
    qputenv("DISPLAY", QByteArray::fromStdString(x.display()));
    Run("evilwm", {"-fn", "6x13"});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return system(("xprop -display " + x.display() +
                         " -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW")
                            .c_str()) == 0;
        },
        5000));
    const std::string window = std::string(TR527_BINARY_DIR) + "/tr527_x_test_window";
    game_ = ProgramCopy(window, "alpha-game");
    editor_ = ProgramCopy(window, "beta-editor");
    for (auto [path, id] : {std::pair{&game_, &gameWindow_}, std::pair{&editor_, &editorWindow_}}) {
      QProcess* p = Run(*path);
      ASSERT_TRUE(p->waitForReadyRead(3000));
      *id = QString::fromLatin1(p->readLine()).trimmed();
      ASSERT_TRUE(id->startsWith("0x"));
    }
  }
  // The page says which way the program in front is found.
  void ExpectModeShown(const char* id) {
    auto* label = Panel()->findChild<QLabel*>("auto_mode_label");
    auto& texts = ui::TextCatalogue::Instance();
    EXPECT_EQ(label->text(), texts.Text(QLatin1String(id) + "_short"));
    EXPECT_EQ(label->toolTip(), texts.Text(QLatin1String(id)));
  }
  static void Activate(const QString& window) {
    ASSERT_EQ(QProcess::execute("xdotool", {"windowactivate", "--sync", window}), 0);
  }

  std::optional<PrivateXServer> x_;
  SimulatedApp app_;
  std::vector<std::pair<const char*, QByteArray>> saved_;
  std::vector<QProcess*> processes_;
  std::string firstId_, secondId_;
  uint8_t firstPolling_ = 0;
  std::string game_, editor_;
  QString gameWindow_, editorWindow_;
};

TEST_F(AutoSwitchTest, TheActiveWindowsProgramChoosesTheProfileAndQuickSwitchingSendsNothing) {
  if (!Have("Xvfb xprop xdotool evilwm"))
    GTEST_SKIP() << "Xvfb, xprop, xdotool or evilwm missing (scripts/deps.sh installs them)";
  StartDesktop();
  Activate(editorWindow_);
  app_.Start();
  BindSecondProfile(game_);
  AutoSwitch* autoSwitch = app_.Window().Auto();
  ASSERT_EQ(autoSwitch->CurrentMode(), AutoSwitch::Mode::kActiveWindow);
  ExpectModeShown("auto_mode_window");

  Activate(gameWindow_);
  EXPECT_TRUE(OnSecond());
  Activate(editorWindow_);
  EXPECT_TRUE(OnFirst());

  // There and back within the hold-off: no settings write reaches the keyboard.
  QTest::qWait(200);
  const uint32_t writes = SettingsWrites();
  Activate(gameWindow_);
  QTest::qWait(300);
  Activate(editorWindow_);
  QTest::qWait(1500);
  EXPECT_EQ(SettingsWrites(), writes);
  EXPECT_EQ(app_.Keyboard()->GetProfileId(), firstId_);
}

TEST_F(AutoSwitchTest, WithoutAnActiveWindowABoundProgramThatRunsCountsUnlessPaused) {
  app_.Start();
  const std::string game = ProgramCopy("/bin/sleep", "quiet-game");
  BindSecondProfile(game);
  AutoSwitch* autoSwitch = app_.Window().Auto();
  ASSERT_EQ(autoSwitch->CurrentMode(), AutoSwitch::Mode::kRunningPrograms);
  ExpectModeShown("auto_mode_running");

  QProcess* running = Run(game, {"60"});
  EXPECT_TRUE(OnSecond(2 * AutoSwitch::kScanPeriodMs + 2000));
  running->terminate();
  running->waitForFinished(3000);
  EXPECT_TRUE(OnFirst(2 * AutoSwitch::kScanPeriodMs + 2000));

  // Paused through the session-bus message: a start goes unnoticed until it resumes.
  ExternalMessages messages;
  QObject::connect(&messages, &ExternalMessages::autoSwitchRequested, autoSwitch,
                   [autoSwitch](bool on) { autoSwitch->SetPaused(!on); });
  messages.SetAutoSwitchStatusSource([autoSwitch] { return autoSwitch->StatusJson(); });
  messages.SetAutoSwitch(false);
  const QJsonObject paused = QJsonDocument::fromJson(messages.AutoSwitchStatus().toUtf8()).object();
  EXPECT_FALSE(paused["enabled"].toBool(true));
  EXPECT_EQ(paused["mode"].toString(), "running-programs");
  Run(game, {"60"});
  EXPECT_FALSE(OnSecond(AutoSwitch::kScanPeriodMs + 1500));
  messages.SetAutoSwitch(true);
  EXPECT_TRUE(OnSecond(AutoSwitch::kScanPeriodMs + 2000));
  const QJsonObject on = QJsonDocument::fromJson(messages.AutoSwitchStatus().toUtf8()).object();
  EXPECT_TRUE(on["enabled"].toBool());
  EXPECT_TRUE(on["programs"].toArray().contains(QString::fromStdString(game)));
}

TEST_F(AutoSwitchTest, TheTrayMenuNamesEachDevicesProfileAndPauses) {
  app_.Start();
  app_.PlugKeyboard();
  auto* pause = app_.Window().findChild<QAction*>("auto_pause_menu");
  ASSERT_NE(pause, nullptr);
  auto* menu = qobject_cast<QMenu*>(pause->parent());
  ASSERT_NE(menu, nullptr);
  emit menu->aboutToShow();
  QStringList lines;
  for (QAction* a : menu->actions())
    if (!a->isEnabled()) lines << a->text();
  EXPECT_TRUE(lines.contains(
      ui::TextCatalogue::Instance().Text(
          "device_name_" + QString::fromStdString(app_.Keyboard()->GetDeviceFolder()).toLower()) +
      ": profile1"))
      << lines.join(" | ").toStdString();
  // Opened again, the lines are replaced, not added.
  emit menu->aboutToShow();
  int again = 0;
  for (QAction* a : menu->actions()) again += !a->isEnabled();
  EXPECT_EQ(again, lines.size());
  pause->trigger();
  EXPECT_TRUE(app_.Window().Auto()->Paused());
  pause->trigger();
  EXPECT_FALSE(app_.Window().Auto()->Paused());
}

// By hand: time from a window activation to the keyboard's settings write, median of 20.
TEST_F(AutoSwitchTest, DISABLED_MeasureActivationToDeviceWrite) {
  StartDesktop();
  Activate(editorWindow_);
  app_.Start();
  BindSecondProfile(game_);
  std::vector<qint64> ms, chosen;
  for (int i = 0; i < 20; ++i) {
    const bool toGame = i % 2 == 0;
    const std::string id = toGame ? secondId_ : firstId_;
    QElapsedTimer t;
    t.start();
    Activate(toGame ? gameWindow_ : editorWindow_);
    // The profile is chosen on the UI thread; the write follows on the device's worker.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app_.Keyboard()->GetProfileId() == id; }, 5000));
    chosen.push_back(t.elapsed());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Polling() == (toGame ? kSecondPolling : firstPolling_); }, 5000));
    ms.push_back(t.elapsed());
  }
  for (auto* v : {&chosen, &ms}) std::sort(v->begin(), v->end());
  printf(
      "activation to device write: median %lld ms, min %lld, max %lld (profile chosen: median "
      "%lld ms)\n",
      static_cast<long long>((ms[9] + ms[10]) / 2), static_cast<long long>(ms.front()),
      static_cast<long long>(ms.back()), static_cast<long long>((chosen[9] + chosen[10]) / 2));
}

// Voluntary context switches of the calling thread: each is a sleep it woke from.
long VoluntarySwitches() {
  QFile status(QStringLiteral("/proc/thread-self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("voluntary_ctxt_switches:")) return line.mid(24).trimmed().toLong();
  return -1;
}

// Wake-ups per second of this thread's event loop over `ms`, with one timer to end it.
double WakeUpsPerSecond(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  const long before = VoluntarySwitches();
  loop.exec();
  return static_cast<double>(VoluntarySwitches() - before - 1) * 1000.0 / ms;
}

// By hand: wake-ups of the UI thread with nothing changing, the X11 watcher alone, then the
// whole window without devices, with and without a binding, in both modes.
TEST_F(AutoSwitchTest, DISABLED_MeasureWakeUpsWithNothingChanging) {
  StartDesktop();
  Activate(editorWindow_);
  {
    ActiveWindowX11 watcher;
    ASSERT_TRUE(watcher.Works());
    WakeUpsPerSecond(1000);
    printf("X11 watcher alone: %.2f wake-ups/s\n", WakeUpsPerSecond(20000));
  }
  for (bool x11 : {true, false}) {
    if (!x11) qunsetenv("DISPLAY");
    app_.Start();
    WakeUpsPerSecond(3000);
    const double none = WakeUpsPerSecond(20000);
    AutoBindings b;
    b.Bind("/opt/never/runs", "p");
    ASSERT_TRUE(app_.Window().Auto()->SetBindings(*app_.Keyboard(), b));
    WakeUpsPerSecond(1000);
    const double bound = WakeUpsPerSecond(20000);
    printf("%s, window without devices: %.2f wake-ups/s without bindings, %.2f with one\n",
           x11 ? "active window" : "running programs", none, bound);
    app_.Window().Auto()->SetBindings(*app_.Keyboard(), {});
  }
  // The /proc mode alone: a watcher with one binding on a thread of its own, the window idle.
  QThread thread;
  QObject context;
  context.moveToThread(&thread);
  thread.start();
  ProfileBars bars(nullptr, {});
  std::unique_ptr<AutoSwitch> watcher;
  pid_t tid = 0;
  QMetaObject::invokeMethod(
      &context,
      [&] {
        tid = gettid();
        watcher = std::make_unique<AutoSwitch>(bars);
        watcher->AddDevice(*app_.Keyboard());
        AutoBindings b;
        b.Bind("/opt/never/runs", "p");
        watcher->SetBindings(*app_.Keyboard(), b);
        watcher->Start();
      },
      Qt::BlockingQueuedConnection);
  ASSERT_EQ(watcher->CurrentMode(), AutoSwitch::Mode::kRunningPrograms);
  auto switches = [tid] {
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(tid));
    if (!status.open(QIODevice::ReadOnly)) return -1L;
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("voluntary_ctxt_switches:")) return line.mid(24).trimmed().toLong();
    return -1L;
  };
  WakeUpsPerSecond(1000);
  const long before = switches();
  WakeUpsPerSecond(20000);
  printf("running-programs watcher alone: %.2f wake-ups/s\n", (switches() - before) / 20.0);
  QMetaObject::invokeMethod(
      &context, [&] { watcher.reset(); }, Qt::BlockingQueuedConnection);
  thread.quit();
  thread.wait();
}

}  // namespace
}  // namespace tr527
