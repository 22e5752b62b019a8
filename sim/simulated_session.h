#pragma once
// `tr527 --simulate[=LIST]`: the app's own process runs the simulated devices on a private
// virtual bus. Start it before any thread of the app starts (it sets TR527_VIRTUAL_BUS for
// the process); destroying it unplugs the devices, removes the bus folder and restores the
// variable.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/simulator.h"

namespace tr527::sim {

// LIST is a comma-separated subset of keyboard, mouse, mousepad, headset; "" or "all"
// means all four. Nullopt (with a reason) for an unknown name.
std::optional<std::vector<Family>> ParseDeviceList(std::string_view list, std::string* error);

class SimulatedSession {
 public:
  // The keyboard is plugged by cable and the mouse through its receiver, as a user would
  // have them.
  static std::unique_ptr<SimulatedSession> Start(std::string_view list,
                                                 std::string* error = nullptr);
  ~SimulatedSession();
  SimulatedSession(const SimulatedSession&) = delete;
  SimulatedSession& operator=(const SimulatedSession&) = delete;

  const std::string& BusFolder() const { return folder_; }
  Simulator& simulator() { return *simulator_; }

 private:
  SimulatedSession() = default;

  std::string folder_;
  std::unique_ptr<Simulator> simulator_;
  bool hadVariable_ = false;
  std::string previousVariable_;
};

}  // namespace tr527::sim
