#pragma once
// Where a device family's files lie. Folder strings end with '/'.
//   user folder      user data + device folder name + "/" (created when missing)
//   default data     program folder + "DefaultData/"
//   factory profile  default data + device folder name + ".Json"

#include <string>

namespace tr527 {

class CBasicProfiledata;

inline constexpr const char* kProfileExtension = ".Json";
inline constexpr const char* kConfigExtension = ".config";
// The configuration name of all four families.
inline constexpr const char* kLightConfigurationName = "tavik_light";
inline constexpr const char* kDefaultLightFile = "default_light.json";
inline constexpr const char* kMacroConfigFile = "macro.config";             // keyboard, mouse
inline constexpr const char* kTavikMacroConfigFile = "tavik_macro.config";  // mousepad, headset
inline constexpr const char* kAudioStyleFile = "AudioFile.json";
inline constexpr const char* kPaletteFile = "color_option_info.config";

std::string GetUserFolder(const std::string& deviceFolder);
std::string GetDefaultDataFolder();
std::string GetFactoryProfilePath(const std::string& deviceFolder);

// True when path names a file in the default data folder (or below it), through whatever
// links: those files ship with the program and are never written, renamed or deleted.
bool IsDefaultDataFile(const std::string& path);
// True when both paths name the same file (or would, once it exists).
bool IsSameFile(const std::string& a, const std::string& b);

// Hands the document its profile path (user folder + id + ".Json") and configuration
// path (user folder + configuration name + ".config").
void ResolveProfilePaths(CBasicProfiledata& document, const std::string& deviceFolder,
                         const std::string& profileId,
                         const std::string& configurationName = kLightConfigurationName);

}  // namespace tr527
