#pragma once
// The input a recording sees: one key or mouse button event from any source (the window,
// the X server's raw events, evdev), and the interface every source implements.

#include <cstdint>
#include <functional>
#include <string>

#include "macros/evdev_scan.h"

namespace tr527::macros {

enum class InputKind { kKey, kButton };
enum class MouseButton { kLeft, kRight, kMiddle, kBack, kForward };

struct InputEvent {
  InputKind kind = InputKind::kKey;
  bool down = true;
  keys::ScanCode key{};                     // kKey
  MouseButton button = MouseButton::kLeft;  // kButton
  // Screen position of a button event in device pixels; sources that cannot tell leave it
  // unset and the window fills in the cursor position.
  bool hasPosition = false;
  int x = 0;
  int y = 0;
  int64_t timeMs = 0;  // monotonic milliseconds (SteadyMs)
};

// Monotonic milliseconds, the clock every source stamps its events with.
int64_t SteadyMs();

class InputSource {
 public:
  using Sink = std::function<void(const InputEvent&)>;
  virtual ~InputSource() = default;
  // Starts delivering to `sink`, which may be called from another thread. False (and why in
  // `error`) when the source cannot run here.
  virtual bool Start(Sink sink, std::string* error) = 0;
  // Stops; nothing reaches the sink once it returns.
  virtual void Stop() = 0;
  virtual const char* Name() const = 0;
};

}  // namespace tr527::macros
