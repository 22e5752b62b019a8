#pragma once
// What can be updated (the firmware of each device model and the application) and what one
// update check found out about it.

#include <cstdint>
#include <string>
#include <vector>

namespace tr527 {

inline constexpr const char* kNoLinkServer = "NO_LINK_SERVER";

struct UpdateTarget {
  int32_t kind = 0;     // 0: the application (decimal versions); else firmware (hexadecimal)
  int32_t variant = 1;  // -1 for a device that talks through its receiver
  int32_t version = 0;  // installed version; 0: none known
  std::string vendor;
  std::string model;  // "ALL" for the application
  std::string product;
  std::string label;
  std::string versionText;  // shown for a decimal target
};

// The four targets in their fixed order: mouse, keyboard and receiver firmware, application.
std::vector<UpdateTarget> DefaultUpdateTargets();
inline constexpr size_t kApplicationTarget = 3;

// "NULL" for a target without an installed version.
std::string MakeUpdateKey(const UpdateTarget& target);

struct UpdateInfo {
  int32_t status = 0;  // 1 newer version, 7 up to date, 0 no understood reply
  int32_t deviceId = 0;
  std::string name;
  std::string currentVersion;
  std::string versionName;
  std::string newVersion;
  std::string path;       // where the package is downloaded from
  std::string localFile;  // where it is saved (the settings window sets it)
};

// "V%04x" for firmware, "V%d" for the application.
std::string CurrentVersionText(int32_t version, int32_t kind);

}  // namespace tr527
