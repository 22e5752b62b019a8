#pragma once
// Messages other programs of the user's session send to the running application, on the
// D-Bus session bus: service "com.tr527.Keyboard", object "/com/tr527/Keyboard", interface
// "com.tr527.Keyboard". Only callers running as the same user are served.

#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

#include "ctl/dbus_names.h"

namespace tr527 {

class ExternalMessages : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.tr527.Keyboard")
 public:
  explicit ExternalMessages(QObject* parent = nullptr);

  // Registers the service on the session bus; false (with a debug text) when there is no
  // session bus or the name is taken.
  bool Register();
  // Where AutoSwitchStatus gets its text.
  void SetAutoSwitchStatusSource(std::function<QString()> source) {
    autoStatus_ = std::move(source);
  }

  // Runs a tr527ctl request on the UI thread and answers it through `reply` (exit code,
  // JSON result, error text), maybe later.
  using ControlReply = std::function<void(int code, const QString& result, const QString& error)>;
  using ControlHandler = std::function<void(const QStringList& arguments, ControlReply reply)>;
  void SetControlHandler(ControlHandler handler) { controlHandler_ = std::move(handler); }

 public slots:
  // "{…EBF17}": wParam 1, lParam the light-control flag (0 or 1).
  void LightControlStatus(int wParam, int lParam);
  // "{…EBF15}": forwarded unchanged to the settings window when it is open.
  void ForwardToSettings(int wParam, int lParam);
  // "{…EBF18}": report of the lighting test tool.
  void TestToolReport();
  // "Game_Start", "Game_End", "Game_Kill", "Game_Death" with variant 0-2 and a light mode.
  void GameEvent(const QString& name, int variant, int lightMode);
  // Copy-data kind 2: six band levels of the music lighting.
  void BandLevels(const QList<int>& levels);
  // The firmware updater's report for the settings window: kind 1 updated, 2, 3 failed,
  // 4 progress with value 0-100.
  void UpdaterReport(int kind, int value);
  // Automatic profiles: false pauses them, true resumes.
  void SetAutoSwitch(bool on);
  // Their state as a JSON object: "enabled", "mode", "programs", "devices".
  QString AutoSwitchStatus();
  // A request of tr527ctl (its arguments); answered later, once the devices have run it,
  // with the exit code, the JSON result and the error text.
  int Control(const QStringList& arguments, QString& result, QString& error);

 signals:
  // "{…EBF16}": this application announces whether it controls the lighting.
  void LightControlAnnounce(int wParam, int lParam);

  // Validated requests, for the main window.
  void lightControlStatusRequested(int flag);
  void forwardToSettingsRequested(int wParam, int lParam);
  void testToolReportRequested();
  void gameEventRequested(const QString& name, int variant, int lightMode);
  void bandLevelsRequested(const QList<int>& levels);
  void updaterReportRequested(int kind, int value);
  void autoSwitchRequested(bool on);

 private:
  bool CallerAllowed();

  std::function<QString()> autoStatus_;
  ControlHandler controlHandler_;
};

}  // namespace tr527
