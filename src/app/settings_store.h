#pragma once
// The per-user settings store: an INI file under the user's config folder
// ("TR-527 Keyboard/TR-527 Keyboard.ini"), value "LANGUAGE".

#include <QString>

#include "app/language_config.h"

namespace tr527 {

class SettingsLanguageStore : public LanguageStore {
 public:
  // `file` empty: the usual per-user location.
  explicit SettingsLanguageStore(QString file = QString());
  std::optional<int> ReadLanguageId() override;
  bool WriteLanguageId(int id) override;
  QString FilePath() const { return file_; }

 private:
  QString file_;
};

}  // namespace tr527
