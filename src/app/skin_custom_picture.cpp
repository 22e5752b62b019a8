#include "app/skin_custom_picture.h"

#include <QDir>
#include <QFileInfo>

#include "base/atomic_file.h"
#include "base/debug_channel.h"
#include "base/environment_paths.h"

namespace tr527 {
namespace {
constexpr const char* kCopyBaseName = "custom_background";
}

QString CustomPictureFolder() {
  const QString folder = QString::fromStdString(UserDataFolder()) + "skin/";
  QDir().mkpath(folder);
  return folder;
}

std::optional<QString> ImportCustomPicture(const QString& chosen, ui::PictureProblem* problem) {
  ui::PictureProblem dummy;
  ui::PictureProblem& p = problem ? *problem : dummy;
  p = ui::CheckPicture(chosen);
  if (p != ui::PictureProblem::kNone) return std::nullopt;
  std::string bytes;
  if (!ReadWholeFile(chosen.toStdString(), bytes)) {
    p = ui::PictureProblem::kMissing;
    return std::nullopt;
  }
  // The file may have changed since it was checked: the size limit holds for what was read.
  if (static_cast<qint64>(bytes.size()) > ui::kMaxPictureBytes) {
    p = ui::PictureProblem::kFileTooLarge;
    return std::nullopt;
  }
  QString suffix = QFileInfo(chosen).suffix().toLower();
  if (suffix.isEmpty() || suffix.size() > 8) suffix = QStringLiteral("png");
  const QString folder = CustomPictureFolder();
  const QString copy = folder + kCopyBaseName + "." + suffix;
  std::string error;
  if (!WriteFileAtomically(copy.toStdString(), bytes, &error)) {
    DebugPrintf("background picture cannot be copied to %s: %s", qPrintable(copy), error.c_str());
    p = ui::PictureProblem::kMissing;
    return std::nullopt;
  }
  // One copy at a time: an earlier one of another format goes.
  const QStringList older =
      QDir(folder).entryList({QString(kCopyBaseName) + ".*"}, QDir::Files | QDir::Hidden);
  for (const QString& name : older)
    if (folder + name != copy) QFile::remove(folder + name);
  return copy;
}

}  // namespace tr527
