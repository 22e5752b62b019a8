#pragma once
// The synchronised-lighting worker: while some device with an open channel is a member
// of synchronised lighting, it runs the shared effect step at the shared effect's period;
// otherwise it sleeps a second at a time. Stops at once through its stop token.

#include <functional>
#include <thread>
#include <vector>

#include "devices/quillet_usb_device.h"
#include "devices/stoppable_wait.h"
#include "lighting/effect_clock.h"
#include "lighting/shared_light_effect.h"

namespace tr527 {

class SyncLightingThread {
 public:
  // `devices` in the order mice, keyboards, mousepads, headsets. `step` runs one step of
  // the shared effect over the members and returns the period until the next, in ms.
  using SharedStep = std::function<int(const std::vector<CQuilletUSBDevice*>& members)>;

  SyncLightingThread(std::vector<CQuilletUSBDevice*> devices, SharedStep step);
  // The step that runs `effect` and paints every member's LEDs with its colour; the
  // members' frame streams and previews show it from there. `effect` outlives the thread.
  static SharedStep PaintMembers(SharedLightEffect& effect,
                                 MillisecondClock clock = SteadyMilliseconds);
  ~SyncLightingThread();
  void Start();
  void Stop();
  void Wake() { wait_.Wake(); }

 private:
  void Loop(std::stop_token stop);

  std::vector<CQuilletUSBDevice*> devices_;
  SharedStep step_;
  StoppableWait wait_;
  std::jthread thread_;
};

}  // namespace tr527
