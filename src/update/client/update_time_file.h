#pragma once
// "updatetime.config" in the per-user data folder: the date of the last successful update
// check, {"updatelasttime": {"value": "Y-M-D"}} without leading zeros.

#include <optional>
#include <string>

namespace tr527 {

std::string UpdateTimePath();
// Today in local time as "%d-%d-%d".
std::string TodayText();
// The stored date; nothing when the file is missing, does not parse or lacks the member.
std::optional<std::string> ReadLastUpdateTime(const std::string& path);
// Writes the date (keeping any other members of a valid file; a file that does not parse is
// kept aside as a backup first).
bool WriteLastUpdateTime(const std::string& path, const std::string& date);

}  // namespace tr527
