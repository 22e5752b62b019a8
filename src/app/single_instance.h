#pragma once
// One running instance per user: the first start listens on a local socket named after
// the product and the user; a second start connects, asks the first to show itself and
// exits. A socket left behind by a crash is removed when nobody answers on it.

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace tr527 {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(QString name = DefaultName(), QObject* parent = nullptr);

  // True when this process is the first; false after the running one was told to raise.
  bool Claim();
  static QString DefaultName();
  QString ServerPath() const { return server_.fullServerName(); }

 signals:
  // Another start asked this instance to show itself.
  void instanceMessage();

 private:
  QString name_;
  QLocalServer server_;
};

}  // namespace tr527
