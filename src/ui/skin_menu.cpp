/*
 * Builds a flat QMenu by streaming the menu XML. Each Separator element adds a separator, and each
 * MenuElement adds an action labelled by the text of its text id. Triggering an action passes its
 * name to onCommand. On a parse error the partly built menu is deleted and null is returned.
 */
#include "ui/skin_menu.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include "base/debug_channel.h"
#include "base/environment_paths.h"
#include "ui/text_catalogue.h"

namespace tr527::ui {

QMenu* LoadSkinMenu(const QString& file, std::function<void(const QString&)> onCommand,
                    QWidget* parent) {
  QString path = file;
  if (QDir::isRelativePath(path)) path = QString::fromStdString(SkinFolder()) + file;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    DebugPrintf("menu %s cannot be opened", qPrintable(path));
    return nullptr;
  }
  auto* menu = new QMenu(parent);
  QXmlStreamReader xml(&f);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("Separator")) {
      menu->addSeparator();
    } else if (xml.name() == QLatin1String("MenuElement")) {
      const QString name = xml.attributes().value("name").toString();
      const QString textId = xml.attributes().value("text").toString();
      QAction* action = menu->addAction(TextCatalogue::Instance().Text(textId));
      action->setObjectName(name);
      // The id is kept on the action, so it can be read back from it.
      action->setProperty("textId", textId);
      // The connection ends with the menu; a null onCommand is tolerated, and the trigger then
      // does nothing.
      QObject::connect(action, &QAction::triggered, menu, [onCommand, name] {
        if (onCommand) onCommand(name);
      });
    }
  }
  if (xml.hasError()) {
    DebugPrintf("menu %s: %s", qPrintable(path), qPrintable(xml.errorString()));
    delete menu;
    return nullptr;
  }
  return menu;
}

}  // namespace tr527::ui
