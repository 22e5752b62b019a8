#pragma once
// The main window's input capture: `CDeviceHook` over the window's own input, the X
// server's raw events (on X11) and the readable input devices, delivering on the UI thread.

#include <QObject>
#include <memory>

#include "macros/device_hook.h"

namespace tr527 {

class RecordingCapture {
 public:
  explicit RecordingCapture(macros::CDeviceHook::Receiver receiver);
  ~RecordingCapture();
  macros::CDeviceHook& Hook() { return *hook_; }

 private:
  QObject context_;  // queued deliveries die with it
  std::unique_ptr<macros::CDeviceHook> hook_;
};

}  // namespace tr527
