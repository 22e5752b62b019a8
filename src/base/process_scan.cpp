/*
 * Lists processes by reading the numeric entries under procRoot and resolving each one's exe link.
 * RunningExecutables reduces that list to sorted, unique paths. procRoot lets tests point the scan
 * at another folder.
 */
#include "base/process_scan.h"

#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace tr527 {

std::string ExecutableOfProcess(pid_t pid, const std::string& procRoot) {
  if (pid <= 0) return {};
  const std::string link = procRoot + "/" + std::to_string(pid) + "/exe";
  char buf[PATH_MAX];
  const ssize_t n = readlink(link.c_str(), buf, sizeof buf);
  // n <= 0 means the process is gone or its link is unreadable. n equal to the buffer size may be
  // a cut-off path, so it is rejected too.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return {};
  std::string exe(buf, static_cast<size_t>(n));
  constexpr std::string_view kDeleted = " (deleted)";
  if (exe.ends_with(kDeleted)) exe.resize(exe.size() - kDeleted.size());
  return exe;
}

std::vector<RunningProcess> RunningProcesses(const std::string& procRoot) {
  std::vector<RunningProcess> out;
  DIR* dir = opendir(procRoot.c_str());
  if (!dir) return out;
  while (const dirent* e = readdir(dir)) {
    const std::string_view name(e->d_name);
    pid_t pid = 0;
    // Only names that are wholly a positive number count; "self" and "12a" are skipped.
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (ec != std::errc() || end != name.data() + name.size() || pid <= 0) continue;
    std::string exe = ExecutableOfProcess(pid, procRoot);
    if (!exe.empty()) out.push_back({pid, std::move(exe)});
  }
  closedir(dir);
  return out;
}

std::vector<std::string> RunningExecutables(const std::string& procRoot) {
  std::vector<std::string> out;
  for (RunningProcess& p : RunningProcesses(procRoot)) out.push_back(std::move(p.executable));
  // unique only drops adjacent duplicates, so the list is sorted first.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace tr527
