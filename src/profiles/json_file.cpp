#include "profiles/json_file.h"

#include <fcntl.h>
#include <json/reader.h>
#include <json/writer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <exception>

#include "base/atomic_file.h"
#include "base/debug_channel.h"

namespace tr527 {
namespace {

struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};

bool StartsWithBom(std::string_view text) { return text.starts_with("\xEF\xBB\xBF"); }

}  // namespace

std::string readjsonFile(const std::string& path) {
  errno = 0;
  // Non-blocking, so that opening a FIFO does not wait for a writer; anything but a
  // regular file (FIFO, folder, device) has no size to trust and reads as empty.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  DebugPrintf("readjsonFile 错误吗：：%d\n", errno);
  if (fd < 0) return {};
  const FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return {};
  std::string content(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::read(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};  // shorter than its size: changed while we read it
    done += static_cast<size_t>(n);
  }
  if (const size_t zero = content.find('\0'); zero != std::string::npos) content.resize(zero);
  return content;
}

bool ParseJsonText(std::string_view text, Json::Value& root) {
  root = Json::Value();
  if (text.empty() || StartsWithBom(text)) return false;
  Json::Reader reader;
  Json::Value parsed;
  try {
    // The reader throws on nesting deeper than its stack limit.
    if (!reader.parse(text.data(), text.data() + text.size(), parsed, true)) return false;
  } catch (const std::exception&) {
    return false;
  }
  root = std::move(parsed);
  return true;
}

JsonFileState ReadJsonFileState(const std::string& path, Json::Value& root) {
  root = Json::Value();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return JsonFileState::kMissing;
  // A FIFO, folder or device where a file should be is no empty file to write over.
  if (!S_ISREG(st.st_mode)) return JsonFileState::kInvalid;
  const std::string content = readjsonFile(path);
  // A file with bytes we could not read (or only a leading zero byte) is not empty.
  if (content.empty()) return st.st_size > 0 ? JsonFileState::kInvalid : JsonFileState::kEmpty;
  return ParseJsonText(content, root) ? JsonFileState::kValid : JsonFileState::kInvalid;
}

Json::Value ReadJsonDocument(const std::string& path) {
  const std::string content = readjsonFile(path);
  if (content.empty()) {
    DebugOutput(path);
    return Json::Value();
  }
  Json::Value root;
  ParseJsonText(content, root);
  return root;
}

std::string StyledJsonText(const Json::Value& value) {
  Json::StyledWriter writer;
  return writer.write(value) + "\n";
}

bool WriteJsonDocument(const std::string& path, const Json::Value& value) {
  std::string error;
  if (WriteFileAtomically(path, StyledJsonText(value), &error)) return true;
  DebugPrintf("WriteJsonDocument %s", error.c_str());
  return false;
}

std::string MakeTimeStamp() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, "%d_%02d_%02d_%02d_%02d_%02d_%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(now.tv_nsec / 1000000));
  return buffer;
}

std::string KeepAsBackup(const std::string& path, std::string_view why) {
  std::string target = path + ".bak";
  struct stat st {};
  for (int n = 1; ::stat(target.c_str(), &st) == 0; ++n) {
    if (n > 999) {
      target.clear();
      break;
    }
    target = path + "." + std::to_string(n) + ".bak";
  }
  if (target.empty() || std::rename(path.c_str(), target.c_str()) != 0) {
    DebugPrintf("%s %.*s; cannot keep it as a backup", path.c_str(), static_cast<int>(why.size()),
                why.data());
    return {};
  }
  DebugPrintf("%s %.*s; kept as %s", path.c_str(), static_cast<int>(why.size()), why.data(),
              target.c_str());
  return target;
}

}  // namespace tr527
