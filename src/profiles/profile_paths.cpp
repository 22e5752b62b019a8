#include "profiles/profile_paths.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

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

// Files and folders are compared by identity (device and inode, through any link), so that
// every spelling of a path counts.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

std::optional<FileId> IdOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

std::filesystem::path Absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return (ec ? std::filesystem::path(path) : absolute).lexically_normal();
}

}  // namespace

bool IsDefaultDataFile(const std::string& path) {
  if (path.empty()) return false;
  // Nothing can lie in a folder that does not exist.
  const std::optional<FileId> folder = IdOf(GetDefaultDataFolder());
  if (!folder) return false;
  // Any folder above the file (as spelled, each resolved through its links) may be it.
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) parent = ".";
  for (std::filesystem::path at = Absolute(parent);; at = at.parent_path()) {
    if (IdOf(at) == folder) return true;
    if (at == at.root_path() || !at.has_relative_path()) return false;
  }
}

bool IsSameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  const std::optional<FileId> idA = IdOf(a);
  const std::optional<FileId> idB = IdOf(b);
  if (idA || idB) return idA == idB;
  return Absolute(a) == Absolute(b);  // neither exists yet
}

void ResolveProfilePaths(CBasicProfiledata& document, const std::string& deviceFolder,
                         const std::string& profileId, const std::string& configurationName) {
  const std::string folder = GetUserFolder(deviceFolder);
  document.SetProfilePath(folder + profileId + kProfileExtension);
  document.SetConfigPath(folder + configurationName + kConfigExtension);
}

}  // namespace tr527
