#pragma once
// An input source for tests: starts or refuses to, and hands the events a test sends to the
// capture's sink.

#include <string>

#include "macros/input_capture.h"

namespace tr527::test_support {

class FakeInputSource : public macros::InputSource {
 public:
  FakeInputSource(const char* name, bool starts) : name_(name), starts_(starts) {}

  bool Start(Sink sink, std::string* error) override {
    ++starts;
    if (!starts_) {
      if (error) *error = "refused";
      return false;
    }
    sink_ = std::move(sink);
    running = true;
    return true;
  }
  void Stop() override {
    running = false;
    ++stops;
  }
  const char* Name() const override { return name_; }

  // Sends while running, as a real source does.
  void Send(const macros::InputEvent& e) {
    if (running && sink_) sink_(e);
  }
  // Sends whatever the state: an event that was on its way when the capture stopped.
  void SendLate(const macros::InputEvent& e) {
    if (sink_) sink_(e);
  }

  bool running = false;
  int starts = 0;
  int stops = 0;

 private:
  const char* name_;
  bool starts_;
  Sink sink_;
};

inline macros::InputEvent Key(uint8_t scan, bool down, int64_t t = 0, bool extended = false) {
  macros::InputEvent e;
  e.kind = macros::InputKind::kKey;
  e.key = {scan, extended};
  e.down = down;
  e.timeMs = t;
  return e;
}

inline macros::InputEvent Button(macros::MouseButton b, bool down, int64_t t = 0, int x = -1,
                                 int y = -1) {
  macros::InputEvent e;
  e.kind = macros::InputKind::kButton;
  e.button = b;
  e.down = down;
  e.timeMs = t;
  e.hasPosition = x >= 0;
  e.x = x;
  e.y = y;
  return e;
}

}  // namespace tr527::test_support
