/*
 * Turns fault names typed in the shell into Fault values and keeps the queue that FaultPlan::Take
 * draws from, one command at a time. Faults match in insertion order, and a negative command
 * matches any command.
 */
#include "sim/fault_plan.h"

#include <charconv>

namespace tr527::sim {

std::string_view FaultName(FaultKind kind) {
  switch (kind) {
    case FaultKind::kBusy:
      return "busy";
    case FaultKind::kRejected:
      return "rejected";
    case FaultKind::kSilent:
      return "silent";
    case FaultKind::kDelay:
      return "delay";
    case FaultKind::kForeign:
      return "foreign";
    case FaultKind::kOther:
      return "other";
  }
  return "?";
}

std::optional<Fault> ParseFaultKind(std::string_view text) {
  Fault fault;
  if (text.starts_with("delay=")) {
    const std::string_view ms = text.substr(6);
    int value = 0;
    const auto [end, ec] = std::from_chars(ms.data(), ms.data() + ms.size(), value);
    // Everything after "delay=" must be digits giving a value from 0 to 60000. "delay=250" gives a
    // 250 ms delay, while "delay=", "delay=5x" and "delay=-5" are refused.
    if (ec != std::errc() || end != ms.data() + ms.size() || value < 0 || value > 60000) {
      return std::nullopt;
    }
    fault.kind = FaultKind::kDelay;
    fault.delayMs = value;
    return fault;
  }
  for (FaultKind kind : {FaultKind::kBusy, FaultKind::kRejected, FaultKind::kSilent,
                         FaultKind::kForeign, FaultKind::kOther}) {
    if (text == FaultName(kind)) {
      fault.kind = kind;
      return fault;
    }
  }
  return std::nullopt;
}

void FaultPlan::Add(const Fault& fault) {
  if (fault.count > 0) faults_.push_back(fault);
}

std::optional<Fault> FaultPlan::Take(uint8_t command) {
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->command >= 0 && it->command != command) continue;
    // While skip is positive, the first matching fault only counts it down and the command passes
    // without a fault. Later faults are not consulted.
    if (it->skip > 0) {
      --it->skip;
      return std::nullopt;
    }
    // The copy is taken before the count drops, and the fault is erased once its count reaches
    // zero.
    Fault fault = *it;
    if (--it->count <= 0) faults_.erase(it);
    return fault;
  }
  return std::nullopt;
}

// Maps 0x12 to 0x05 and every other command to 0x12, so the result always differs from its input.
uint8_t OtherCommand(uint8_t command) { return command == 0x12 ? 0x05 : 0x12; }

}  // namespace tr527::sim
