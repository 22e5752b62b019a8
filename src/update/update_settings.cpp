/*
 * Reads the "Update" group of the INI file into UpdateSettings; missing ServerBase and TestCaFile
 * come back empty, while missing FirmwareUpdater and OpenFolder keep the struct's default
 * commands.
 */
#include "update/update_settings.h"

#include <QSettings>

namespace tr527 {

UpdateSettings ReadUpdateSettings(const QString& iniFile) {
  UpdateSettings u;
  QSettings s(iniFile, QSettings::IniFormat);
  s.beginGroup(QStringLiteral("Update"));
  u.serverBase = s.value(QStringLiteral("ServerBase")).toString();
  u.testCaFile = s.value(QStringLiteral("TestCaFile")).toString();
  u.firmwareUpdater = s.value(QStringLiteral("FirmwareUpdater"), u.firmwareUpdater).toString();
  u.openFolder = s.value(QStringLiteral("OpenFolder"), u.openFolder).toString();
  return u;
}

}  // namespace tr527
