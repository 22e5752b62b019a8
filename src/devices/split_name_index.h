#pragma once
// "key_12" -> ("key_", 12): the prefix up to and including the last '_', then the
// decimal number after it (0 when no digits follow). No '_': no split.

#include <optional>
#include <string>
#include <string_view>

namespace tr527 {

struct NameIndex {
  std::string prefix;
  int index = 0;
};

std::optional<NameIndex> SplitNameIndex(std::string_view text);

// Control-name prefixes and user data compare without case (ASCII).
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tr527
