/*
 * Takes D-Bus calls from other programs of the session, checks each caller and its arguments, and
 * re-emits the valid ones as Qt signals for the main window. Register must succeed before any call
 * arrives: it exports this object's slots and signals at the object path, then claims the service
 * name. Every slot begins with CallerAllowed, which passes direct calls made inside the process
 * and D-Bus calls whose sender runs as this process's user, and answers any other caller with an
 * AccessDenied error. Control hands its request to a handler and sends the D-Bus reply later.
 */
#include "app/external_messages.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "app/registered_messages.h"
#include "base/debug_channel.h"

namespace tr527 {

ExternalMessages::ExternalMessages(QObject* parent) : QObject(parent) {}

bool ExternalMessages::Register() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    DebugOutput("no session bus: messages from other programs are not received");
    return false;
  }
  // The object is exported before the name is claimed; when the name is taken, Register returns
  // false and the object stays exported.
  if (!bus.registerObject(kDBusPath, this,
                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)) {
    DebugOutput("cannot register the message object on the session bus");
    return false;
  }
  if (!bus.registerService(kDBusService)) {
    DebugPrintf("session bus name %s is taken", kDBusService);
    return false;
  }
  return true;
}

bool ExternalMessages::CallerAllowed() {
  if (!calledFromDBus()) return true;  // a direct call inside this process
  QDBusConnectionInterface* iface = connection().interface();
  if (!iface) return false;
  // The bus daemon reports the user id of the connection that sent the message; an invalid reply,
  // for example when the sender has already left the bus, is refused like a foreign user.
  const QDBusReply<uint> uid = iface->serviceUid(message().service());
  if (uid.isValid() && uid.value() == getuid()) return true;
  DebugPrintf("message from %s refused: not this session's user", qPrintable(message().service()));
  // With an error reply sent, QtDBus discards whatever the slot returns, so callers may return any
  // value after a refusal.
  sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not this session's user"));
  return false;
}

void ExternalMessages::LightControlStatus(int wParam, int lParam) {
  if (!CallerAllowed()) return;
  // Only wParam 1 with flag 0 or 1 passes: 1/1 emits flag 1, while 2/0 or 1/5 is logged and
  // dropped.
  if (wParam != 1 || (lParam != 0 && lParam != 1)) {
    DebugPrintf("light-control status %d/%d ignored", wParam, lParam);
    return;
  }
  emit lightControlStatusRequested(lParam);
}

void ExternalMessages::ForwardToSettings(int wParam, int lParam) {
  if (!CallerAllowed()) return;
  emit forwardToSettingsRequested(wParam, lParam);
}

void ExternalMessages::TestToolReport() {
  if (!CallerAllowed()) return;
  emit testToolReportRequested();
}

void ExternalMessages::GameEvent(const QString& name, int variant, int lightMode) {
  if (!CallerAllowed()) return;
  const bool known = name == QLatin1String(kGameStart) || name == QLatin1String(kGameEnd) ||
                     name == QLatin1String(kGameKill) || name == QLatin1String(kGameDeath);
  // The name must equal one of the four constants exactly, and lightMode has only a lower bound:
  // "Game_Kill" with variant 3 is dropped, while variant 2 with light mode 40 passes.
  if (!known || variant < 0 || variant > 2 || lightMode < 0) {
    DebugPrintf("game event %s %d %d ignored", qPrintable(name), variant, lightMode);
    return;
  }
  emit gameEventRequested(name, variant, lightMode);
}

void ExternalMessages::BandLevels(const QList<int>& levels) {
  if (!CallerAllowed()) return;
  if (levels.size() != 6) {
    DebugPrintf("band levels with %lld values ignored", static_cast<long long>(levels.size()));
    return;
  }
  emit bandLevelsRequested(levels);
}

void ExternalMessages::UpdaterReport(int kind, int value) {
  if (!CallerAllowed()) return;
  // Only kind 4 has its value checked: kind 4 with value 101 is dropped, but kind 2 with value 500
  // passes.
  if (kind < 1 || kind > 4 || (kind == 4 && (value < 0 || value > 100))) {
    DebugPrintf("updater report %d/%d ignored", kind, value);
    return;
  }
  emit updaterReportRequested(kind, value);
}

void ExternalMessages::SetAutoSwitch(bool on) {
  if (!CallerAllowed()) return;
  emit autoSwitchRequested(on);
}

QString ExternalMessages::AutoSwitchStatus() {
  if (!CallerAllowed()) return {};
  return autoStatus_ ? autoStatus_() : QStringLiteral("{}");
}

}  // namespace tr527

namespace tr527 {

// Returns 1 when no handler is set and 2 for a direct call, which has no D-Bus message to answer;
// otherwise returns 0, which is not sent, because of the error reply or the delayed reply.
int ExternalMessages::Control(const QStringList& arguments, QString& /*result*/, QString& error) {
  if (!CallerAllowed()) return 0;
  if (!controlHandler_) {
    error = QStringLiteral("this instance takes no requests");
    return 1;
  }
  if (!calledFromDBus()) {
    error = QStringLiteral("requests come over D-Bus");
    return 2;
  }
  // The devices answer later; the UI thread does not wait for them.
  setDelayedReply(true);
  // The request and connection are copied into the callback so the reply can be sent after this
  // slot returns; it carries the code, result and error as three arguments.
  QDBusMessage request = message();
  QDBusConnection bus = connection();
  controlHandler_(arguments, [request, bus](int code, const QString& r, const QString& e) mutable {
    bus.send(request.createReply({code, r, e}));
  });
  return 0;
}

}  // namespace tr527
