#pragma once
// The one channel every debug text of the system goes through.
// Enabled by TR527_DEBUG=1 (written to stderr); tests may install a sink.

#include <functional>
#include <string>
#include <string_view>

namespace tr527 {

void DebugOutput(std::string_view text);
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool DebugEnabled();

using DebugSink = std::function<void(std::string_view)>;
// Replaces stderr as the destination (and enables the channel); an empty sink restores it.
void SetDebugSink(DebugSink sink);

}  // namespace tr527
