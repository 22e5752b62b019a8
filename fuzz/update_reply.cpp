// The update server's reply is outside input: arbitrary bytes through the reply reader for
// a firmware and an application target, and the package name made from its members.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/client/update_check.h"

using namespace tr527;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const int32_t kind : {1, 0}) {
    UpdateInfo info;
    if (!ParseUpdateReply(text, kind ? 0x0105 : 100, kind, info)) {
      if (info.status != 0 || !info.name.empty()) abort();  // untouched on failure
      continue;
    }
    if (info.status != 1 && info.status != 7) abort();
    const std::string file = PackageFileName(info.name, info.path);
    if (file.empty() || file.find('/') != std::string::npos || file.front() == '.') abort();
  }
  return 0;
}
