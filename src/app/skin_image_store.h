#pragma once
// "main.ini" in the user data folder, section "SKINIMAGE": "FLAGS" ("1" after a picture was
// chosen, "0" after a reset) and "IMAGE" (the picture's skin-relative name or path).
// Written atomically through QSettings; a file that does not parse is kept as ".bak".

#include <QString>
#include <optional>

#include "ui/skin_observer.h"

namespace tr527 {

struct SkinImageChoice {
  QString flags;
  QString image;
};

class SkinImageStore {
 public:
  // `file` empty: "main.ini" in the user data folder.
  explicit SkinImageStore(QString file = QString());

  bool Write(const QString& flags, const QString& image);
  // Nothing when the file or the section's "IMAGE" is missing.
  std::optional<SkinImageChoice> Read() const;
  QString FilePath() const { return file_; }

 private:
  QString file_;
};

// The background the main window starts with: the stored picture while it can still be
// shown, the default picture otherwise.
ui::SkinChangedParam RestoredSkin(const SkinImageStore& store);

}  // namespace tr527
