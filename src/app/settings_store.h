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

// A store that keeps the id in memory only: a screenshot run must not change the user's
// choice.
class MemoryLanguageStore : public LanguageStore {
 public:
  explicit MemoryLanguageStore(std::optional<int> id) : id_(id) {}
  std::optional<int> ReadLanguageId() override { return id_; }
  bool WriteLanguageId(int id) override {
    id_ = id;
    return true;
  }

 private:
  std::optional<int> id_;
};

}  // namespace tr527
