#pragma once
// The millisecond clock the effects compare against. Effects take the value read once per
// pass, so tests drive them with plain numbers; the light thread reads a MillisecondClock.

#include <chrono>
#include <cstdint>
#include <functional>

namespace tr527 {

// Wraps at 2^32 ms; every comparison on it is an unsigned difference.
using MillisecondClock = std::function<uint32_t()>;

inline uint32_t SteadyMilliseconds() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace tr527
