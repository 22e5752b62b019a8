#pragma once
// The folders the application reads and writes. Every folder string ends with '/'.
//   program folder  the executable's folder, or the installed data folder (../share/tr527/)
//   default data    program folder + "DefaultData/"
//   user data       $XDG_DATA_HOME (or ~/.local/share) + "/TR-527 Keyboard/"
//   device folder   user data + name + "/"
//   update download temporary folder + "/UpdateData/"

#include <string>

namespace tr527 {

inline constexpr const char* kProductName = "TR-527 Keyboard";

std::string ProgramFolder();
std::string SkinFolder();
std::string DefaultDataFolder();
// The three below create what is missing (failures only show in the debug channel).
std::string UserDataFolder();
std::string DeviceDataFolder(const std::string& name);
std::string UpdateDownloadFolder();

// Where this user's running instance keeps its lock and socket: $XDG_RUNTIME_DIR, without
// it a private folder of this user under /tmp (never TMPDIR: every start must find the same
// folder). "" when neither is usable. No trailing '/'.
std::string RuntimeFolder();

// Tests and the installed layout: override the program folder ("" restores detection).
void SetProgramFolderOverride(const std::string& folder);

}  // namespace tr527
