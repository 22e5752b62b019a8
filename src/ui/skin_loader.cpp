#include "ui/skin_loader.h"

#include <QDir>
#include <QFile>
#include <QWidget>

#include "base/debug_channel.h"
#include "base/environment_paths.h"
#include "ui/control_factory.h"

namespace tr527::ui {

SkinLoader::SkinLoader(QObject* parent) : QUiLoader(parent) {
  setWorkingDirectory(QDir(QString::fromStdString(SkinFolder())));
}

QWidget* SkinLoader::createWidget(const QString& className, QWidget* parent, const QString& name) {
  QWidget* w = nullptr;
  if (createControl_) w = createControl_(className, parent);
  if (!w) w = ControlFactory::Instance().Create(className, parent);
  if (!w) return QUiLoader::createWidget(className, parent, name);
  w->setObjectName(name);
  return w;
}

QWidget* SkinLoader::LoadLayout(const QString& file, QWidget* parent) {
  QString path = file;
  if (QDir::isRelativePath(path)) path = QString::fromStdString(SkinFolder()) + file;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    DebugPrintf("layout %s cannot be opened", qPrintable(path));
    return nullptr;
  }
  QWidget* root = load(&f, parent);
  if (!root) DebugPrintf("layout %s: %s", qPrintable(path), qPrintable(errorString()));
  return root;
}

}  // namespace tr527::ui
