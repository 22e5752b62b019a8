#pragma once
// Where the running app listens on the D-Bus session bus (the app serves it, tr527ctl and
// other programs call it).

namespace tr527 {

inline constexpr const char* kDBusService = "com.tr527.Keyboard";
inline constexpr const char* kDBusPath = "/com/tr527/Keyboard";
inline constexpr const char* kDBusInterface = "com.tr527.Keyboard";
// tr527ctl's requests: Control(as arguments) → (i exit code, s JSON result, s error).
inline constexpr const char* kDBusControl = "Control";

}  // namespace tr527
