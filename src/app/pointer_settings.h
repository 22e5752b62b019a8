#pragma once
// The desktop's own pointer settings (speed, acceleration, double-click time), which the
// mouse's pointer page shows and changes. Each desktop keeps them in its own place; a
// desktop we do not recognise is never written to.

#include <map>
#include <memory>
#include <optional>
#include <string>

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

// The backend of the running session: GNOME and its relatives (XDG_CURRENT_DESKTOP) use
// GSettings; an X11 session without a desktop (no XDG_CURRENT_DESKTOP, no Wayland display)
// uses the X server's settings; anything else gets none (the page then says the desktop
// controls these).
struct SessionInfo {
  std::string currentDesktop;
  std::string display;
  std::string waylandDisplay;
};
std::unique_ptr<PointerSettingsBackend> DetectPointerBackend(const SessionInfo& session);
SessionInfo CurrentSession();

// Level ↔ GSettings speed.
double SpeedFromLevel(int level);
int LevelFromSpeed(double speed);

}  // namespace tr527
