#include "profiles/json_file.h"

#include <json/reader.h>
#include <json/writer.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>

#include "base/atomic_file.h"
#include "base/debug_channel.h"

namespace tr527 {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

bool StartsWithBom(std::string_view text) { return text.starts_with("\xEF\xBB\xBF"); }

}  // namespace

std::string readjsonFile(const std::string& path) {
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  DebugPrintf("readjsonFile 错误吗：：%d\n", errno);
  if (!file) return {};
  // Only regular files: a folder or a device has no size to trust.
  struct stat st {};
  if (::fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return {};
  const long size = std::ftell(file.get());
  if (size <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return {};
  std::string content(static_cast<size_t>(size), '\0');
  if (std::fread(content.data(), 1, content.size(), file.get()) != content.size()) return {};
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
