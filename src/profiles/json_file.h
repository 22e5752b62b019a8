#pragma once
// Reading and writing the JSON files of the program: settings, profiles, macros.
// Files are UTF-8 without byte-order mark and are written in JsonCpp's StyledWriter form
// followed by one line break, atomically.

#include <json/value.h>

#include <string>
#include <string_view>

namespace tr527 {

// The whole file up to its first zero byte; empty when it cannot be read in full.
std::string readjsonFile(const std::string& path);

// The parsed root, or a null value when the file is missing, empty, starts with a
// byte-order mark or does not parse.
Json::Value ReadJsonDocument(const std::string& path);

// Replaces the file with the styled text of value; false (with a debug text) when the new
// content could not be put in place, in which case the old file is untouched.
bool WriteJsonDocument(const std::string& path, const Json::Value& value);

// Local time as "%d_%02d_%02d_%02d_%02d_%02d_%03d" (year ... millisecond).
std::string MakeTimeStamp();

// --- building blocks for callers that must tell the failure cases apart ---

// The exact text WriteJsonDocument stores.
std::string StyledJsonText(const Json::Value& value);

// Parses text with comments collected; false for a byte-order mark or invalid JSON.
bool ParseJsonText(std::string_view text, Json::Value& root);

enum class JsonFileState { kMissing, kEmpty, kInvalid, kValid };
// Reads and parses path; root is null unless the result is kValid.
JsonFileState ReadJsonFileState(const std::string& path, Json::Value& root);

// Moves a file aside as "<path>.bak" (or "<path>.<n>.bak" when that exists) so that it is
// never overwritten silently; returns the new name, empty on failure. Both outcomes are
// reported on the debug channel with `why`.
std::string KeepAsBackup(const std::string& path, std::string_view why);

}  // namespace tr527
