#include "app/skin_image_store.h"

#include <QFile>
#include <QSettings>

#include "base/debug_channel.h"
#include "base/environment_paths.h"
#include "ui/skin_background.h"
#include "ui/skin_picture.h"

namespace tr527 {
namespace {
constexpr const char* kFlagsKey = "SKINIMAGE/FLAGS";
constexpr const char* kImageKey = "SKINIMAGE/IMAGE";
}  // namespace

SkinImageStore::SkinImageStore(QString file) : file_(std::move(file)) {
  if (file_.isEmpty()) file_ = QString::fromStdString(UserDataFolder()) + "main.ini";
}

bool SkinImageStore::Write(const QString& flags, const QString& image) {
  {
    QSettings probe(file_, QSettings::IniFormat);
    if (probe.status() == QSettings::FormatError) {
      // Rewriting would drop what did not parse: keep the file aside first.
      const QString bak = file_ + ".bak";
      QFile::remove(bak);
      if (!QFile::rename(file_, bak)) {
        DebugPrintf("main.ini does not parse and cannot be kept as %s; not written",
                    qPrintable(bak));
        return false;
      }
      DebugPrintf("main.ini does not parse; kept as %s", qPrintable(bak));
    }
  }
  QSettings s(file_, QSettings::IniFormat);
  s.setValue(kFlagsKey, flags);
  s.setValue(kImageKey, image);
  s.sync();  // a temporary file renamed over main.ini
  if (s.status() != QSettings::NoError) {
    DebugPrintf("main.ini cannot be written (%d)", static_cast<int>(s.status()));
    return false;
  }
  return true;
}

std::optional<SkinImageChoice> SkinImageStore::Read() const {
  if (!QFile::exists(file_)) return std::nullopt;
  QSettings s(file_, QSettings::IniFormat);
  if (s.status() != QSettings::NoError || !s.contains(kImageKey)) return std::nullopt;
  return SkinImageChoice{s.value(kFlagsKey).toString(), s.value(kImageKey).toString()};
}

ui::SkinChangedParam RestoredSkin(const SkinImageStore& store) {
  const auto fallback = ui::SkinChangedParam::Picture(ui::kDefaultSkinImage);
  const std::optional<SkinImageChoice> stored = store.Read();
  if (!stored || stored->image.isEmpty()) return fallback;
  const ui::PictureProblem problem = ui::CheckPicture(ui::SkinPicturePath(stored->image));
  if (problem != ui::PictureProblem::kNone) {
    DebugPrintf("stored background %s cannot be shown (%d): default picture",
                qPrintable(stored->image), static_cast<int>(problem));
    return fallback;
  }
  return ui::SkinChangedParam::Picture(stored->image);
}

}  // namespace tr527
