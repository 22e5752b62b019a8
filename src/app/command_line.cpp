/*
 * Turns the argument list into a CommandLine value through QCommandLineParser. Parser groups every
 * option and is built once for parsing and once for the help text. ParseCommandLine first rewrites
 * the bare forms of the options whose value is optional, then parses. It returns at once for help
 * or version, then checks each value's range and which options may be combined. The first problem
 * found ends the parse with kError and a one-line message.
 */
#include "app/command_line.h"

#include <QCommandLineParser>

namespace tr527 {
namespace {

struct Parser {
  QCommandLineParser p;
  QCommandLineOption help{{"h", "help"}, "Shows this help and exits."};
  QCommandLineOption version{"version", "Shows the version and exits."};
  QCommandLineOption simulate{
      "simulate",
      "Runs on emulated devices (all four, or the comma-separated list: keyboard, mouse, "
      "mousepad, headset).",
      "LIST"};
  QCommandLineOption hidden{"hidden", "Starts in the tray without showing the window."};
  QCommandLineOption listHid{"list-hid", "Lists the HID interfaces and exits."};
  QCommandLineOption hasSupported{"has-supported-device",
                                  "Exits 0 when a supported device is plugged in, 1 otherwise."};
  QCommandLineOption screenshot{
      "screenshot", "Renders the window offscreen into the PNG file FILE and exits.", "FILE"};
  QCommandLineOption device{"device",
                            "With --screenshot: the device to show (keyboard, mouse, mousepad, "
                            "headset).",
                            "NAME"};
  QCommandLineOption tab{"tab", "With --screenshot: the function tab to select (1-8).", "N"};
  QCommandLineOption language{"language",
                              "With --screenshot: the language index in Language.config.", "N"};
  QCommandLineOption timeout{"screenshot-timeout",
                             "With --screenshot: seconds to wait for the device (default 30).",
                             "SECONDS"};
  QCommandLineOption skinPanel{"skin-panel", "With --screenshot: the skin panel open as well."};
  QCommandLineOption musicWindow{"music-window",
                                 "With --screenshot: the music-style window open as well."};
  QCommandLineOption settingsWindow{
      "settings-window",
      "With --screenshot: the settings window open as well, once the update check ended, or "
      "with STATE (3-8) once the chosen updates have brought a row to that state.",
      "STATE"};

  Parser() {
    p.setApplicationDescription(
        "Configuration of the TR-527 keyboard, mouse, mousepad and headset.");
    p.addOptions({help, version, hidden, simulate, listHid, hasSupported, screenshot, device, tab,
                  language, timeout, skinPanel, settingsWindow, musicWindow});
  }
};

// Maps a --device name to the device code the struct keeps. An unknown name gives 0, which the
// caller turns into an error.
int DeviceKindNamed(const QString& name) {
  if (name == "keyboard") return 1;
  if (name == "mouse") return 2;
  if (name == "mousepad") return 3;
  if (name == "headset") return 7;
  return 0;
}

// Both bounds are inclusive, and `out` is written only on success: "9" against 1..8 returns false
// and leaves `out` unchanged.
bool ParseInt(const QString& text, int low, int high, int* out) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok || v < low || v > high) return false;
  *out = v;
  return true;
}

