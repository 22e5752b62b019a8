// Starts the real executable (offscreen) with private data folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

namespace {

class AppProcess {
 public:
  explicit AppProcess(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("TMPDIR", home.filePath("tmp"));
    env.insert("TR527_DEBUG", "1");
    QDir().mkpath(home.filePath("tmp"));
    process_.setProcessEnvironment(env);
    process_.setProgram(QStringLiteral(TR527_BINARY_DIR "/tr527"));
  }
  ~AppProcess() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  void Start() { process_.start(); }
  bool WaitForOutput(const QByteArray& text, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      process_.waitForReadyRead(100);
      err_ += process_.readAllStandardError();
      if (err_.contains(text)) return true;
      if (process_.state() == QProcess::NotRunning) break;
    }
    return false;
  }
  int Stop() {
    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    process_.waitForFinished(20000);
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }
  QProcess& Process() { return process_; }

 private:
  QProcess process_;
  QByteArray err_;
};

TEST(Startup, SecondInstanceRaisesTheFirstAndExitsZero) {
  QTemporaryDir home;
  AppProcess first(home);
  first.Start();
  ASSERT_TRUE(first.WaitForOutput("InitWindow", 30000));

  AppProcess second(home);
  second.Start();
  ASSERT_TRUE(second.Process().waitForFinished(30000));
  EXPECT_EQ(second.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.Process().exitCode(), 0);
  EXPECT_TRUE(first.WaitForOutput("软件标示 ", 10000)) << "first instance was not told to raise";
  EXPECT_EQ(first.Stop(), 0);
}

TEST(Startup, RecreatesTheUserFolderAndSurvivesAStaleSocket) {
  QTemporaryDir home;
  const QString userFolder = home.filePath("data/TR-527 Keyboard");
  {
    AppProcess app(home);
    app.Start();
    ASSERT_TRUE(app.WaitForOutput("InitWindow", 30000));
    EXPECT_TRUE(QFileInfo(userFolder).isDir());
    // A crash leaves the socket file behind.
    app.Process().kill();
    app.Process().waitForFinished(5000);
  }
  ASSERT_TRUE(QDir(userFolder).removeRecursively());
  AppProcess again(home);
  again.Start();
  ASSERT_TRUE(again.WaitForOutput("InitWindow", 30000));
  EXPECT_TRUE(QFileInfo(userFolder).isDir());
  EXPECT_TRUE(QFileInfo(home.filePath("tmp/UpdateData")).isDir());
  EXPECT_EQ(again.Stop(), 0);
}

}  // namespace

namespace {

TEST(Startup, SimulatedDevicesArriveAndTheAppStopsCleanly) {
  QTemporaryDir home;
  AppProcess app(home);
  app.Process().setArguments({"--simulate"});
  app.Start();
  // Keyboard and mouse by cable, mousepad and headset: their command rows all arrive.
  for (const char* slot : {"slot 0", "slot 4", "slot 8", "slot 10"})
    ASSERT_TRUE(app.WaitForOutput(QByteArray("device arrived: ") + slot, 30000)) << slot;
  EXPECT_EQ(app.Stop(), 0);
}

}  // namespace
