#pragma once
// The name lists a device shows on its key and lighting pages, read from the macro name
// file, "default_light.json" and the light configuration file.

#include <cstdint>
#include <string>
#include <vector>

namespace tr527 {

struct DeviceLibraries {
  std::vector<std::string> macroNames;
  std::vector<std::string> defaultLightNames;
  std::vector<uint8_t> defaultLightVisible;  // parallel to defaultLightNames
  std::vector<int32_t> defaultLightValues;   // device-side mode codes, parallel
  std::vector<std::string> areaLightNames;
  std::vector<std::string> userLightNames;
};

// Refills the lists for the model with the given default-light index. The macro names
// are always cleared first; every other list keeps its content when its source is missing.
void LoadLibraries(DeviceLibraries& lists, const std::string& userFolder,
                   const std::string& defaultDataFolder, int defaultLightIndex,
                   const std::string& macroFileName);

}  // namespace tr527
