#pragma once
// Builds control trees from the .ui layout files of the skin folder. Classes the
// factory knows are created by it; a window may add its own tags through a callback
// (compared without regard to case) before the factory and Qt's own classes are tried.
// A built tree has the text ids its layout declares bound, and the fonts its "fontId"s name.

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUiLoader>
#include <functional>

namespace tr527::ui {

class SkinLoader : public QUiLoader {
  Q_OBJECT
 public:
  using CreateControlFn = std::function<QWidget*(const QString& className, QWidget* parent)>;

  explicit SkinLoader(QObject* parent = nullptr);

  void SetCreateControl(CreateControlFn fn) { createControl_ = std::move(fn); }

  // Loads a layout file (absolute, or relative to the skin folder); nullptr with a debug
  // text when it is missing or malformed.
  QWidget* LoadLayout(const QString& file, QWidget* parent = nullptr);

  QWidget* createWidget(const QString& className, QWidget* parent = nullptr,
                        const QString& name = QString()) override;

 private:
  CreateControlFn createControl_;
  // The widgets the running load created, by object name, in creation order.
  QList<QPair<QString, QPointer<QWidget>>> created_;
};

}  // namespace tr527::ui
