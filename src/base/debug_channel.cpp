/*
 * Sends debug text to a sink set through SetDebugSink, or else to stderr when TR527_DEBUG is set
 * to anything but "" or "0". One mutex guards the sink, so replacing it and calling it never
 * overlap. DebugPrintf checks DebugEnabled before formatting anything.
 */
#include "base/debug_channel.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tr527 {
namespace {

std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}

DebugSink& Sink() {
  static DebugSink sink;
  return sink;
}

bool EnabledByEnvironment() {
  // The environment is read once; later changes to TR527_DEBUG have no effect.
  static const bool enabled = [] {
    const char* v = std::getenv("TR527_DEBUG");
    return v != nullptr && std::strcmp(v, "0") != 0 && *v != '\0';
  }();
  return enabled;
}

}  // namespace

bool DebugEnabled() {
  std::lock_guard lock(SinkMutex());
  return Sink() || EnabledByEnvironment();
}

void SetDebugSink(DebugSink sink) {
  std::lock_guard lock(SinkMutex());
  Sink() = std::move(sink);
}

void DebugOutput(std::string_view text) {
  std::lock_guard lock(SinkMutex());
  if (Sink()) {
    // A sink gets the text as it is; only the stderr path adds a missing newline.
    Sink()(text);
    return;
  }
  if (!EnabledByEnvironment()) return;
  std::fwrite(text.data(), 1, text.size(), stderr);
  if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
}

void DebugPrintf(const char* format, ...) {
  if (!DebugEnabled()) return;
  char buffer[4096];
  va_list args;
  va_start(args, format);
  // n is the length the whole text would need. Output is cut to 4095 bytes, so n = 5000 writes
  // 4095.
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  DebugOutput(
      std::string_view(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1)));
}

}  // namespace tr527
