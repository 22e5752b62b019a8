#pragma once
// The skin's resource table, "res.xml" in the skin folder: layout ids ("XML_MAIN") to
// layout files, and the style sheet.
//   <Res><Xml id="XML_MAIN" file="main.ui"/><Style file="style.qss"/></Res>

#include <QHash>
#include <QString>

namespace tr527::ui {

class SkinResources {
 public:
  static SkinResources& Instance();

  // Reads res.xml from the skin folder; false when it is missing or malformed.
  bool Load();
  // The layout file for an id; an id that is not in the table is taken as a file name
  // (one ending in ".xml" as the ".ui" file of that stem).
  QString LayoutFile(const QString& idOrFile) const;
  // The style sheet's text ("" when there is none).
  QString StyleSheet() const;

  // The file of an image the layouts name (relative to the skin folder): we draw our
  // images as SVG, so a ".png" name is served by the ".svg" of the same stem if there is one.
  static QString ImageFile(const QString& name);
  // The image name of a background description "file='power/power.png'" ("" when none).
  static QString ImageOfBackground(const QString& description);

 private:
  QHash<QString, QString> layouts_;
  QString styleFile_;
};

}  // namespace tr527::ui
