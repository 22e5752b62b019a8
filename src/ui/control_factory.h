#pragma once
// Class name -> creator, compared without regard to case. Start-up registers the
// program's custom controls here; layouts name them as widget classes.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace tr527::ui {

class ControlFactory {
 public:
  using Creator = std::function<QWidget*(QWidget* parent)>;

  static ControlFactory& Instance();

  void RegistControl(const QString& className, Creator creator);
  QWidget* Create(const QString& className, QWidget* parent) const;
  bool Has(const QString& className) const;
  QStringList ClassNames() const;

 private:
  QHash<QString, Creator> creators_;  // keyed by lower-case class name
  QStringList names_;
};

// Registers every custom control class (idempotent).
void RegisterCustomControls();

}  // namespace tr527::ui
