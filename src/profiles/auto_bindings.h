#pragma once
// Which program puts a device on which profile: "AutoProfiles.json" in the device's user
// folder. Programs are executable paths; one profile may be marked as the desktop default,
// the one the device returns to when no bound program is in front.

#include <string>
#include <vector>

namespace tr527 {

inline constexpr const char* kAutoBindingsFile = "AutoProfiles.json";

struct AutoBinding {
  std::string program;  // executable path, or a bare file name that matches any folder
  std::string profileId;
};

struct AutoBindings {
  std::string defaultId;
  std::vector<AutoBinding> bindings;

  bool Empty() const { return defaultId.empty() && bindings.empty(); }
  // A program is bound to one profile: binding it again moves it.
  void Bind(const std::string& program, const std::string& profileId);
  void Unbind(const std::string& program);
  std::vector<std::string> ProgramsOf(const std::string& profileId) const;
  // The profile of the first binding whose program is among `programs` ("" : none).
  std::string ProfileForAny(const std::vector<std::string>& programs) const;
};

// Whether `program` (as bound) names the executable `exe`.
bool ProgramMatches(const std::string& program, const std::string& exe);

// userFolder ends with '/'. A missing file is no bindings; one that does not parse is kept
// as a backup (`keptBackup` says so) and read as no bindings.
AutoBindings LoadAutoBindings(const std::string& userFolder, bool* keptBackup = nullptr);
bool SaveAutoBindings(const std::string& userFolder, const AutoBindings& bindings);

}  // namespace tr527
