#pragma once
// Runs the real executable (offscreen) with private folders, its own session bus and no
// virtual bus of the caller's.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

namespace tr527::test_support {

class AppProcess {
 public:
  // `busAddress` empty: no session bus at all.
  AppProcess(const QTemporaryDir& home, const QString& busAddress) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.remove("TR527_VIRTUAL_BUS");
    if (!busAddress.isEmpty()) env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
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
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;

  void SetEnv(const QString& name, const QString& value) {
    QProcessEnvironment env = process_.processEnvironment();
    env.insert(name, value);
    process_.setProcessEnvironment(env);
  }
  void Start(const QStringList& args = {}) {
    process_.setArguments(args);
    process_.start();
  }
  // Reads stderr until `text` appears (true) or the time runs out or the process ends.
  bool WaitForOutput(const QByteArray& text, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      if (Err().contains(text)) return true;
      if (process_.state() == QProcess::NotRunning) break;
      process_.waitForReadyRead(100);
    }
    return Err().contains(text);
  }
  // Everything the process wrote to stderr so far.
  const QByteArray& Err() {
    err_ += process_.readAllStandardError();
    return err_;
  }
  // SIGTERM while it runs; then its exit code (-1 after a crash or when it would not end).
  int Stop() {
    if (process_.state() != QProcess::NotRunning) {
      // processId() is 0 once the child has gone, and kill(0) signals our whole group.
      if (const qint64 pid = process_.processId(); pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
      if (!process_.waitForFinished(20000)) return -1;
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }
  QProcess& Process() { return process_; }

 private:
  QProcess process_;
  QByteArray err_;
};

}  // namespace tr527::test_support
