#pragma once
// `CDeviceHook`: the program's one input capture for the key page (single keys) and the
// macro page (recording). It starts the window's own input and the best global source it
// can, and hands every event, on the UI thread, to the main window as the message of the
// capture mode.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "macros/input_capture.h"

namespace tr527::macros {

// Capture modes.
inline constexpr int kModeSingleKey = 1;
inline constexpr int kModeHitKey = 2;
inline constexpr int kModeMacroAppend = 4;
inline constexpr int kModeMacroBefore = 8;
inline constexpr int kModeMacroAfter = 16;
inline constexpr int kModeMacroReplace = 32;
inline constexpr int kModeMouseSingleKey = 256;
inline constexpr int kModeMouseHitKey = 512;
inline constexpr int kModeMouseMacro = 1024;

inline bool IsMacroMode(int mode) {
  return mode == kModeMacroAppend || mode == kModeMacroBefore || mode == kModeMacroAfter ||
         mode == kModeMacroReplace;
}

// Every registered message name of the capture: mode 0 for names nothing sends.
struct HookMessageName {
  const char* name;
  int mode;
  bool mouse;
};
std::span<const HookMessageName> HookMessageNames();
// The message an event of this kind carries in this mode; nullptr when the mode sends none.
const char* HookMessageFor(int mode, InputKind kind);

struct HookMessage {
  const char* name;
  int mode;
  InputEvent event;
};

// Caps Lock, Num Lock and Scroll Lock reach the system during a capture; other keys the
// window sees are kept from it.
bool PassesToSystem(const InputEvent& e);

class CDeviceHook {
 public:
  using Receiver = std::function<void(const HookMessage&)>;
  // Runs a call on the UI thread (queued when called from a source's thread); without one,
  // sources are called on the UI thread and deliver at once.
  using Poster = std::function<void(std::function<void()>)>;

  explicit CDeviceHook(Receiver receiver, Poster poster = {});
  ~CDeviceHook();
  CDeviceHook(const CDeviceHook&) = delete;
  CDeviceHook& operator=(const CDeviceHook&) = delete;

  // `window` is the application's own input; `global` the sources that also see input while
  // another window has focus, in order of preference. Only while stopped.
  void SetSources(std::unique_ptr<InputSource> window,
                  std::vector<std::unique_ptr<InputSource>> global);

  // Replaces a running capture. Fails, and stays stopped, when the window's input cannot
  // be started; a global source that fails is skipped.
  bool Start(int value, int mode, bool withKeyboard, bool withMouse, std::string* error);
  void Stop();

  bool Running() const { return running_; }
  int Mode() const { return running_ ? mode_ : 0; }
  int Value() const { return value_; }
  // True while only the window's own input is recorded (no global source could start).
  bool WindowOnly() const { return running_ && active_ == nullptr; }
  // The name of the source that delivers ("" when stopped).
  std::string ActiveSource() const;

 private:
  InputSource::Sink SinkFor(uint64_t session, bool fromWindow);
  void Deliver(uint64_t session, bool fromWindow, const InputEvent& e);

  Receiver receiver_;
  Poster poster_;
  std::unique_ptr<InputSource> window_;
  std::vector<std::unique_ptr<InputSource>> global_;
  InputSource* active_ = nullptr;  // the global source that delivers
  bool running_ = false;
  bool windowStarted_ = false;
  bool withKeyboard_ = false;
  bool withMouse_ = false;
  int mode_ = 0;
  int value_ = 0;
  uint64_t session_ = 0;
};

}  // namespace tr527::macros
