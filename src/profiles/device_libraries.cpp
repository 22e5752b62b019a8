/*
 * Refills a DeviceLibraries from three JSON documents: macro names from the macro file in the user
 * folder, default and area light modes from the default light file in the default data folder, and
 * user light names from the light configuration in the user folder. Each light source holds an
 * array of per-model arrays, and defaultLightIndex picks one of them. When a document, its key or
 * the selected model list is missing or not an array, the lists fed from it keep their old
 * content. The macro names are the only list that is cleared before its source is read.
 */
#include "profiles/device_libraries.h"

#include "profiles/json_access.h"
#include "profiles/json_file.h"
#include "profiles/profile_paths.h"

namespace tr527 {
namespace {

// Element index of the array member key, when both are arrays.
const Json::Value* ModelList(const Json::Value& root, const char* key, int index) {
  // Find gives nullptr when root is no object, and At gives nullptr when lists is no array or
  // index is past its end; the negative check comes before the cast to an unsigned index.
  const Json::Value* lists = json::Find(root, key);
  if (!lists || index < 0) return nullptr;
  const Json::Value* list = json::At(*lists, static_cast<Json::ArrayIndex>(index));
  return list && list->isArray() ? list : nullptr;
}

void AppendNames(std::vector<std::string>& names, const Json::Value& list, const char* key) {
  // An element that is no object, or lacks a string under key, adds "", so the names stay one per
  // element of list.
  for (const Json::Value& e : list) names.push_back(json::StringMember(e, key));
}

}  // namespace

void LoadLibraries(DeviceLibraries& lists, const std::string& userFolder,
                   const std::string& defaultDataFolder, int defaultLightIndex,
                   const std::string& macroFileName) {
  // Cleared even when the macro file is missing or unreadable, so a failed read leaves no names.
  lists.macroNames.clear();
  const Json::Value macros = ReadJsonDocument(userFolder + macroFileName);
  if (const Json::Value* info = json::Find(macros, "MacroInfo"); info && info->isArray())
    AppendNames(lists.macroNames, *info, "MacroName");

  const Json::Value defaults = ReadJsonDocument(defaultDataFolder + kDefaultLightFile);
  if (!defaults.isNull()) {
    if (const Json::Value* modes = ModelList(defaults, "DefaultLightName", defaultLightIndex)) {
      // The three lists are cleared and filled together, one entry per element, so they stay
      // parallel.
      lists.defaultLightNames.clear();
      lists.defaultLightVisible.clear();
      lists.defaultLightValues.clear();
      for (const Json::Value& e : *modes) {
        lists.defaultLightNames.push_back(json::StringMember(e, "LightName"));
        // A missing flag reads as 0, true or any nonzero integer as 1, and a real is truncated
        // first, so 0.5 reads as 0.
        lists.defaultLightVisible.push_back(json::TruthMember(e, "visible") ? 1 : 0);
        lists.defaultLightValues.push_back(json::I32(e, "value"));
      }
    }
    if (const Json::Value* areas = ModelList(defaults, "AreaLightName", defaultLightIndex)) {
      lists.areaLightNames.clear();
      AppendNames(lists.areaLightNames, *areas, "LightName");
    }
  }

  const Json::Value config =
      ReadJsonDocument(userFolder + kLightConfigurationName + kConfigExtension);
  // No null check is needed: ModelList on a null config finds nothing, and the user names then
  // stay as they were.
  if (const Json::Value* user = ModelList(config, "LightInfo", defaultLightIndex)) {
    lists.userLightNames.clear();
    AppendNames(lists.userLightNames, *user, "LightName");
  }
}

}  // namespace tr527
