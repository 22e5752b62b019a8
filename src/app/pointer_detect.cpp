/*
 * Picks the pointer-settings backend and the desktop's settings program from the session's
 * environment. CurrentSession reads XDG_CURRENT_DESKTOP, DISPLAY and WAYLAND_DISPLAY. DesktopOf
 * sorts the desktop list into the GSettings family, KDE or other, and both DetectPointerBackend
 * and DesktopSettingsCommand branch on that one result, so a desktop added there changes both.
 */
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "app/pointer_settings.h"

namespace tr527 {

namespace {

enum class Desktop { kOther, kGSettings, kKde };

// Wrapping the list in colons and upper-casing it matches each name only as a whole entry, in any
// case: "ubuntu:GNOME" becomes ":UBUNTU:GNOME:", which contains ":GNOME:", while
// ":GNOME-FLASHBACK:" does not. The GSettings names are checked first, so a list naming both GNOME
// and KDE gives kGSettings.
Desktop DesktopOf(const SessionInfo& session) {
  // XDG_CURRENT_DESKTOP is a colon-separated list, e.g. "ubuntu:GNOME".
  std::string list = ":" + session.currentDesktop + ":";
  for (char& c : list) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* name : {":GNOME:", ":GNOME-CLASSIC:", ":UNITY:", ":BUDGIE:", ":PANTHEON:"}) {
    if (list.find(name) != std::string::npos) return Desktop::kGSettings;
  }
  if (list.find(":KDE:") != std::string::npos) return Desktop::kKde;
  return Desktop::kOther;
}

}  // namespace

// Only n 0 and 1 are known; the result is the program followed by one argument, and an empty
// vector means no command.
std::vector<std::string> DesktopSettingsCommand(const SessionInfo& session, int n) {
  if (n != 0 && n != 1) return {};
  switch (DesktopOf(session)) {
    case Desktop::kGSettings:
      return {"gnome-control-center", n == 0 ? "keyboard" : "mouse"};
    case Desktop::kKde:
      return {"systemsettings", n == 0 ? "kcm_keyboard" : "kcm_mouse"};
    case Desktop::kOther:
      break;
  }
  return {};
}

std::unique_ptr<PointerSettingsBackend> DetectPointerBackend(const SessionInfo& session) {
  const Desktop desktop = DesktopOf(session);
  if (desktop == Desktop::kGSettings) return MakeGSettingsPointer();
  if (desktop == Desktop::kKde) return MakeKdePointer(KdeConfigFolder());
  // A desktop we do not know keeps its own settings; only a bare X session is ours to set.
  if (session.currentDesktop.empty() && session.waylandDisplay.empty() && !session.display.empty())
    return MakeX11Pointer(session.display);
  // Wayland sessions, unknown desktops and sessions with no DISPLAY all end here without a
  // backend.
  return nullptr;
}

SessionInfo CurrentSession() {
  // Unset variables become empty strings, which DetectPointerBackend treats as absent.
  auto get = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  return {get("XDG_CURRENT_DESKTOP"), get("DISPLAY"), get("WAYLAND_DISPLAY")};
}

}  // namespace tr527
