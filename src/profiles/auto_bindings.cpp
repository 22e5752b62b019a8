/*
 * Keeps a device's program-to-profile bindings and reads and writes them as a JSON object with
 * "default" and "bindings" members. Bind unbinds first, so each program string has at most one
 * binding. LoadAutoBindings goes through Bind, so duplicates in a file collapse to the last one.
 * ProfileForAny and ProgramMatches decide which binding applies to the executables seen.
 */
#include "profiles/auto_bindings.h"

#include <json/value.h>

#include "profiles/json_file.h"

namespace tr527 {
namespace {

// Paths longer than the kernel's limit cannot name an executable.
constexpr size_t kMaxProgram = 4096;
// At most this many array items are read; the rest of a longer list is ignored.
constexpr Json::ArrayIndex kMaxBindings = 1000;

std::string BaseName(const std::string& path) {
  // Only '/' separates folders, so a path without one is its own base name.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void AutoBindings::Bind(const std::string& program, const std::string& profileId) {
  Unbind(program);
  // Appending after Unbind moves a rebound program to the end of the list, which changes which
  // binding ProfileForAny reaches first.
  bindings.push_back({program, profileId});
}

void AutoBindings::Unbind(const std::string& program) {
  std::erase_if(bindings, [&](const AutoBinding& b) { return b.program == program; });
}

std::vector<std::string> AutoBindings::ProgramsOf(const std::string& profileId) const {
  std::vector<std::string> out;
  for (const AutoBinding& b : bindings)
    if (b.profileId == profileId) out.push_back(b.program);
  return out;
}

std::string AutoBindings::ProfileForAny(const std::vector<std::string>& programs) const {
  // The order of the bindings decides, not the order of programs: the earliest binding that
  // matches any program wins.
  for (const AutoBinding& b : bindings)
    for (const std::string& exe : programs)
      if (ProgramMatches(b.program, exe)) return b.profileId;
  return {};
}

bool ProgramMatches(const std::string& program, const std::string& exe) {
  if (program.empty() || exe.empty()) return false;
  // A bound path with a slash must equal the whole executable path, while a bare name matches the
  // base name in any folder: "game" matches "/opt/x/game", but "bin/game" matches only "bin/game".
  if (program.find('/') != std::string::npos) return program == exe;
  return program == BaseName(exe);
}

AutoBindings LoadAutoBindings(const std::string& userFolder, bool* keptBackup) {
  if (keptBackup) *keptBackup = false;
  const std::string path = userFolder + kAutoBindingsFile;
  Json::Value root;
  const JsonFileState state = ReadJsonFileState(path, root);
  AutoBindings out;
  // A missing or empty file means no bindings, and nothing is backed up.
  if (state == JsonFileState::kMissing || state == JsonFileState::kEmpty) return out;
  if (state == JsonFileState::kInvalid || !root.isObject()) {
    const std::string kept = KeepAsBackup(path, "automatic profile bindings do not parse");
    if (keptBackup) *keptBackup = !kept.empty();
    return out;
  }
  const Json::Value& def = root["default"];
  // A "default" that is not a string is skipped, leaving defaultId empty.
  if (def.isString()) out.defaultId = def.asString();
  const Json::Value& list = root["bindings"];
  if (!list.isArray()) return out;
  for (Json::ArrayIndex i = 0; i < list.size() && i < kMaxBindings; ++i) {
    const Json::Value& item = list[i];
    if (!item.isObject() || !item["program"].isString() || !item["profile"].isString()) continue;
    std::string program = item["program"].asString();
    std::string profile = item["profile"].asString();
    // Items with an empty or over-long program, or an empty profile, are skipped one by one
    // without backing up the file.
    if (program.empty() || program.size() > kMaxProgram || profile.empty()) continue;
    out.Bind(program, profile);
  }
  return out;
}

bool SaveAutoBindings(const std::string& userFolder, const AutoBindings& bindings) {
  Json::Value root(Json::objectValue);
  root["default"] = bindings.defaultId;
  Json::Value list(Json::arrayValue);
  for (const AutoBinding& b : bindings.bindings) {
    Json::Value item(Json::objectValue);
    item["program"] = b.program;
    item["profile"] = b.profileId;
    list.append(item);
  }
  root["bindings"] = list;
  return WriteJsonDocument(userFolder + kAutoBindingsFile, root);
}

}  // namespace tr527
