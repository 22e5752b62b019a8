#pragma once
// The program whose window is active on an X11 desktop: the window manager's
// _NET_ACTIVE_WINDOW, that window's _NET_WM_PID, then the process's executable. Driven by
// property changes on the root window read from the X connection's socket on the event
// loop, so nothing runs while the active window stays the same.

#include <sys/types.h>
#include <QObject>
#include <QString>

class QSocketNotifier;
struct xcb_connection_t;

namespace tr527 {

class ActiveWindowX11 : public QObject {
  Q_OBJECT
 public:
  // `display` "" : $DISPLAY.
  explicit ActiveWindowX11(const QString& display = {}, QObject* parent = nullptr);
  ~ActiveWindowX11() override;

  // Connected, and the window manager says which window is active.
  bool Works() const { return notifier_ != nullptr; }
  // "" when no window is active or its program is unknown.
  QString FrontExecutable() const { return front_; }

 signals:
  void frontChanged(const QString& executable);
  // The X connection broke; nothing more comes.
  void lost();

 private:
  void OnReadable();
  void Refresh();
  unsigned ActiveWindow();
  pid_t PidOf(unsigned window);

  xcb_connection_t* c_ = nullptr;
  unsigned root_ = 0;
  unsigned activeAtom_ = 0;
  unsigned pidAtom_ = 0;
  QSocketNotifier* notifier_ = nullptr;
  QString front_;
};

}  // namespace tr527
