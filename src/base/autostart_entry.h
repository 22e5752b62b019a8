#pragma once
// Starting with the desktop: an XDG autostart entry ($XDG_CONFIG_HOME/autostart, or
// ~/.config/autostart) that starts the app hidden in the tray.

#include <string>

namespace tr527 {

inline constexpr const char* kAutostartFile = "tr527.desktop";

std::string AutostartEntryPath();
// The entry exists and is not switched off ("Hidden=true", or GNOME's own off switch).
bool AutostartEnabled();
// Writes the entry (atomically) or removes it. False, with `error`, when that failed.
bool SetAutostart(bool on, std::string* error = nullptr);

}  // namespace tr527