CommandLine Error(QString text) {
  CommandLine c;
  c.action = CommandLine::Action::kError;
  c.error = std::move(text);
  return c;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& args) {
  // "--simulate" and "--settings-window" take their value only after '=': a bare one must not
  // swallow the next option.
  QStringList in = args;
  // Starts at 1 to skip the program name. "--simulate --hidden" becomes "--simulate= --hidden":
  // simulate gets an empty value and --hidden stays an option. "--simulate=mouse" is left as it
  // is.
  for (qsizetype i = 1; i < in.size(); ++i)
    if (in[i] == "--simulate" || in[i] == "--settings-window") in[i] += "=";

  Parser parser;
  // Unknown options and missing values fail here with Qt's own message.
  if (!parser.p.parse(in)) return Error(parser.p.errorText());
  if (!parser.p.positionalArguments().isEmpty())
    return Error(
        QStringLiteral("Unexpected argument '%1'.").arg(parser.p.positionalArguments()[0]));

  CommandLine c;
  // Help wins over every other option and version comes next. Neither case goes through the checks
  // below.
  if (parser.p.isSet(parser.help)) {
    c.action = CommandLine::Action::kHelp;
    return c;
  }
  if (parser.p.isSet(parser.version)) {
    c.action = CommandLine::Action::kVersion;
    return c;
  }
  if (parser.p.isSet(parser.listHid)) c.action = CommandLine::Action::kListHid;
  if (parser.p.isSet(parser.hasSupported)) {
    // kRun is still set only if --list-hid was absent, so giving both options is an error.
    if (c.action != CommandLine::Action::kRun)
      return Error("--list-hid and --has-supported-device exclude each other.");
    c.action = CommandLine::Action::kHasSupportedDevice;
  }

  c.hidden = parser.p.isSet(parser.hidden);
  c.simulate = parser.p.isSet(parser.simulate);
  // When --simulate is repeated, its last value is used.
  if (c.simulate) c.simulateList = parser.p.values(parser.simulate).constLast();

  c.screenshot = parser.p.value(parser.screenshot);
  // "--screenshot=" is set but empty, and is refused.
  if (parser.p.isSet(parser.screenshot) && c.screenshot.isEmpty())
    return Error("--screenshot needs a file name.");
  const bool shot = !c.screenshot.isEmpty();
  for (const QCommandLineOption* o :
       {&parser.device, &parser.tab, &parser.language, &parser.timeout, &parser.skinPanel,
        &parser.settingsWindow, &parser.musicWindow}) {
    // Each of these options has a single name, so the message quotes its long name, e.g. "--tab
    // needs --screenshot."
    if (parser.p.isSet(*o) && !shot)
      return Error(QStringLiteral("--%1 needs --screenshot.").arg(o->names().constFirst()));
  }
  if (parser.p.isSet(parser.device)) {
    c.deviceKind = DeviceKindNamed(parser.p.value(parser.device));
    if (c.deviceKind == 0)
      return Error(QStringLiteral("Unknown device '%1'.").arg(parser.p.value(parser.device)));
  }
  c.skinPanel = parser.p.isSet(parser.skinPanel);
  c.musicWindow = parser.p.isSet(parser.musicWindow);
  if (parser.p.isSet(parser.settingsWindow)) {
    const QString state = parser.p.value(parser.settingsWindow);
    // -1 records --settings-window without STATE. Without the option the field keeps -2.
    c.settingsState = -1;
    if (!state.isEmpty() && !ParseInt(state, 3, 8, &c.settingsState))
      return Error("--settings-window takes a row state from 3 to 8.");
  }
  if (parser.p.isSet(parser.tab) && !ParseInt(parser.p.value(parser.tab), 1, 8, &c.tab))
    return Error("--tab takes a number from 1 to 8.");
  if (parser.p.isSet(parser.language) &&
      !ParseInt(parser.p.value(parser.language), 0, 1000, &c.language))
    return Error("--language takes a language index.");
  int seconds = 0;
  if (parser.p.isSet(parser.timeout)) {
    if (!ParseInt(parser.p.value(parser.timeout), 1, 3600, &seconds))
      return Error("--screenshot-timeout takes seconds from 1 to 3600.");
    // The range 1..3600 gives at most 3,600,000 ms, which fits an int. Without the option the
    // default of 30000 stays.
    c.screenshotTimeoutMs = seconds * 1000;
  }
  // The combination checks come last, after every value has been checked on its own.
  if (shot && c.hidden) return Error("--hidden and --screenshot exclude each other.");
  if (shot && c.action != CommandLine::Action::kRun)
    return Error(
        "--screenshot runs the window: it excludes --list-hid and --has-supported-device.");
  return c;
}

QString UsageLine() {
  return QStringLiteral(
      "Usage: tr527 [--hidden] [--simulate[=LIST]] [--screenshot FILE [--device NAME] [--tab N] "
      "[--language N] [--skin-panel] [--settings-window[=STATE]]] | --list-hid | "
      "--has-supported-device | --help | --version");
}

QString HelpText() {
  Parser parser;
  QString text = parser.p.helpText();
  // Any "<executable_name>" placeholder in Qt's help text reads "tr527" instead.
  text.replace("<executable_name>", "tr527");
  return text;
}

}  // namespace tr527
