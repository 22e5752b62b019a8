/*
 * Tracks, for each device, a pending target profile and when it appeared, and turns targets that
 * have held for kHoldOff into switches. SetBindings and SetPresent recompute targets through
 * Evaluate. TakeDue hands out the switches that are due and records them as applied, and NextDue
 * tells the caller when to call it again. One present-programs list serves all devices.
 */
#include "profiles/auto_switch_rules.h"

namespace tr527 {

void AutoSwitchRules::SetBindings(const std::string& device, AutoBindings bindings,
                                  Clock::time_point now) {
  // operator[] creates the device's state on first use, with applied and returnTo empty.
  DeviceState& d = devices_[device];
  d.bindings = std::move(bindings);
  Evaluate(d, now);
}

const AutoBindings* AutoSwitchRules::BindingsOf(const std::string& device) const {
  const auto it = devices_.find(device);
  return it == devices_.end() ? nullptr : &it->second.bindings;
}

bool AutoSwitchRules::AnyBindings() const {
  for (const auto& [name, d] : devices_)
    if (!d.bindings.bindings.empty()) return true;
  return false;
}

void AutoSwitchRules::SetPresent(std::vector<std::string> executables, Clock::time_point now) {
  present_ = std::move(executables);
  for (auto& [name, d] : devices_) Evaluate(d, now);
}

std::string AutoSwitchRules::Target(const DeviceState& d) const {
  std::string bound = d.bindings.ProfileForAny(present_);
  if (!bound.empty()) return bound;
  if (!d.bindings.defaultId.empty()) return d.bindings.defaultId;
  return d.returnTo;
}

void AutoSwitchRules::Evaluate(DeviceState& d, Clock::time_point now) const {
  const std::string target = Target(d);
  // Comparing with applied, not with the profile the device is on, is what leaves a hand-picked
  // profile alone: an applied target makes no new switch until the target changes.
  if (target == d.applied) {
    // Back where it was before the hold-off ran out: nothing to send.
    d.pending.reset();
    return;
  }
  // An unchanged pending target keeps its first since, so repeated evaluations do not restart the
  // hold-off.
  if (d.pending && *d.pending == target) return;
  d.pending = target;
  d.since = now;
}

std::vector<AutoSwitchRules::Switch> AutoSwitchRules::TakeDue(
    Clock::time_point now, const std::function<std::string(const std::string&)>& currentOf) {
  std::vector<Switch> out;
  if (paused_ || gameEvent_) return out;
  for (auto& [name, d] : devices_) {
    if (!d.pending || now < d.since + kHoldOff) continue;
    const std::string target = *d.pending;
    d.pending.reset();
    // The target counts as applied even when no switch is sent, for example when the device is
    // already on it or the target is empty.
    d.applied = target;
    const std::string current = currentOf ? currentOf(name) : std::string();
    if (target.empty() || target == current) continue;
    // Without a marked default, the device goes back to where the first switch found it.
    if (d.bindings.defaultId.empty() && d.returnTo.empty()) d.returnTo = current;
    out.push_back({name, target});
  }
  return out;
}

std::optional<AutoSwitchRules::Clock::time_point> AutoSwitchRules::NextDue() const {
  if (paused_ || gameEvent_) return std::nullopt;
  std::optional<Clock::time_point> next;
  for (const auto& [name, d] : devices_) {
    if (!d.pending) continue;
    const Clock::time_point due = d.since + kHoldOff;
    // This is the earliest due time across devices; a time already past means TakeDue has work
    // right away.
    if (!next || due < *next) next = due;
  }
  return next;
}

std::string AutoSwitchRules::TargetOf(const std::string& device) const {
  const auto it = devices_.find(device);
  return it == devices_.end() ? std::string() : Target(it->second);
}

}  // namespace tr527
