/*
 * Builds the fixed list of update targets, and from a target's kind, variant and installed version
 * derives the key each check sends and the version text a row shows.
 */
#include "update/client/update_target.h"

#include <cstdio>

namespace tr527 {

std::vector<UpdateTarget> DefaultUpdateTargets() {
  return {
      {1, 1, 0, "TAVIK", "PX20M03B", "MS", "MS", ""},
      {1, 1, 0, "TAVIK", "PX20M41B", "KB", "KB", ""},
      {2, 1, 0, "TAVIK", "PX20M41B", "R38", "R38", ""},
      {0, 1, 100, "TAVIK", "ALL", "TR-527Keyboard", "AP", "V0100"},
  };
}

std::string MakeUpdateKey(const UpdateTarget& t) {
  if (t.version == 0) return "NULL";
  return t.vendor + "_" + std::to_string(t.kind) + "_" + t.model + "_" + t.product + "_" +
         std::to_string(t.variant);
}

std::string CurrentVersionText(int32_t version, int32_t kind) {
  char text[16];
  // Firmware shows at least four hex digits, so 0x123 gives "V0123", while the application's
  // version 100 gives "V100".
  if (kind != 0)
    std::snprintf(text, sizeof text, "V%04x", static_cast<unsigned>(version));
  else
    std::snprintf(text, sizeof text, "V%d", version);
  return text;
}

}  // namespace tr527
