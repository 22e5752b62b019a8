#pragma once
// Applies a language: fonts when the family must change, the language's texts, the stored
// id, and a refresh of the windows' own texts.

#include <QString>
#include <functional>
#include <string>

#include "app/language_config.h"

namespace tr527 {

class LanguageController {
 public:
  struct Hooks {
    std::function<void(const QString& family)> installFonts;
    std::function<void()> refreshWindows;
  };

  LanguageController(LanguageStore& store, std::string configPath, Hooks hooks);

  // Does nothing for the current index, or for an index the list does not have (the
  // current language stays).
  void ApplyLanguage(int index);
  int ReadLanguageIndex();
  int CurrentIndex() const { return current_; }

  // The font family must change when entering or leaving one of the languages with a
  // family of their own (and on the first application).
  static bool FontFamilyMustChange(int currentIndex, int newIndex);

 private:
  LanguageStore& store_;
  std::string configPath_;
  Hooks hooks_;
  int current_ = -1;
};

}  // namespace tr527
