/*
 * Reads the language list from the JSON config, turns a desktop locale into a position in that
 * list, and picks the start-up language from the stored id or, when none is stored, from the
 * locale. Entries are addressed by their position, and the locale match relies on each entry's
 * file name.
 */
#include "app/language_config.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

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
    // An id that does not fit in an int becomes 0.
    entry.id = id >= INT32_MIN && id <= INT32_MAX ? static_cast<int>(id) : 0;
    entry.name = json::StringMember(e, "Language_name");
    entry.file = json::StringMember(e, "Language_file");
    // Every element is appended, even a malformed one, so the positions stay those of the file.
    out.push_back(std::move(entry));
  }
  return out;
}

namespace {

// "lang/pt_BR.json" -> "pt_br"
std::string FileLocale(const std::string& file) {
  // With no '/', npos + 1 wraps to 0 and the whole name is kept; "lang/pt_BR.json" becomes
  // "pt_BR", then "pt_br".
  std::string name = file.substr(file.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  for (char& c : name)
    c = c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// "pt_br" gives "pt"; a locale without '_' is returned whole.
std::string LanguagePart(const std::string& locale) { return locale.substr(0, locale.find('_')); }

int FindFileLocale(const std::vector<LanguageEntry>& languages, const std::string& wanted) {
  for (size_t i = 0; i < languages.size(); ++i)
    if (FileLocale(languages[i].file) == wanted) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::string DesktopLocale() {
  // The first non-empty value wins, so LC_ALL overrides LC_MESSAGES and LANG.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return {};
}

int LocaleLanguageIndex(const std::vector<LanguageEntry>& languages, const std::string& locale) {
  // "ll_TT.codeset@modifier"
  std::string wanted = locale.substr(0, locale.find_first_of(".@"));
  for (char& c : wanted)
    c = c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The C and POSIX locales name no language, so they match nothing.
  if (wanted.empty() || wanted == "c" || wanted == "posix") return -1;
  if (const int exact = FindFileLocale(languages, wanted); exact >= 0) return exact;
  // Hong Kong and Macau write traditional characters.
  if (wanted == "zh_hk" || wanted == "zh_mo") {
    if (const int traditional = FindFileLocale(languages, "zh_tw"); traditional >= 0)
      return traditional;
  }
  // Fallback on the language part alone: "de_at" gives "de" and takes the first entry whose file's
  // language is "de".
  const std::string language = LanguagePart(wanted);
  for (size_t i = 0; i < languages.size(); ++i)
    if (LanguagePart(FileLocale(languages[i].file)) == language) return static_cast<int>(i);
  return -1;
}

int ReadLanguageIndex(LanguageStore& store, const std::vector<LanguageEntry>& languages,
                      const std::string& locale) {
  const std::optional<int> stored = store.ReadLanguageId();
  // A locale with no match (-1) becomes 0, the first entry.
  if (!stored) return std::max(LocaleLanguageIndex(languages, locale), 0);
  for (size_t i = 0; i < languages.size(); ++i)
    if (languages[i].id == *stored) return static_cast<int>(i);
  // A stored id that no entry has also gives 0.
  return 0;
}

}  // namespace tr527
