#pragma once
// The command line of tr527. Parsed before any window or display exists, so the
// commands that need neither (--list-hid, --has-supported-device, --help, --version) run
// on a machine without one.

#include <QString>
#include <QStringList>

namespace tr527 {

struct CommandLine {
  enum class Action { kRun, kListHid, kHasSupportedDevice, kHelp, kVersion, kError };
  Action action = Action::kRun;

  bool hidden = false;  // --hidden: start in the tray (the desktop's autostart entry)
  bool simulate = false;
  QString simulateList;  // --simulate=LIST; empty: every family

  // --screenshot FILE and what it shows.
  QString screenshot;
  int deviceKind = 0;  // device code of --device; 0: the first device that arrives
  int tab = 1;         // function tab 1-8
  int language = -1;   // index into Language.config; -1: the stored language
  int screenshotTimeoutMs = 30000;
  bool skinPanel = false;  // --skin-panel: the skin panel open in the picture
  // --music-window: the music-style window open, pictured after its spectrum ran a while.
  bool musicWindow = false;
  // --settings-window[=STATE]: the settings window open in the picture, taken once a row
  // reaches row state STATE (3-8: the downloads are started as "update_OK_btn" does), or,
  // without STATE (-1 here), once the update check has ended. -2: not asked for.
  int settingsState = -2;

  QString error;  // kError: what was wrong, for the line before the usage
};

// `args` includes the program name first, as argv has it.
CommandLine ParseCommandLine(const QStringList& args);
// One line: how the program is called.
QString UsageLine();
QString HelpText();

}  // namespace tr527
