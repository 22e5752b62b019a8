/*
 * Keeps the date of the last update check in a small JSON file, read and written through the
 * shared JSON file helpers. The reader gives nothing rather than guessing, and the writer rebuilds
 * only the one member it owns.
 */
#include "update/client/update_time_file.h"

#include <ctime>

#include "base/environment_paths.h"
#include "profiles/json_file.h"

namespace tr527 {

std::string UpdateTimePath() { return UserDataFolder() + "updatetime.config"; }

std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills a local struct, so callers on different threads do not share the static
  // result that localtime returns.
  localtime_r(&now, &local);
  return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
         std::to_string(local.tm_mday);
}

std::optional<std::string> ReadLastUpdateTime(const std::string& path) {
  Json::Value root;
  if (ReadJsonFileState(path, root) != JsonFileState::kValid || !root.isObject()) return {};
  const Json::Value& last = root["updatelasttime"];
  if (!last.isObject() || !last["value"].isString()) return {};
  return last["value"].asString();
}

bool WriteLastUpdateTime(const std::string& path, const std::string& date) {
  Json::Value root;
  const JsonFileState state = ReadJsonFileState(path, root);
  // A file that parses but is not an object is moved aside just like one that does not parse.
  if (state == JsonFileState::kInvalid || (state == JsonFileState::kValid && !root.isObject())) {
    KeepAsBackup(path, "updatetime.config does not parse");
    root = Json::Value(Json::objectValue);
  }
  // No backup is made in any other file state, but the root still becomes an object before the
  // member is set.
  if (!root.isObject()) root = Json::Value(Json::objectValue);
  if (!root["updatelasttime"].isObject()) root["updatelasttime"] = Json::Value(Json::objectValue);
  root["updatelasttime"]["value"] = date;
  return WriteJsonDocument(path, root);
}

}  // namespace tr527
