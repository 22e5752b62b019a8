#include "app/language_config.h"

#include <json/json.h>

#include <memory>

#include "base/atomic_file.h"
#include "base/environment_paths.h"

namespace tr527 {

std::string LanguageConfigPath() { return DefaultDataFolder() + "Language.config"; }

std::vector<LanguageEntry> ReadLanguageConfig(const std::string& path) {
  std::string content;
  if (!ReadWholeFile(path, content)) return {};
  Json::CharReaderBuilder builder;
  builder["collectComments"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  if (!reader->parse(content.data(), content.data() + content.size(), &root, &errors)) return {};
  if (!root.isObject()) return {};
  const Json::Value& list = root["Language"];
  if (!list.isArray()) return {};
  std::vector<LanguageEntry> out;
  for (const Json::Value& e : list) {
    LanguageEntry entry;
    if (e.isObject()) {
      if (const Json::Value& id = e["Language_ID"]; id.isInt()) entry.id = id.asInt();
      if (const Json::Value& n = e["Language_name"]; n.isString()) entry.name = n.asString();
      if (const Json::Value& f = e["Language_file"]; f.isString()) entry.file = f.asString();
    }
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
