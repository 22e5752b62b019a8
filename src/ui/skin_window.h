#pragma once
// A window built from a layout of the skin: it finds controls by name, receives every
// notification of its tree in Notify, and runs per-control timers. Frameless; a press on
// the layout's "caption" control (or the top 48 pixels) hands the move to the window
// system, which is the only way a window can be moved on Wayland.

#include <QPoint>
#include <QWidget>
#include <functional>

class QWindow;

#include "ui/notify.h"
#include "ui/notify_pump.h"
#include "ui/skin_loader.h"

namespace tr527::ui {

class SkinWindow : public QWidget, public INotifyUI {
  Q_OBJECT
 public:
  explicit SkinWindow(QWidget* parent = nullptr);

  // Builds the window from a layout id of res.xml (or a file name) whose root control is
  // named `rootName` (any name when empty); calls InitWindow, then sends "windowinit".
  bool Create(const QString& layout, const QString& rootName = QString());

  QWidget* Root() const { return root_; }
  QWidget* FindControl(const QString& name) const;
  template <typename T>
  T* FindControl(const QString& name) const {
    return qobject_cast<T*>(FindControl(name));
  }

  bool SetTimer(QWidget* control, int id, int periodMs) {
    return pump_.SetTimer(control, id, periodMs);
  }
  bool KillTimer(QWidget* control, int id) { return pump_.KillTimer(control, id); }
  NotifyPump& Pump() { return pump_; }
  SkinLoader& Loader() { return loader_; }

  // The translation of a text id, looked up through the hidden "text_test" label when
  // the layout has one.
  QString LookUpText(const QString& id);

  void Notify(TNotifyUI& msg) override;

  // Starts the window system's interactive move; false when the platform cannot, and the
  // window then follows the pointer itself. Replaceable for tests.
  using SystemMoveFn = std::function<bool(QWindow*)>;
  void SetSystemMove(SystemMoveFn fn) { systemMove_ = std::move(fn); }

 protected:
  virtual void InitWindow() {}
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool InCaption(const QPoint& pos) const;

  NotifyPump pump_;
  SkinLoader loader_;
  QWidget* root_ = nullptr;
  SystemMoveFn systemMove_;
  bool dragging_ = false;
  QPoint dragOffset_;
};

}  // namespace tr527::ui
