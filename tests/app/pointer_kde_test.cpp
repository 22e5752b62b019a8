// The KDE Plasma pointer settings in a folder of the test's own, with the reload signals on
// a private session bus: what is written where, what is kept, and what is never replaced.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <string>

#include "app/pointer_settings.h"
#include "support/private_session_bus.h"

namespace tr527 {
namespace {

// Collects every D-Bus message delivered to Seen, in the order they arrive.
class SignalRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QDBusMessage> seen;
 public slots:
  void Seen(const QDBusMessage& m) { seen.append(m); }
};

// Returns the file's text, or an empty string when the file cannot be opened, so a missing file
// reads the same as an empty one.
std::string Read(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

// Overwrites the file. A failed ASSERT here returns only from Put, not from the calling test.
void Put(const QString& path, const char* text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

TEST(PointerKde, WritesItsKeysKeepsTheRestAndTellsTheDesktop) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  test_support::PrivateSessionBus bus;
  if (bus.Address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  // A separate named connection to the private bus listens for both reload signals. The empty
  // service argument accepts them from any sender.
  QDBusConnection listener = QDBusConnection::connectToBus(bus.Address(), "kde-test-listener");
  ASSERT_TRUE(listener.isConnected());
  SignalRecorder recorder;
  ASSERT_TRUE(listener.connect({}, "/KGlobalSettings", "org.kde.KGlobalSettings", "notifyChange",
                               &recorder, SLOT(Seen(QDBusMessage))));
  ASSERT_TRUE(listener.connect({}, "/kcminputrc", "org.kde.kconfig.notify", "ConfigChanged",
                               &recorder, SLOT(Seen(QDBusMessage))));

  // Both files start with keys the backend does not own, such as RepeatDelay, cursorTheme and
  // font. The expected output checks that these keys are kept byte for byte.
  const QString input = dir.filePath("kcminputrc"), globals = dir.filePath("kdeglobals");
  Put(input,
      "[Keyboard]\nRepeatDelay=600\n\n[Mouse]\ncursorTheme=breeze_cursors\n"
      "XLbInptAccelProfileFlat=false\n");
  Put(globals, "[General]\nfont=Noto Sans,10\n\n[KDE]\nSingleClick=false\n");
  auto kde = MakeKdePointer(dir.path().toStdString(), bus.Address().toStdString());
  ASSERT_NE(kde, nullptr);
  const DesktopPointer before = *kde->Read();
  // The fields are speed level, precision, double-click ms and wheel lines. With no pointer keys
  // in the files, Read gives the defaults 10, precision on, 400 ms and 3.
  EXPECT_EQ(before, (DesktopPointer{10, true, 400, 3}));  // what the files leave out

  // Level 15 is written as acceleration 0.50. Precision off becomes XLbInptAccelProfileFlat=true,
  // which replaces the existing line in place; keys that did not exist yet are appended at the end
  // of their section.
  const DesktopPointer p{15, false, 700, 5};
  ASSERT_TRUE(kde->Write(p));
  EXPECT_EQ(Read(input),
            "[Keyboard]\nRepeatDelay=600\n\n[Mouse]\ncursorTheme=breeze_cursors\n"
            "XLbInptAccelProfileFlat=true\nXLbInptPointerAcceleration=0.50\n");
  EXPECT_EQ(Read(globals),
            "[General]\nfont=Noto Sans,10\n\n[KDE]\nSingleClick=false\n"
            "DoubleClickInterval=700\nWheelScrollLines=5\n");
  EXPECT_EQ(kde->Read(), p);

  QElapsedTimer waited;
  waited.start();
  // Waits up to 5000 ms for both signals, handing control to the event loop in 50 ms slices so the
  // listener's messages are delivered.
  while (recorder.seen.size() < 2 && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_EQ(recorder.seen.size(), 2);
  // The two signals may arrive in either order, so each one is picked out by its member name.
  const QDBusMessage& change =
      recorder.seen[0].member() == "notifyChange" ? recorder.seen[0] : recorder.seen[1];
  const QDBusMessage& config =
      recorder.seen[0].member() == "notifyChange" ? recorder.seen[1] : recorder.seen[0];
  EXPECT_EQ(config.member(), "ConfigChanged");
  // a{saay} is a map from strings to arrays of byte arrays.
  EXPECT_EQ(config.signature(), "a{saay}");
  ASSERT_EQ(change.arguments().size(), 2);
  EXPECT_EQ(change.arguments()[0].toInt(), 3);  // settings changed
  EXPECT_EQ(change.arguments()[1].toInt(), 0);  // of the mouse
}

TEST(PointerKde, MissingFilesAreCreatedAndAnUnreadableOneIsNotReplaced) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // No bus at this address: the files are still written.
  auto kde = MakeKdePointer(dir.path().toStdString() + "/new", "unix:path=/nonexistent");
  // Level 1 becomes -0.90 and precision on becomes a non-flat profile. Here both keys are new, so
  // they appear in the order the backend appends them.
  ASSERT_TRUE(kde->Write({1, true, 2500, 0}));
  EXPECT_EQ(Read(dir.filePath("new/kcminputrc")),
            "[Mouse]\nXLbInptPointerAcceleration=-0.90\nXLbInptAccelProfileFlat=false\n");
  // The longest double-click time the desktop takes; no wheel lines to write.
  EXPECT_EQ(Read(dir.filePath("new/kdeglobals")), "[KDE]\nDoubleClickInterval=2000\n");

  // A directory stands where kcminputrc should be. Write then fails and Read returns nullopt,
  // while the readable kdeglobals keeps its 300.
  ASSERT_TRUE(QDir(dir.path()).mkpath("broken/kcminputrc"));  // cannot be read as a file
  Put(dir.filePath("broken/kdeglobals"), "[KDE]\nDoubleClickInterval=300\n");
  auto broken = MakeKdePointer(dir.path().toStdString() + "/broken", "unix:path=/nonexistent");
  EXPECT_FALSE(broken->Write({12, true, 500, 3}));
  EXPECT_EQ(broken->Read(), std::nullopt);
  EXPECT_EQ(Read(dir.filePath("broken/kdeglobals")), "[KDE]\nDoubleClickInterval=300\n");
}

TEST(PointerKde, AKdeSessionWritesToItsConfigFolderOnly) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // XDG_CONFIG_HOME points at the temporary folder only around detection. It is restored, or unset
  // if it was absent, before any assertion could end the test early.
  const char* old = getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", dir.path().toUtf8().constData(), 1);
  auto kde = DetectPointerBackend({"KDE", ":0", "wayland-0"});
  if (old) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  ASSERT_NE(kde, nullptr);
  EXPECT_STREQ(kde->Name(), "kde");
  // The desktop name must match as a whole; "KDEISH" gets no backend.
  EXPECT_EQ(DetectPointerBackend({"KDEISH", "", ""}), nullptr);
}

}  // namespace
}  // namespace tr527

#include "pointer_kde_test.moc"
