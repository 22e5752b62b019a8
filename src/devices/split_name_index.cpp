/*
 * Splits a name at its last underscore into a prefix and a trailing decimal index, and compares
 * strings without regard to ASCII case.
 */
#include "devices/split_name_index.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace tr527 {

std::optional<NameIndex> SplitNameIndex(std::string_view text) {
  const size_t underscore = text.rfind('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  NameIndex out;
  out.prefix = std::string(text.substr(0, underscore + 1));
  long long value = 0;
  // Digits end at the first non-digit, so "key_12a" gives 12 and "key_" gives 0. Each step is
  // capped, so a long digit run stays at INT_MAX and the multiply never overflows.
  for (size_t i = underscore + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // A number beyond any list size is as good as "too big": cap it instead of overflowing.
    if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
  }
  out.index = static_cast<int>(value);
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes are compared first, so std::equal never reads past the end of b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace tr527
