#pragma once
// When to move a device to another profile because another program came to the front (or
// started, where only running programs can be seen). No clock or I/O of its own: callers
// pass the time and ask what is due, so the rules run the same under a test's clock.
//
// A device's target is the profile bound to a present program, else its desktop default,
// else the profile it was on before the first automatic switch. A target must hold for the
// hold-off before it is applied (switching windows quickly sends nothing), and it is applied
// once: a profile the user picks by hand stays until the target changes again. While paused
// or while a game event lasts nothing is applied; what is pending is applied afterwards.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "profiles/auto_bindings.h"

namespace tr527 {

class AutoSwitchRules {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kHoldOff{1000};

  struct Switch {
    std::string device;
    std::string profileId;
  };

  void SetBindings(const std::string& device, AutoBindings bindings, Clock::time_point now);
  const AutoBindings* BindingsOf(const std::string& device) const;
  bool AnyBindings() const;

  // The programs that count as present: the active window's executable, or every running
  // one. Order does not matter; the first matching binding of a device wins.
  void SetPresent(std::vector<std::string> executables, Clock::time_point now);
  const std::vector<std::string>& Present() const { return present_; }

  void SetPaused(bool paused) { paused_ = paused; }
  bool Paused() const { return paused_; }
  void SetGameEvent(bool active) { gameEvent_ = active; }
  bool GameEvent() const { return gameEvent_; }

  // The switches due at `now`, each to a profile other than the one `currentOf` says the
  // device is on. They count as applied once returned.
  std::vector<Switch> TakeDue(Clock::time_point now,
                              const std::function<std::string(const std::string&)>& currentOf);
  // When TakeDue has something next; none while paused, during a game event, or idle.
  std::optional<Clock::time_point> NextDue() const;
  // The profile the device is headed for ("" : none).
  std::string TargetOf(const std::string& device) const;

 private:
  struct DeviceState {
    AutoBindings bindings;
    std::string applied;   // the target last applied
    std::string returnTo;  // the profile before the first switch, when no default is marked
    std::optional<std::string> pending;
    Clock::time_point since{};
  };
  std::string Target(const DeviceState& d) const;
  void Evaluate(DeviceState& d, Clock::time_point now) const;

  std::map<std::string, DeviceState> devices_;
  std::vector<std::string> present_;
  bool paused_ = false;
  bool gameEvent_ = false;
};

}  // namespace tr527
