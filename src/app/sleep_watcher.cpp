#include "app/sleep_watcher.h"

#include <QDBusConnection>

#include "base/debug_channel.h"

namespace tr527 {

SleepWatcher::SleepWatcher(QObject* parent) : QObject(parent) {}

bool SleepWatcher::Start() {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) {
    DebugOutput("no system bus: suspend and resume are not followed");
    return false;
  }
  return bus.connect("org.freedesktop.login1", "/org/freedesktop/login1",
                     "org.freedesktop.login1.Manager", "PrepareForSleep", this,
                     SLOT(OnPrepareForSleep(bool)));
}

void SleepWatcher::OnPrepareForSleep(bool start) {
  if (start)
    emit suspending();
  else
    emit resumed();
}

}  // namespace tr527
