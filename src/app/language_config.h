#pragma once
// "Language.config" in the default-data folder: the languages we ship, addressed by
// position; the settings store keeps the chosen language's id.

#include <optional>
#include <string>
#include <vector>

namespace tr527 {

struct LanguageEntry {
  int id = 0;        // "Language_ID"
  std::string name;  // "Language_name"
  std::string file;  // "Language_file", relative to the skin folder
};

// The "Language" array; empty when the file is missing, does not parse or has no array.
// Malformed elements are kept (empty) so positions stay what the file says.
std::vector<LanguageEntry> ReadLanguageConfig(const std::string& path);
std::string LanguageConfigPath();

// The per-user store of the chosen language id.
class LanguageStore {
 public:
  virtual ~LanguageStore() = default;
  virtual std::optional<int> ReadLanguageId() = 0;
  virtual bool WriteLanguageId(int id) = 0;
};

// Index of the stored id in the list; 0 when the list is empty or no entry has that id.
// With nothing stored (a first start): the language of `locale` when the list has it,
// else 0.
int ReadLanguageIndex(LanguageStore& store, const std::vector<LanguageEntry>& languages,
                      const std::string& locale = std::string());

// The desktop's language for messages: the first set of LC_ALL, LC_MESSAGES and LANG.
std::string DesktopLocale();
// The entry whose text file is named after `locale` ("pt_BR.UTF-8" finds "lang/pt_BR.json"),
// else the first of the same language ("de_AT" finds "lang/de.json"); -1 when none.
int LocaleLanguageIndex(const std::vector<LanguageEntry>& languages, const std::string& locale);

}  // namespace tr527
