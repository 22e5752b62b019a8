#pragma once
// Crash-safe file replacement: the new content goes to a temporary file in the same
// folder, is flushed to disk and renamed over the target, so a reader sees either the
// old or the new file, never a torn one.

#include <string>
#include <string_view>

namespace tr527 {

// Returns true when the new content is in place; on failure the old file is untouched
// and `error` (when given) says why.
bool WriteFileAtomically(const std::string& path, std::string_view content,
                         std::string* error = nullptr);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& content);

}  // namespace tr527
