/*
 * Works out the application's folders. The program folder is detected once from /proc/self/exe
 * unless an override is set. The data and download folders come from XDG_DATA_HOME, HOME and
 * TMPDIR and are created on demand. The runtime folder must be a directory private to this user.
 * WithSlash gives every folder a trailing '/', except the runtime folder.
 */
#include "base/environment_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "base/debug_channel.h"

namespace tr527 {
namespace fs = std::filesystem;
namespace {

std::mutex& OverrideMutex() {
  static std::mutex m;
  return m;
}
std::string& Override() {
  static std::string folder;
  return folder;
}

// Adds '/' only when it is missing, so "" becomes "/".
std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s.push_back('/');
  return s;
}

// The search order is the executable's folder if it holds skin, then ../share/tr527 if that holds
// skin, then the executable's folder anyway. An unreadable link falls back to the current
// directory.
std::string DetectProgramFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return WithSlash(fs::current_path(ec).string());
  const fs::path dir = exe.parent_path();
  if (fs::exists(dir / "skin", ec)) return WithSlash(dir.string());
  const fs::path installed = dir.parent_path() / "share" / "tr527";
  if (fs::exists(installed / "skin", ec)) return WithSlash(installed.string());
  return WithSlash(dir.string());
}

// A failure is only logged. The folder is still returned, so a caller may get a path that does not
// exist.
std::string EnsureFolder(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) DebugPrintf("cannot create folder %s: %s", folder.c_str(), ec.message().c_str());
  return folder;
}

std::string DataHome() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share";
}

std::string TempRoot() {
  if (const char* t = std::getenv("TMPDIR"); t && *t == '/') return t;
  return "/tmp";
}

}  // namespace

void SetProgramFolderOverride(const std::string& folder) {
  std::lock_guard lock(OverrideMutex());
  // An empty folder clears the override; anything else gets a trailing slash.
  Override() = folder.empty() ? std::string() : WithSlash(folder);
}

std::string ProgramFolder() {
  {
    std::lock_guard lock(OverrideMutex());
    if (!Override().empty()) return Override();
  }
  // Detection runs once. The override is checked on every call first, so it wins even after
  // detection has run.
  static const std::string detected = DetectProgramFolder();
  return detected;
}

std::string RuntimeFolder() {
  // XDG_RUNTIME_DIR is used only when it is absolute and names an existing directory.
  struct stat st {};
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime && *runtime == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
    return runtime;
  const std::string fallback = "/tmp/tr527-" + std::to_string(::getuid());
  // EEXIST is accepted because an earlier start may have made the folder. The lstat check below
  // then decides whether it may be used.
  if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // A directory (not a link) this user owns that nobody else can enter.
  if (::lstat(fallback.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 0077) != 0) {
    DebugPrintf("%s is not a private folder of this user", fallback.c_str());
    return {};
  }
  return fallback;
}

std::string SkinFolder() { return ProgramFolder() + "skin/"; }

std::string DefaultDataFolder() { return ProgramFolder() + "DefaultData/"; }

std::string UserDataFolder() { return EnsureFolder(WithSlash(DataHome()) + kProductName + "/"); }

std::string DeviceDataFolder(const std::string& name) {
  return EnsureFolder(UserDataFolder() + name + "/");
}

std::string UpdateDownloadFolder() { return EnsureFolder(WithSlash(TempRoot()) + "UpdateData/"); }

}  // namespace tr527
