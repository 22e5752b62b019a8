#pragma once
// The desktop's own pointer settings (speed, acceleration, double-click time), which the
// mouse's pointer page shows and changes. Each desktop keeps them in its own place; a
// desktop we do not recognise is never written to.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tr527 {

// The page's values: speed level 1-20 (10 the middle), acceleration on or off, the
// double-click time in ms, wheel lines (0: the desktop has no such setting).
struct DesktopPointer {
  int speedLevel = 10;
  bool precision = true;
  int doubleClickMs = 400;
  int scrollLines = 0;

  friend bool operator==(const DesktopPointer&, const DesktopPointer&) = default;
};

class PointerSettingsBackend {
 public:
  virtual ~PointerSettingsBackend() = default;
  virtual const char* Name() const = 0;
  virtual std::optional<DesktopPointer> Read() = 0;
  virtual bool Write(const DesktopPointer& values) = 0;
};

// GSettings desktops: "org.gnome.desktop.peripherals.mouse" speed (-1 … 1 from level
// 1 … 20), accel-profile ("adaptive" with acceleration, "flat" without) and double-click
// (ms). Null when the schema is not installed.
std::unique_ptr<PointerSettingsBackend> MakeGSettingsPointer();

// Plain X11 sessions: the server's pointer acceleration (level n as n/10, threshold 4 with
// acceleration, 0 without); no double-click time. Null when the display cannot be opened.
std::unique_ptr<PointerSettingsBackend> MakeX11Pointer(const std::string& displayName);

// KDE Plasma: acceleration and its profile in "kcminputrc" ([Mouse]
// XLbInptPointerAcceleration -1 … 1 from level 1 … 20, XLbInptAccelProfileFlat), the
// double-click interval and wheel lines in "kdeglobals" ([KDE] DoubleClickInterval,
// WheelScrollLines), both in `configFolder`; after a write the desktop is told to reload
// them over the session bus. Other groups and keys of the files are kept as they are.
// `busAddress` empty: the session bus.
std::unique_ptr<PointerSettingsBackend> MakeKdePointer(const std::string& configFolder,
                                                       const std::string& busAddress = {});
// $XDG_CONFIG_HOME, else ~/.config.
std::string KdeConfigFolder();

// The backend of the running session: GNOME and its relatives (XDG_CURRENT_DESKTOP) use
// GSettings; KDE its configuration files; an X11 session without a desktop (no XDG_CURRENT_DESKTOP,
// no Wayland display) uses the X server's settings; anything else gets none (the page then says the
// desktop controls these).
struct SessionInfo {
  std::string currentDesktop;
  std::string display;
  std::string waylandDisplay;
};
std::unique_ptr<PointerSettingsBackend> DetectPointerBackend(const SessionInfo& session);
SessionInfo CurrentSession();

// The desktop's own keyboard (n = 0) or mouse (n = 1) settings program with its
// arguments; empty for other n and for desktops we do not know.
std::vector<std::string> DesktopSettingsCommand(const SessionInfo& session, int n);

// Level ↔ GSettings speed.
double SpeedFromLevel(int level);
int LevelFromSpeed(double speed);

}  // namespace tr527
