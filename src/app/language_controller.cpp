/*
 * Switches the application's language through a fixed order of steps: it checks the index against
 * the list read from the config file, installs fonts when the family must change, records the new
 * index, loads that entry's texts into the text catalogue, stores the entry's id, and then asks
 * the windows to refresh their texts.
 */
#include "app/language_controller.h"

#include "base/debug_channel.h"
#include "ui/font_set.h"
#include "ui/text_catalogue.h"

namespace tr527 {

LanguageController::LanguageController(LanguageStore& store, std::string configPath, Hooks hooks)
    : store_(store), configPath_(std::move(configPath)), hooks_(std::move(hooks)) {}

bool LanguageController::FontFamilyMustChange(int currentIndex, int newIndex) {
  auto own = [](int i) { return i == 15 || i == 0 || i == 2; };
  // current_ starts at -1, so the first language applied always installs fonts; otherwise only the
  // listed indices on either side force a change.
  return own(newIndex) || own(currentIndex) || currentIndex == -1;
}

int LanguageController::ReadLanguageIndex() {
  // The list is read from the file again on each call.
  return tr527::ReadLanguageIndex(store_, ReadLanguageConfig(configPath_), DesktopLocale());
}

void LanguageController::ApplyLanguage(int index) {
  // Because current_ starts at -1, the first valid call always goes through.
  if (index == current_) return;
  const std::vector<LanguageEntry> languages = ReadLanguageConfig(configPath_);
  // Without a language list only the first language (the built-in texts) can be shown.
  const bool known = index >= 0 && static_cast<size_t>(index) < languages.size();
  // An empty list still allows index 0: fonts and refresh happen, but no texts are loaded and no
  // id is stored.
  if (!known && !(languages.empty() && index == 0)) {
    DebugPrintf("language index %d is not in Language.config; keeping %d", index, current_);
    return;
  }
  if (FontFamilyMustChange(current_, index) && hooks_.installFonts)
    hooks_.installFonts(ui::FontFamilyForLanguage(index));
  // The index is recorded before the texts load, so the hooks and later calls see the new one.
  current_ = index;
  if (known) {
    const LanguageEntry& entry = languages[static_cast<size_t>(index)];
    auto& texts = ui::TextCatalogue::Instance();
    texts.SetLanguage(QString::fromStdString(entry.name));
    texts.LoadLanguage(QString::fromStdString(entry.file));
    texts.ReloadText();
    store_.WriteLanguageId(entry.id);
  }
  if (hooks_.refreshWindows) hooks_.refreshWindows();
}

}  // namespace tr527
