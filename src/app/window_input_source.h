#pragma once
// The application's own input as a capture source: key and mouse button events of every
// window of the application, seen before any widget. While it runs, keys other than the
// three lock keys go no further (they are for the capture, not for the focused control);
// clicks go on as usual, so the stop button still works.

#include <QObject>

#include <optional>

#include "macros/input_capture.h"

namespace tr527 {

class WindowInputSource : public QObject, public macros::InputSource {
 public:
  WindowInputSource() = default;
  ~WindowInputSource() override { Stop(); }

  bool Start(Sink sink, std::string* error) override;
  void Stop() override;
  const char* Name() const override { return "window"; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Sink sink_;
  bool running_ = false;
};

// The scan code of a Qt key event: its native code where the platform gives one (X11 and
// Wayland: the Linux input code + 8), else its Qt key.
std::optional<keys::ScanCode> ScanOfKeyEvent(int qtKey, quint32 nativeScanCode);

}  // namespace tr527
