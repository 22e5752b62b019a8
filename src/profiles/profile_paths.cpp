#include "profiles/profile_paths.h"

#include <filesystem>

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

namespace {

std::filesystem::path Resolved(const std::string& path) {
  std::error_code ec;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
  return ec ? std::filesystem::path(path).lexically_normal() : resolved;
}

}  // namespace

bool IsDefaultDataFile(const std::string& path) {
  if (path.empty()) return false;
  std::string folder = GetDefaultDataFolder();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::filesystem::path base = Resolved(folder);
  const std::filesystem::path file = Resolved(path);
  auto b = base.begin();
  auto f = file.begin();
  for (; b != base.end(); ++b, ++f) {
    if (f == file.end() || *b != *f) return false;
  }
  return f != file.end();
}

bool IsSameFile(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && Resolved(a) == Resolved(b);
}

void ResolveProfilePaths(CBasicProfiledata& document, const std::string& deviceFolder,
                         const std::string& profileId, const std::string& configurationName) {
  const std::string folder = GetUserFolder(deviceFolder);
  document.SetProfilePath(folder + profileId + kProfileExtension);
  document.SetConfigPath(folder + configurationName + kConfigExtension);
}

}  // namespace tr527
