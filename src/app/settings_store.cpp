#include "app/settings_store.h"

#include <QSettings>
#include <QStandardPaths>

#include "base/debug_channel.h"
#include "base/environment_paths.h"

namespace tr527 {

SettingsLanguageStore::SettingsLanguageStore(QString file) : file_(std::move(file)) {
  if (file_.isEmpty()) {
    file_ = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" +
            kProductName + "/" + kProductName + ".ini";
  }
}

std::optional<int> SettingsLanguageStore::ReadLanguageId() {
  QSettings s(file_, QSettings::IniFormat);
  const QVariant v = s.value("LANGUAGE");
  bool ok = false;
  const int id = v.toInt(&ok);
  if (!v.isValid() || !ok) return std::nullopt;
  return id;
}

bool SettingsLanguageStore::WriteLanguageId(int id) {
  QSettings s(file_, QSettings::IniFormat);
  s.setValue("LANGUAGE", id);
  s.sync();
  if (s.status() != QSettings::NoError) return false;
  DebugOutput("写成功！");
  return true;
}

}  // namespace tr527
