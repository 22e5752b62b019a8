#pragma once
// "CWndUI" (class name "Wnd"): keeps a hosted window on the control. Whenever the control is
// shown, hidden, moved or resized (also through one of its parents), the hosted window is
// moved to the control's rectangle and shown or hidden with it, without being activated.
// A hosted window inside the control's window is placed in its parent's coordinates; a
// window of its own is placed on the screen.

#include <QPointer>
#include <QVector>
#include <QWidget>

namespace tr527::ui {

class CWndUI : public QWidget {
  Q_OBJECT
 public:
  explicit CWndUI(QWidget* parent = nullptr);
  ~CWndUI() override;

  static QString ClassName() { return QStringLiteral("Wnd"); }

  // The window to keep on the control (nullptr: none). It is not owned.
  void Attach(QWidget* hosted);
  QWidget* Hosted() const { return hosted_; }

  // Moves and shows or hides the hosted window now.
  void SyncHosted();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WatchAncestors();

  QPointer<QWidget> hosted_;
  QVector<QPointer<QWidget>> ancestors_;
};

}  // namespace tr527::ui
