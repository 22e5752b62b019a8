#pragma once
// Suspend and resume of the computer, from logind's PrepareForSleep signal.

#include <QObject>

namespace tr527 {

class SleepWatcher : public QObject {
  Q_OBJECT
 public:
  explicit SleepWatcher(QObject* parent = nullptr);
  // Subscribes on the system bus; false when there is none (nothing is reported then).
  bool Start();

 signals:
  void suspending();
  void resumed();

 private slots:
  void OnPrepareForSleep(bool start);
};

}  // namespace tr527
