#include "profiles/profile_paths.h"

#include "base/environment_paths.h"
#include "profiles/basic_profiledata.h"

namespace tr527 {

std::string GetUserFolder(const std::string& deviceFolder) {
  return DeviceDataFolder(deviceFolder);
}

std::string GetDefaultDataFolder() { return DefaultDataFolder(); }

std::string GetFactoryProfilePath(const std::string& deviceFolder) {
  return GetDefaultDataFolder() + deviceFolder + kProfileExtension;
}

void ResolveProfilePaths(CBasicProfiledata& document, const std::string& deviceFolder,
                         const std::string& profileId, const std::string& configurationName) {
  const std::string folder = GetUserFolder(deviceFolder);
  document.SetProfilePath(folder + profileId + kProfileExtension);
  document.SetConfigPath(folder + configurationName + kConfigExtension);
}

}  // namespace tr527
