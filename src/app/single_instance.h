#pragma once
// One running instance per user. The first start holds an exclusive lock on a file in the
// user's runtime folder and listens on a local socket beside it; a later start finds the
// lock taken, tells the running instance through the socket to show itself, and exits.
// The lock (not the socket) decides, so two simultaneous starts cannot both run, and a
// socket left behind by a crash is replaced by whoever holds the lock.

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace tr527 {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // `folder`: where the lock and the socket live; empty: RuntimeFolder().
  explicit SingleInstance(QString folder = QString(), QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when this process is the first; false after the running one was told to raise.
  bool Claim();
  // $XDG_RUNTIME_DIR; without it a private folder of this user under /tmp. Empty when
  // neither is usable.
  static QString RuntimeFolder();
  QString ServerPath() const { return socketPath_; }

 signals:
  // Another start asked this instance to show itself.
  void instanceMessage();

 private:
  bool TellRunningInstance();

  QString socketPath_;
  QString lockPath_;
  int lockFd_ = -1;
  QLocalServer server_;
};

}  // namespace tr527
