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

// Tests and the installed layout: override the program folder ("" restores detection).
void SetProgramFolderOverride(const std::string& folder);

}  // namespace tr527
