// Starts the real executable (offscreen) with private data folders and a private bus.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <atomic>
#include <csignal>

#include "app/external_messages.h"
#include "support/app_process.h"
#include "support/private_session_bus.h"

namespace tr527 {
namespace {

using test_support::AppProcess;
using test_support::PrivateSessionBus;

// The second start shares the first one's home folder and bus, so it must pass its message to the
// running instance and exit normally with code 0 without ever logging InitWindow.
TEST(Startup, SecondInstanceRaisesTheFirstAndExitsZero) {
  QTemporaryDir home;
  PrivateSessionBus bus;
  AppProcess first(home, bus.Address());
  first.Start();
  // Waiting for InitWindow makes the first instance fully up before the second starts, so this
  // case checks handing over rather than the race in the next test.
  ASSERT_TRUE(first.WaitForOutput("InitWindow", 30000));

  AppProcess second(home, bus.Address());
  second.Start();
  ASSERT_TRUE(second.Process().waitForFinished(30000));
  EXPECT_EQ(second.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.Process().exitCode(), 0);
  EXPECT_FALSE(second.Err().contains("InitWindow"));
  // The first saw the message itself, not only a raise of its own.
  EXPECT_TRUE(first.WaitForOutput("instance message received", 10000));
  EXPECT_EQ(first.Stop(), 0);
}

TEST(Startup, TwoSimultaneousStartsRunExactlyOne) {
  QTemporaryDir home;
  PrivateSessionBus bus;
  AppProcess a(home, bus.Address());
  AppProcess b(home, bus.Address());
  // Their temporary folders differ: the instance check must not depend on them.
  QDir().mkpath(home.filePath("tmp2"));
  b.SetEnv("TMPDIR", home.filePath("tmp2"));
  a.Start();
  b.Start();
  // The one that lost exits on its own; the winner runs until stopped.
  QElapsedTimer t;
  t.start();
  // The loop stops as soon as either process has ended, or after 30 s; each waitForFinished(50)
  // only polls for 50 ms, so neither child blocks the check of the other.
  while (a.Process().state() != QProcess::NotRunning &&
         b.Process().state() != QProcess::NotRunning && t.elapsed() < 30000) {
    a.Process().waitForFinished(50);
    b.Process().waitForFinished(50);
  }
  const bool aEnded = a.Process().state() == QProcess::NotRunning;
  const bool bEnded = b.Process().state() == QProcess::NotRunning;
  // Both ended or neither ended within the 30 s both fail here, before the roles below are chosen.
  ASSERT_NE(aEnded, bEnded) << "exactly one start must end by itself";
  // The roles come from which process ended, since either start may win the race.
  AppProcess& loser = aEnded ? a : b;
  AppProcess& winner = aEnded ? b : a;
  EXPECT_EQ(loser.Process().exitCode(), 0);
  EXPECT_FALSE(loser.Err().contains("InitWindow"));
  ASSERT_TRUE(winner.WaitForOutput("InitWindow", 30000));
  // The winner must also have received the message from the start that lost.
  EXPECT_TRUE(winner.WaitForOutput("instance message received", 10000));
  EXPECT_EQ(winner.Stop(), 0);
}

// The first run is killed, not stopped, so its leftovers stay. Deleting the user folder afterwards
// checks that the next start recreates it and also creates tmp/UpdateData under the private home.
TEST(Startup, RecreatesTheUserFolderAndSurvivesAStaleSocket) {
  QTemporaryDir home;
  PrivateSessionBus bus;
  const QString userFolder = home.filePath("data/TR-527 Keyboard");
  {
    AppProcess app(home, bus.Address());
    app.Start();
    ASSERT_TRUE(app.WaitForOutput("InitWindow", 30000));
    EXPECT_TRUE(QFileInfo(userFolder).isDir());
    // A crash leaves the socket and the lock file behind.
    app.Process().kill();
    app.Process().waitForFinished(5000);
  }
  // The folder is removed only after the inner scope ends, so the killed run's AppProcess is
  // already destroyed.
  ASSERT_TRUE(QDir(userFolder).removeRecursively());
  AppProcess again(home, bus.Address());
  again.Start();
  ASSERT_TRUE(again.WaitForOutput("InitWindow", 30000));
  EXPECT_TRUE(QFileInfo(userFolder).isDir());
  EXPECT_TRUE(QFileInfo(home.filePath("tmp/UpdateData")).isDir());
  EXPECT_EQ(again.Stop(), 0);
}

// Collects the light-control announcements seen on a bus.
class AnnounceListener : public QObject {
  Q_OBJECT
 public:
  // One entry per announcement, holding its two int arguments in arrival order.
  QList<QPair<int, int>> seen;
 public slots:
  void OnAnnounce(int w, int l) { seen.append({w, l}); }
};

TEST(Startup, AnnouncesLightControlOnTheSessionBus) {
  QTemporaryDir home;
  PrivateSessionBus bus;
  ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start";
  AnnounceListener listener;
  {
    // The named connection is opened and subscribed before the app starts, so an announcement sent
    // early in startup is not missed.
    QDBusConnection connection = QDBusConnection::connectToBus(bus.Address(), "announce");
    ASSERT_TRUE(connection.isConnected());
    // An empty service string matches the signal from any sender on the bus.
    ASSERT_TRUE(connection.connect(QString(), kDBusPath, kDBusInterface, "LightControlAnnounce",
                                   &listener, SLOT(OnAnnounce(int, int))));
    AppProcess app(home, bus.Address());
    app.Start();
    ASSERT_TRUE(app.WaitForOutput("InitWindow", 30000));
    QElapsedTimer t;
    t.start();
    while (listener.seen.isEmpty() && t.elapsed() < 10000) QTest::qWait(50);
    EXPECT_EQ(app.Stop(), 0);
  }
  QDBusConnection::disconnectFromBus("announce");
  // The count is checked after Stop, so a second announcement sent during shutdown would also fail
  // the test.
  ASSERT_EQ(listener.seen.size(), 1);
  EXPECT_EQ(listener.seen[0], qMakePair(1, 1));
}

TEST(Startup, SimulatedDevicesArriveAndTheAppStopsCleanly) {
  QTemporaryDir home;
  PrivateSessionBus bus;
  AppProcess app(home, bus.Address());
  app.Start({"--simulate"});
  // Keyboard by cable, mouse through its receiver, mousepad and headset: their command
  // rows all arrive.
  for (const char* slot : {"slot 0", "slot 6", "slot 8", "slot 10"})
    ASSERT_TRUE(app.WaitForOutput(QByteArray("device arrived: ") + slot, 30000)) << slot;
  EXPECT_EQ(app.Stop(), 0);
}

TEST(CommandLineProcess, RefusedOrAnsweredWithoutAWindow) {
  QTemporaryDir home;
  // out is a regular expression over stdout, so "^$" demands empty output; err is a piece of text
  // that stderr must contain.
  struct Row {
    QStringList args;
    int exitCode;
    const char* out;  // pattern for stdout
    QByteArray err;   // expected in stderr
  } rows[] = {
      {{"--screenshot"}, 2, "^$", "Usage: tr527"},
      {{"--bogus"}, 2, "^$", "Unknown option 'bogus'"},
      {{"stray"}, 2, "^$", "Usage: tr527"},
      {{"--help"}, 0, "--screenshot <FILE>", ""},
      {{"--version"}, 0, "^tr527 \\d+\\.\\d+\\.\\d+\\n$", ""},
  };
  for (const Row& row : rows) {
    // No bus address is given, since every row must end before any window or instance check
    // matters.
    AppProcess app(home, QString());
    app.Start(row.args);
    // The joined arguments label every failure with the row that caused it.
    const std::string what = row.args.join(' ').toStdString();
    ASSERT_TRUE(app.Process().waitForFinished(20000)) << what;
    const QString out = QString::fromUtf8(app.Process().readAllStandardOutput());
    EXPECT_EQ(app.Process().exitCode(), row.exitCode) << what;
    EXPECT_TRUE(out.contains(QRegularExpression(row.out))) << what << ": " << out.toStdString();
    EXPECT_TRUE(app.Err().contains(row.err)) << what << ": " << app.Err().toStdString();
    EXPECT_FALSE(app.Err().contains("InitWindow")) << what;
  }
}

TEST(Screenshot, SavesTheDevicePageAsAPng) {
  QTemporaryDir home;
  const QString file = home.filePath("mouse.png");
  AppProcess app(home, QString());
  // The mousepad has the lighting tab only; the mouse has the key tab.
  app.Start({"--simulate=mouse,mousepad", "--screenshot", file, "--device", "mouse", "--tab", "2",
             "--language", "1"});
  ASSERT_TRUE(app.Process().waitForFinished(60000));
  ASSERT_EQ(app.Process().exitCode(), 0) << app.Err().toStdString();
  const QImage image(file);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(1000, 640));
  QSet<QRgb> colours;
  // Every fourth pixel in both directions gives 250 × 160 = 40,000 samples; more than 50 distinct
  // colours means a page was actually drawn.
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 50) << "the picture is (nearly) blank";
  // The language was only shown, not stored.
  EXPECT_FALSE(QFileInfo::exists(home.filePath("config/TR-527 Keyboard/TR-527 Keyboard.ini")));
}

