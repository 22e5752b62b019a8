#pragma once
// The update settings of the per-user settings store (group "Update" of its INI file):
//   ServerBase       the update server's base address (https, ends in "api/")
//   TestCaFile       a PEM file of CA certificates trusted instead of the system's (tests)
//   FirmwareUpdater  the command firmware packages (.cab) are handed to; FILE is the package
//   OpenFolder       the command other packages are shown with; FOLDER is their folder

#include <QString>

namespace tr527 {

struct UpdateSettings {
  QString serverBase;  // empty: the built-in address
  QString testCaFile;
  QString firmwareUpdater = QStringLiteral("fwupdmgr install FILE");
  QString openFolder = QStringLiteral("xdg-open FOLDER");
};

UpdateSettings ReadUpdateSettings(const QString& iniFile);

}  // namespace tr527
