#pragma once
// Crash-safe file replacement: the new content goes to a temporary file in the same
// folder, is flushed to disk and renamed over the target, so a reader sees either the
// old or the new file, never a torn one.
//
// The temporary file is named kTemporaryPrefix + target name + "." + six random characters,
// so that leftovers of killed writers can be told apart from the user's own files (backups
// such as "p.Json.12.bak" look like "<name>." + six characters too).

#include <string>
#include <string_view>

namespace tr527 {

inline constexpr std::string_view kTemporaryPrefix = ".tr527-tmp.";

// The name (without folder) all temporaries of the target file start with.
std::string TemporaryNamePrefix(const std::string& path);

// Returns true when the new content is in place; on failure the old file is untouched
// and `error` (when given) says why.
bool WriteFileAtomically(const std::string& path, std::string_view content,
                         std::string* error = nullptr);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& content);

}  // namespace tr527
