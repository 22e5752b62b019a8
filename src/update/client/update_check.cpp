/*
 * Asks the update server whether a newer version exists, and names the package to download.
 * CheckUpdate posts the app key and installed version to the configured base plus "updates";
 * ParseUpdateReply then reads the JSON reply and compares the server's version with the installed
 * one. A nonzero kind writes and reads versions in hexadecimal, and zero in decimal.
 * PackageFileName turns the server's package name and URL into a plain file name.
 */
#include "update/client/update_check.h"

#include <json/value.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "base/debug_channel.h"
#include "profiles/json_file.h"
#include "update/client/http_client.h"

namespace tr527 {
namespace {

std::mutex g_baseLock;
std::string g_base = kDefaultUpdateServerBase;

// Texts of the reply are shown in the window; a longer one is cut.
constexpr size_t kMaxReplyText = 256;

std::string StringMember(const Json::Value& root, const char* key) {
  const Json::Value& v = root[key];
  if (!v.isString()) return {};
  std::string s = v.asString();
  if (s.size() > kMaxReplyText) {
    s.resize(kMaxReplyText);
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
    if (!s.empty() && (static_cast<unsigned char>(s.back()) & 0x80)) s.pop_back();
  }
  return s;
}

// Leading digits of `text` in `base` (10 or 16) as an unsigned 32-bit number; a value that
// does not fit reads as the largest one.
uint32_t ReadUnsigned(const std::string& text, int base) {
  uint64_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      break;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    // The check runs after every digit, so "ffffffffff" in base 16 reads as 0xFFFFFFFF.
    if (value > UINT32_MAX) return UINT32_MAX;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

void SetUpdateServerBase(const std::string& base) {
  std::lock_guard lock(g_baseLock);
  g_base = base.empty() ? std::string(kDefaultUpdateServerBase) : base;
  if (g_base.back() != '/') g_base.push_back('/');
}

std::string UpdateServerBase() {
  std::lock_guard lock(g_baseLock);
  return g_base;
}

std::string UpdateRequestBody(const std::string& key, int32_t version, int32_t kind) {
  char number[16];
  if (kind != 0)
    std::snprintf(number, sizeof number, "%x", static_cast<unsigned>(version));
  else
    std::snprintf(number, sizeof number, "%d", version);
  return "app_key=" + key + "&version=" + number;
}

bool ParseUpdateReply(std::string_view text, int32_t version, int32_t kind, UpdateInfo& info) {
  Json::Value root;
  if (!ParseJsonText(text, root) || !root.isObject()) return false;
  info.path = StringMember(root, "path");
  info.name = StringMember(root, "name");
  info.versionName = StringMember(root, "version_name");
  const std::string serverText = StringMember(root, "version");
  info.newVersion = "V" + serverText;
  const Json::Value& id = root["device_id"];
  info.deviceId = id.isInt() ? id.asInt() : 0;
  // The comparison is signed, as the installed version is.
  const auto server = static_cast<int32_t>(ReadUnsigned(serverText, kind != 0 ? 16 : 10));
  info.currentVersion = CurrentVersionText(version, kind);
  if (kind == 0) info.newVersion = info.versionName;
  // Example: kind 0, installed 41 and "version":"42" give 1; "41" or a missing version gives 7.
  info.status = server > version ? 1 : 7;
  return true;
}

UpdateInfo CheckUpdate(const std::string& key, int32_t version, int32_t kind,
                       std::stop_token stop) {
  // The shared HTTP settings are put back to their defaults before every check.
  ResetHttpSettings();
  UpdateInfo info;
  const std::string url = UpdateServerBase() + "updates";
  std::vector<char> reply(kReplyBufferSize, '\0');
  const std::string body = UpdateRequestBody(key, version, kind);
  HttpOutcome outcome;
  const int stored = HttpRequest("POST", url, body.c_str(), body.size() + 1, reply.data(),
                                 reply.size(), 0, &outcome, stop);
  if (stored < 0) {
    info.name = kNoLinkServer;  // not even started: as good as no server
    return info;
  }
  // With 0 bytes stored, the buffer holds the no-server marker or is empty. Either one becomes the
  // name, and parsing the empty text below then fails.
  if (stored == 0) info.name = std::string(reply.data());
  // An error page is a failed check, never an update.
  if (outcome.status != 0 && (outcome.status < 200 || outcome.status >= 300)) {
    DebugPrintf("update check: the server answered %ld", outcome.status);
    return info;
  }
  ParseUpdateReply(std::string_view(reply.data(), static_cast<size_t>(stored)), version, kind,
                   info);
  return info;
}

std::string PackageFileName(std::string_view name, std::string_view url) {
  const size_t cut = name.find_last_of("/\\");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  std::string plain;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) continue;
    plain.push_back(c);
  }
  // Not hidden, not "." or "..", no surrounding blanks.
  while (!plain.empty() && (plain.front() == '.' || plain.front() == ' ')) plain.erase(0, 1);
  while (!plain.empty() && plain.back() == ' ') plain.pop_back();
  // The name is cut at 100 bytes and trimmed back to a character boundary, as in StringMember.
  if (plain.size() > 100) {
    plain.resize(100);
    while (!plain.empty() && (static_cast<unsigned char>(plain.back()) & 0xC0) == 0x80)
      plain.pop_back();
    if (!plain.empty() && (static_cast<unsigned char>(plain.back()) & 0x80)) plain.pop_back();
  }
  if (plain.empty()) plain = "package";

  // The extension comes from the URL's last path segment, without any query or fragment; a dot at
  // the start of that segment gives none.
  std::string_view last = url.substr(0, url.find_first_of("?#"));
  const size_t slash = last.find_last_of('/');
  if (slash != std::string_view::npos) last.remove_prefix(slash + 1);
  const size_t dot = last.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) {
    const std::string_view ext = last.substr(dot + 1);
    bool ok = !ext.empty() && ext.size() <= 8;
    std::string lower;
    for (char c : ext) {
      if (!std::isalnum(static_cast<unsigned char>(c))) ok = false;
      lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    const std::string suffix = "." + lower;
    // The lower-cased extension is appended only if it has 1 to 8 letters or digits and the name
    // does not already end with it. Example: name "dir/Tool 2" and URL ".../tool.DEB?x=1" give
    // "Tool 2.deb".
    if (ok && !(plain.size() >= suffix.size() &&
                plain.compare(plain.size() - suffix.size(), suffix.size(), suffix) == 0))
      plain += suffix;
  }
  return plain;
}

}  // namespace tr527
