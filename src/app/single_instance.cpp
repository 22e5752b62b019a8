#include "app/single_instance.h"

#include <unistd.h>

#include <QLocalSocket>

#include "app/registered_messages.h"
#include "base/debug_channel.h"

namespace tr527 {

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* s = server_.nextPendingConnection()) {
      connect(s, &QLocalSocket::readyRead, this, [this, s] {
        if (s->readAll().startsWith(kInstanceMessage)) emit instanceMessage();
        s->disconnectFromServer();
      });
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    }
  });
}

QString SingleInstance::DefaultName() {
  return QStringLiteral("%1-%2").arg(QString::fromLatin1(kInstanceMessage)).arg(getuid());
}

bool SingleInstance::Claim() {
  QLocalSocket probe;
  probe.connectToServer(name_);
  if (probe.waitForConnected(500)) {
    probe.write(kInstanceMessage);
    probe.write("\n");
    probe.waitForBytesWritten(500);
    probe.disconnectFromServer();
    return false;
  }
  // Nobody answers: whatever socket file is there is stale.
  QLocalServer::removeServer(name_);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(name_)) {
    DebugPrintf("single-instance socket: %s", qPrintable(server_.errorString()));
  }
  return true;
}

}  // namespace tr527
