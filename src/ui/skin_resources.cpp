/*
 * Reads the skin's res.xml into a map from layout id to file, plus a style sheet name, and
 * resolves names against the skin folder. Load parses into locals and replaces the stored index
 * only when the whole file parses, so a failed reload keeps the previous index. The other methods
 * turn ids and names into paths or content.
 */
#include "ui/skin_resources.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "base/debug_channel.h"
#include "base/environment_paths.h"

namespace tr527::ui {

SkinResources& SkinResources::Instance() {
  static SkinResources resources;
  return resources;
}

bool SkinResources::Load() {
  const QString skin = QString::fromStdString(SkinFolder());
  QFile f(skin + "res.xml");
  if (!f.open(QIODevice::ReadOnly)) {
    DebugPrintf("res.xml missing in %s", qPrintable(skin));
    return false;
  }
  QXmlStreamReader xml(&f);
  QHash<QString, QString> layouts;
  QString style;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto attrs = xml.attributes();
    if (xml.name() == QLatin1String("Xml")) {
      // A repeated id replaces the earlier entry, so the last one in the file wins.
      layouts.insert(attrs.value("id").toString(), attrs.value("file").toString());
    } else if (xml.name() == QLatin1String("Style")) {
      // When several Style elements appear, the last one wins.
      style = attrs.value("file").toString();
    }
  }
  if (xml.hasError()) {
    DebugPrintf("res.xml: %s", qPrintable(xml.errorString()));
    return false;
  }
  layouts_ = std::move(layouts);
  styleFile_ = style;
  return true;
}

QString SkinResources::LayoutFile(const QString& idOrFile) const {
  const auto it = layouts_.constFind(idOrFile);
  if (it != layouts_.constEnd()) return *it;
  // Layouts named as ".xml" files are our ".ui" files of the same stem.
  if (idOrFile.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
    return idOrFile.chopped(4) + QLatin1String(".ui");
  return idOrFile;
}

QString SkinResources::StyleSheet() const {
  // With no Style element the sheet is empty and the file is not read.
  if (styleFile_.isEmpty()) return {};
  QFile f(QString::fromStdString(SkinFolder()) + styleFile_);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString sheet = QString::fromUtf8(f.readAll());
  // Style sheets resolve urls against the working folder; point them at the skin.
  sheet.replace(QLatin1String("url(skin:"), QLatin1String("url(") + SkinFolder().c_str());
  return sheet;
}

QString SkinResources::ImageFile(const QString& name) {
  const QString skin = QString::fromStdString(SkinFolder());
  // An SVG beside a requested .png is preferred: "logo.png" yields the skin's "logo.svg" if that
  // file exists.
  if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
    const QString svg = skin + name.chopped(4) + QLatin1String(".svg");
    if (QFileInfo::exists(svg)) return svg;
  }
  return skin + name;
}

QString SkinResources::ImageOfBackground(const QString& description) {
  // Compiled once. Only the first single-quoted file value is taken: "file='a.png'" gives "a.png",
  // and an empty string comes back when there is none.
  static const QRegularExpression file(QStringLiteral("file='([^']*)'"));
  const QRegularExpressionMatch m = file.match(description);
  return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace tr527::ui
