#pragma once
// Misbehaviour a device shows on request: for the next N requests, or the next N requests
// of one command, optionally after letting the first few of them through.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace tr527::sim {

enum class FaultKind : uint8_t {
  kBusy,      // status 0xFE, nothing done
  kRejected,  // status 0xFF, nothing done
  kSilent,    // no reply, nothing done
  kDelay,     // done, the reply comes after delayMs
  kForeign,   // done, a reply for another command comes before the echo
  kOther,     // nothing done, only a reply for another command comes
};

struct Fault {
  FaultKind kind = FaultKind::kBusy;
  int count = 1;     // requests it applies to
  int command = -1;  // only requests with this command id; -1 any
  int delayMs = 0;   // kDelay
  int skip = 0;      // matching requests answered normally before it applies
};

std::string_view FaultName(FaultKind kind);
// "busy", "rejected", "silent", "delay=MS", "foreign", "other".
std::optional<Fault> ParseFaultKind(std::string_view text);

class FaultPlan {
 public:
  void Add(const Fault& fault);
  void Clear() { faults_.clear(); }
  size_t Pending() const { return faults_.size(); }
  // The fault for a request with this command id, used up by one; nothing while the first
  // matching fault is still skipping.
  std::optional<Fault> Take(uint8_t command);

 private:
  std::deque<Fault> faults_;
};

// The command id a stray reply carries: never the request's own, never the receiver's 0xAA.
uint8_t OtherCommand(uint8_t command);

}  // namespace tr527::sim