TEST(Screenshot, GivesUpWhenTheDeviceNeverArrives) {
  QTemporaryDir home;
  const QString file = home.filePath("none.png");
  struct Row {
    QStringList args;
    int exitCode;
    QByteArray err;
  } rows[] = {
      {{"--simulate=mouse", "--screenshot", file, "--device", "keyboard", "--screenshot-timeout",
        "1"},
       1,
       "did not show within 1 s"},
      {{"--simulate=mouse", "--screenshot", file, "--language", "16"}, 2, "not in Language.config"},
  };
  for (const Row& row : rows) {
    AppProcess app(home, QString());
    app.Start(row.args);
    ASSERT_TRUE(app.Process().waitForFinished(30000));
    EXPECT_EQ(app.Process().exitCode(), row.exitCode) << app.Err().toStdString();
    EXPECT_TRUE(app.Err().contains(row.err)) << app.Err().toStdString();
    // Neither failing run may leave a picture file behind.
    EXPECT_FALSE(QFileInfo::exists(file));
  }
}

// The harness itself: stopping a process that has already ended must not signal anybody.
std::atomic<int> g_terms{0};

TEST(AppProcessHarness, StopAfterTheChildEndedSignalsNobody) {
  // Our own process group, so a stray kill(0) cannot reach the test runner.
  setpgid(0, 0);
  // The empty mask and zero flags come from value-initialisation; old keeps the previous handler
  // so it can be put back.
  struct sigaction sa {
  }, old{};
  // A lambda without captures converts to a plain function pointer, which is what sa_handler
  // needs.
  sa.sa_handler = [](int) { ++g_terms; };
  sigemptyset(&sa.sa_mask);
  // The handler is installed before the child starts, so a SIGTERM sent during Stop is counted
  // instead of ending the test runner.
  sigaction(SIGTERM, &sa, &old);
  QTemporaryDir home;
  AppProcess app(home, QString());
  app.Start({"--version"});
  ASSERT_TRUE(app.Process().waitForFinished(20000));
  // Stop on a child that has already ended must still report exit code 0.
  EXPECT_EQ(app.Stop(), 0);
  // The old handler goes back before the check, so a failing expectation does not leave this
  // handler in place for later tests.
  sigaction(SIGTERM, &old, nullptr);
  EXPECT_EQ(g_terms.load(), 0);
}

}  // namespace
}  // namespace tr527

#include "startup_process_test.moc"
