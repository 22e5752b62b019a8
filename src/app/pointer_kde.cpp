/*
 * Reads and writes the pointer settings in KDE's kcminputrc and kdeglobals as plain INI-style
 * text, then signals the desktop over D-Bus. Lines, IsGroup and KeyOf split a file into group
 * headers and key lines; Value looks up one key, and WithValue replaces or inserts one key while
 * every other line stays as it was. Write reads both files, edits them in memory, replaces each
 * with WriteFileAtomically and sends the reload signals only when both writes succeeded.
 */
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QHash>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/pointer_settings.h"
#include "base/atomic_file.h"

namespace tr527 {

namespace {

using ChangedKeys = QHash<QString, QList<QByteArray>>;

// Only spaces, tabs and carriage returns are trimmed, so files with CRLF line ends still match; a
// blank line gives an empty string.
std::string Trim(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r");
  return std::string(s.substr(a, b - a + 1));
}

// A last line without a newline is still returned, and a trailing newline adds no empty entry:
// "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A header is a trimmed line wrapped in brackets; "[]" is a group with an empty name. name may be
// null to test only.
bool IsGroup(const std::string& line, std::string* name) {
  const std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  if (name) *name = t.substr(1, t.size() - 2);
  return true;
}

// The key of a "key=value" line; localised and flagged keys ("key[de]=", "key[$e]=") are
// other keys.
bool KeyOf(const std::string& line, std::string* key, std::string* value) {
  const size_t eq = line.find('=');
  // A line starting with '#' is skipped even when it contains '='; only the first '=' splits, so
  // the value may itself contain '='.
  if (eq == std::string::npos || Trim(line).starts_with('#')) return false;
  *key = Trim(std::string_view(line).substr(0, eq));
  if (value) *value = Trim(std::string_view(line).substr(eq + 1));
  return true;
}

// Lines before the first header belong to the empty-named group; when a key repeats in its group
// the first occurrence wins.
std::optional<std::string> Value(const std::string& text, const std::string& group,
                                 const std::string& key) {
  std::string current, k, v;
  for (const std::string& line : Lines(text)) {
    if (IsGroup(line, &current)) continue;
    if (current == group && KeyOf(line, &k, &v) && k == key) return v;
  }
  return std::nullopt;
}

// The text with key set in group; the group is added at the end when missing.
std::string WithValue(const std::string& text, const std::string& group, const std::string& key,
                      const std::string& value) {
  // Only the first occurrence of key in the group is replaced, and the text is returned at once;
  // every line keeps its place and each ends with a newline.
  std::vector<std::string> lines = Lines(text);
  std::string current, k;
  size_t groupEnd = std::string::npos;  // one past the group's last key line
  for (size_t i = 0; i < lines.size(); ++i) {
    if (IsGroup(lines[i], &current)) {
      // groupEnd starts right after the header and moves past each non-blank line of the group, so
      // a new key lands after the group's last non-blank line, before any trailing blank lines:
      // adding B to "[Mouse]\nA=1\n\n[KDE]" inserts it at index 2. When the group appears twice,
      // the later one receives it.
      if (current == group) groupEnd = i + 1;
      continue;
    }
    if (current != group) continue;
    if (KeyOf(lines[i], &k, nullptr) && k == key) {
      lines[i] = key + "=" + value;
      std::string out;
      for (const auto& l : lines) out += l + "\n";
      return out;
    }
    if (!Trim(lines[i]).empty()) groupEnd = i + 1;
  }
  if (groupEnd == std::string::npos) {
    // A blank line separates the appended group from non-blank text above it.
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
    lines.push_back("[" + group + "]");
    lines.push_back(key + "=" + value);
  } else {
    lines.insert(lines.begin() + static_cast<ptrdiff_t>(groupEnd), key + "=" + value);
  }
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// Only a whole decimal number is accepted: "400" gives 400, while "400ms", empty text and values
// outside long's range give nullopt.
std::optional<long> Integer(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text->c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return v;
}

// Missing is empty; a file that is there but cannot be read is an error.
bool ReadIfPresent(const std::string& path, std::string& text) {
  // True with empty text for a missing file; false when existence cannot be checked, the path is
  // not a regular file or reading fails.
  text.clear();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return !ec;
  return std::filesystem::is_regular_file(path, ec) && ReadWholeFile(path, text);
}

class KdePointer : public PointerSettingsBackend {
 public:
  KdePointer(std::string folder, QString busAddress)
      : input_(folder + "/kcminputrc"),
        globals_(folder + "/kdeglobals"),
        busAddress_(std::move(busAddress)) {}

  const char* Name() const override { return "kde"; }

  std::optional<DesktopPointer> Read() override {
    std::string input, globals;
    // Either file unreadable fails the whole read rather than returning partial defaults.
    if (!ReadIfPresent(input_, input) || !ReadIfPresent(globals_, globals)) return std::nullopt;
    DesktopPointer p;
    if (const auto a = Value(input, "Mouse", "XLbInptPointerAcceleration")) {
      char* end = nullptr;
      const double speed = std::strtod(a->c_str(), &end);
      // strtod takes any leading number; text with none gives level 10, and a missing key keeps
      // the struct's default 10.
      p.speedLevel = end != a->c_str() ? LevelFromSpeed(speed) : 10;
    }
    // Only the exact text "true" turns acceleration off; a missing key or any other value leaves
    // it on.
    p.precision =
        Value(input, "Mouse", "XLbInptAccelProfileFlat") != std::optional<std::string>("true");
    // Missing or non-numeric values give 400 ms and 3 lines; a stored 50 ms is clamped up to 100.
    p.doubleClickMs = static_cast<int>(std::clamp(
        Integer(Value(globals, "KDE", "DoubleClickInterval")).value_or(400), 100L, 2000L));
    p.scrollLines = static_cast<int>(
        std::clamp(Integer(Value(globals, "KDE", "WheelScrollLines")).value_or(3), 1L, 100L));
    return p;
  }

  bool Write(const DesktopPointer& p) override {
    std::string input, globals;
    // A file we cannot read is not replaced.
    if (!ReadIfPresent(input_, input) || !ReadIfPresent(globals_, globals)) return false;
    char speed[32];
    // Level 15 is written as "0.50", level 1 as "-0.90".
    std::snprintf(speed, sizeof speed, "%.2f", SpeedFromLevel(p.speedLevel));
    input = WithValue(input, "Mouse", "XLbInptPointerAcceleration", speed);
    input = WithValue(input, "Mouse", "XLbInptAccelProfileFlat", p.precision ? "false" : "true");
    globals = WithValue(globals, "KDE", "DoubleClickInterval",
                        std::to_string(std::clamp(p.doubleClickMs, 100, 2000)));
    // scrollLines 0 leaves the file's WheelScrollLines untouched.
    if (p.scrollLines > 0)
      globals = WithValue(globals, "KDE", "WheelScrollLines",
                          std::to_string(std::clamp(p.scrollLines, 1, 100)));
    std::error_code ec;
    // Makes the folder before the first write; the error code is not checked here.
    std::filesystem::create_directories(std::filesystem::path(input_).parent_path(), ec);
    // kcminputrc is written first; if kdeglobals then fails, kcminputrc stays rewritten and false
    // is returned without notifying the desktop.
    if (!WriteFileAtomically(input_, input) || !WriteFileAtomically(globals_, globals))
      return false;
    NotifyDesktop();
    return true;
  }

 private:
  void NotifyDesktop() const {
    // An empty address uses the session bus; otherwise a connection named "tr527-kde-pointer" is
    // made to the given address.
    QDBusConnection bus = busAddress_.isEmpty()
                              ? QDBusConnection::sessionBus()
                              : QDBusConnection::connectToBus(busAddress_, "tr527-kde-pointer");
    if (!bus.isConnected()) return;
    // The mouse settings changed (change type 3, category 0): applications and the
    // input settings module read them again.
    QDBusMessage global = QDBusMessage::createSignal(QStringLiteral("/KGlobalSettings"),
                                                     QStringLiteral("org.kde.KGlobalSettings"),
                                                     QStringLiteral("notifyChange"));
    global << 3 << 0;
    bus.send(global);
    // The meta types are registered once per process, before the first signal carrying the
    // changed-key map.
    static const bool registered = [] {
      qDBusRegisterMetaType<QList<QByteArray>>();
      qDBusRegisterMetaType<ChangedKeys>();
      return true;
    }();
    (void)registered;
    ChangedKeys keys;
    // Lists the two kcminputrc keys Write changes, under their group.
    keys.insert(QStringLiteral("Mouse"),
                {QByteArray("XLbInptPointerAcceleration"), QByteArray("XLbInptAccelProfileFlat")});
    QDBusMessage config = QDBusMessage::createSignal(QStringLiteral("/kcminputrc"),
                                                     QStringLiteral("org.kde.kconfig.notify"),
                                                     QStringLiteral("ConfigChanged"));
    config << QVariant::fromValue(keys);
    bus.send(config);
  }

  std::string input_;
  std::string globals_;
  QString busAddress_;
};

}  // namespace

std::unique_ptr<PointerSettingsBackend> MakeKdePointer(const std::string& configFolder,
                                                       const std::string& busAddress) {
  // An empty folder, which KdeConfigFolder returns when neither variable is usable, gives no
  // backend.
  if (configFolder.empty()) return nullptr;
  return std::make_unique<KdePointer>(configFolder, QString::fromStdString(busAddress));
}

std::string KdeConfigFolder() {
  // XDG_CONFIG_HOME counts only when it is an absolute path; HOME must be non-empty.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') return x;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config";
  return {};
}

}  // namespace tr527
