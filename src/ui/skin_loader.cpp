/*
 * Extends QUiLoader so each layout element is created by the window's callback, then the control
 * factory, then Qt's loader, recording every widget by name. LoadLayout reads the file once,
 * builds the tree, binds the text ids parsed from the same bytes to the recorded widgets and
 * applies fonts.
 */
#include "ui/skin_loader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QWidget>
#include <utility>

#include "base/debug_channel.h"
#include "base/environment_paths.h"
#include "ui/control_factory.h"
#include "ui/font_set.h"
#include "ui/layout_text_ids.h"

namespace tr527::ui {

SkinLoader::SkinLoader(QObject* parent) : QUiLoader(parent) {
  // Relative resources inside the layouts resolve against the skin folder.
  setWorkingDirectory(QDir(QString::fromStdString(SkinFolder())));
}

QWidget* SkinLoader::createWidget(const QString& className, QWidget* parent, const QString& name) {
  QWidget* w = nullptr;
  if (createControl_) w = createControl_(className, parent);
  if (!w) w = ControlFactory::Instance().Create(className, parent);
  if (w) {
    // The callback and factory receive no name, so it is set here; Qt's loader sets it itself.
    w->setObjectName(name);
  } else {
    w = QUiLoader::createWidget(className, parent, name);
  }
  if (w) created_.append({name, w});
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
  QByteArray xml = f.readAll();
  QBuffer buffer(&xml);
  buffer.open(QIODevice::ReadOnly);
  // The list is swapped out and restored, so a nested load's widgets are not mixed with this
  // one's.
  auto outer = std::exchange(created_, {});  // a creator may load a layout of its own
  QWidget* root = load(&buffer, parent);
  const auto created = std::exchange(created_, std::move(outer));
  if (!root) {
    DebugPrintf("layout %s: %s", qPrintable(path), qPrintable(errorString()));
    return nullptr;
  }
  BindLayoutTextIds(ReadLayoutTextIds(xml), created);
  FontSet::Instance().ApplyTo(root);
  return root;
}

}  // namespace tr527::ui
