#include "app/language_config.h"

#include <cstdint>

#include "base/environment_paths.h"
#include "profiles/json_access.h"
#include "profiles/json_file.h"

namespace tr527 {

std::string LanguageConfigPath() { return DefaultDataFolder() + "Language.config"; }

std::vector<LanguageEntry> ReadLanguageConfig(const std::string& path) {
  const Json::Value root = ReadJsonDocument(path);
  const Json::Value* list = json::Find(root, "Language");
  if (!list || !list->isArray()) return {};
  std::vector<LanguageEntry> out;
  for (const Json::Value& e : *list) {
    LanguageEntry entry;
    const int64_t id = json::IntMember(e, "Language_ID");
    entry.id = id >= INT32_MIN && id <= INT32_MAX ? static_cast<int>(id) : 0;
    entry.name = json::StringMember(e, "Language_name");
    entry.file = json::StringMember(e, "Language_file");
    out.push_back(std::move(entry));
  }
  return out;
}

int ReadLanguageIndex(LanguageStore& store, const std::vector<LanguageEntry>& languages) {
  const std::optional<int> stored = store.ReadLanguageId();
  if (!stored) return 0;
  for (size_t i = 0; i < languages.size(); ++i)
    if (languages[i].id == *stored) return static_cast<int>(i);
  return 0;
}

}  // namespace tr527
