#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "app/registered_messages.h"
#include "base/debug_channel.h"
#include "base/environment_paths.h"

namespace tr527 {

SingleInstance::SingleInstance(QString folder, QObject* parent) : QObject(parent) {
  if (folder.isEmpty()) folder = RuntimeFolder();
  if (!folder.isEmpty()) {
    const QString base = folder + "/" + QString::fromLatin1(kInstanceMessage);
    lockPath_ = base + ".lock";
    socketPath_ = base + ".socket";
  }
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* s = server_.nextPendingConnection()) {
      connect(s, &QLocalSocket::readyRead, this, [this, s] {
        if (!s->readAll().startsWith(kInstanceMessage)) return;
        DebugOutput("instance message received");
        emit instanceMessage();
        s->disconnectFromServer();
      });
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    }
  });
}

SingleInstance::~SingleInstance() {
  server_.close();
  if (lockFd_ >= 0) ::close(lockFd_);
}

QString SingleInstance::RuntimeFolder() { return QString::fromStdString(tr527::RuntimeFolder()); }

bool SingleInstance::Claim() {
  if (lockPath_.isEmpty()) {
    DebugOutput("no runtime folder: single-instance check skipped");
    return true;
  }
  lockFd_ = ::open(QFile::encodeName(lockPath_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0) {
    DebugPrintf("single-instance lock %s: %s", qPrintable(lockPath_), std::strerror(errno));
    return true;
  }
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(lockFd_);
    lockFd_ = -1;
    if (error == EWOULDBLOCK) {
      TellRunningInstance();
      return false;
    }
    DebugPrintf("single-instance lock %s: %s", qPrintable(lockPath_), std::strerror(error));
    return true;
  }
  // Holding the lock, whatever socket file is there belongs to a process that is gone.
  QLocalServer::removeServer(socketPath_);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(socketPath_))
    DebugPrintf("single-instance socket: %s", qPrintable(server_.errorString()));
  return true;
}

bool SingleInstance::TellRunningInstance() {
  // The holder of the lock may not listen yet when both started together.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 3000) {
    QLocalSocket probe;
    probe.connectToServer(socketPath_);
    if (probe.waitForConnected(500)) {
      probe.write(kInstanceMessage);
      probe.write("\n");
      const bool sent = probe.waitForBytesWritten(500);
      probe.disconnectFromServer();
      if (sent) return true;
    }
    QThread::msleep(50);
  }
  DebugOutput("the running instance does not answer");
  return false;
}

}  // namespace tr527
