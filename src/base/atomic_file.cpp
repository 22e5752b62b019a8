#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

namespace tr527 {
namespace {

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

// Leftovers only matter once they are old, so a folder is looked through at most once a
// minute rather than on every write.
bool SweepDue(const std::string& folder) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::chrono::steady_clock::time_point> lastSweep;
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex);
  const auto [it, first] = lastSweep.try_emplace(folder, now);
  if (first) return true;
  if (now - it->second < std::chrono::minutes(1)) return false;
  it->second = now;
  return true;
}

// Temporary files of writers that were killed before their rename. A live writer never
// takes minutes, so an old one is garbage. Only our own temporaries are touched.
void RemoveStaleTemporaries(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target(path);
  const std::string prefix = TemporaryNamePrefix(path);
  const auto folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!SweepDue(fs::absolute(folder, ec).lexically_normal().string())) return;
  const auto cutoff = fs::file_time_type::clock::now() - std::chrono::minutes(10);
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
    if (entry.is_regular_file(ec) && entry.last_write_time(ec) < cutoff)
      fs::remove(entry.path(), ec);
  }
}

}  // namespace

std::string TemporaryNamePrefix(const std::string& path) {
  return std::string(kTemporaryPrefix) + std::filesystem::path(path).filename().string() + ".";
}

bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* error) {
  RemoveStaleTemporaries(path);
  const std::filesystem::path target(path);
  std::string temp = (target.parent_path() / (TemporaryNamePrefix(path) + "XXXXXX")).string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) return Fail(error, "cannot create temporary file for " + path);
  // Keep the permissions of the file being replaced; new files get the usual 0644.
  struct stat st {};
  fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      errno = saved;
      return Fail(error, "cannot write " + temp);
    }
    written += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return Fail(error, "cannot flush " + temp);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return Fail(error, "cannot replace " + path);
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return false;
  content = std::move(out).str();
  return true;
}

}  // namespace tr527
