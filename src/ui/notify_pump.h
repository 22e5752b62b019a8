#pragma once
// Turns the Qt signals and events of a control tree into toolkit notifications and
// delivers them to one listener; also runs the per-control timers ("timer" notifications).

#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>

#include "ui/notify.h"

class QTimer;

namespace tr527::ui {

class NotifyPump : public QObject {
  Q_OBJECT
 public:
  explicit NotifyPump(INotifyUI* listener, QObject* parent = nullptr);
  ~NotifyPump() override;

  // Wires every control under `root` (and root itself); safe to call again for new children.
  void Attach(QWidget* root);

  // Sends a notification from `sender` right away (custom controls use this).
  void Send(QWidget* sender, const QString& type, std::intptr_t wParam = 0,
            std::intptr_t lParam = 0);

  // Repeating timer on a control; the same id on the same control restarts it.
  bool SetTimer(QWidget* control, int id, int periodMs);
  bool KillTimer(QWidget* control, int id);
  void KillAllTimers(QWidget* control);

  // The pump that serves `widget`'s tree (nullptr when none is attached).
  static NotifyPump* ForWidget(const QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Wire(QWidget* w);

  INotifyUI* listener_;
  QHash<QPair<QWidget*, int>, QTimer*> timers_;
  QSet<QWidget*> watched_;  // controls whose destruction ends their timers
};

// Sends from `sender` through the pump of its tree; returns false when there is none.
bool SendNotify(QWidget* sender, const QString& type, std::intptr_t wParam = 0,
                std::intptr_t lParam = 0);

}  // namespace tr527::ui
