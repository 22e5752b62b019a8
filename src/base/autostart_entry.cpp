/*
 * Manages the desktop autostart entry. Its path is under XDG_CONFIG_HOME when that is absolute,
 * otherwise under HOME/.config. Switching on creates the folder and writes a fixed entry through
 * WriteFileAtomically; switching off deletes the file.
 */
#include "base/autostart_entry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/atomic_file.h"

namespace tr527 {
namespace {

constexpr const char* kEntry =
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=TR-527\n"
    "Comment=Starts the TR-527 configuration in the tray\n"
    "Exec=tr527 --hidden\n"
    "Icon=tr527\n"
    "Terminal=false\n"
    "X-GNOME-Autostart-enabled=true\n";

std::string ConfigHome() {
  // An empty or relative XDG_CONFIG_HOME is ignored. Without HOME, /tmp keeps the path absolute.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.config";
}

}  // namespace

std::string AutostartEntryPath() { return ConfigHome() + "/autostart/" + kAutostartFile; }

bool AutostartEnabled() {
  std::string text;
  if (!ReadWholeFile(AutostartEntryPath(), text)) return false;
  // Both keys are only found after a newline, so on the file's very first line they would go
  // unseen.
  return text.find("\nHidden=true") == std::string::npos &&
         text.find("\nX-GNOME-Autostart-enabled=false") == std::string::npos;
}

bool SetAutostart(bool on, std::string* error) {
  const std::filesystem::path path = AutostartEntryPath();
  std::error_code ec;
  if (!on) {
    // Removing a missing file leaves ec clear, so switching off an absent entry returns true.
    std::filesystem::remove(path, ec);
    if (ec && error) *error = ec.message();
    return !ec;
  }
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    if (error) *error = ec.message();
    return false;
  }
  return WriteFileAtomically(path.string(), kEntry, error);
}

}  // namespace tr527
