#pragma once
// Keyboard profile: typing and lock options, and the per-key colour groups.

#include <cstdint>
#include <vector>

#include "profiles/basic_profiledata.h"
#include "profiles/device_records.h"

namespace tr527 {

// One per-key colour, in the keyboard's LED byte order.
struct CustomLightColour {
  uint8_t green = 0;
  uint8_t red = 0;
  uint8_t blue = 0;
  uint8_t alpha = 0;

  friend bool operator==(const CustomLightColour&, const CustomLightColour&) = default;
};
static_assert(sizeof(CustomLightColour) == 4);

class CKeyboardProfiledata : public CBasicProfiledata {
 public:
  // Colour groups a profile may hold, and LEDs per group.
  static constexpr int kMaxCustomGroups = 16;
  static constexpr int kMaxCustomLeds = 170;

  KeyboardSystemSettings GetKeyboardSystemSettings();
  void SetKeyboardSystemSettings(const KeyboardSystemSettings& settings);

  // count colours of the group (at most kMaxCustomLeds); missing LEDs are written into the
  // tree as zero. A group outside 0..kMaxCustomGroups-1 gives zeros and writes nothing.
  std::vector<CustomLightColour> GetCustomLightColors(int group, int count);
  void SetCustomLightColors(const std::vector<CustomLightColour>& colours, int group);
  // 0 when the stored index is missing or out of range.
  int GetCustomGroupIndex();
  void SetCustomGroupIndex(int index);  // out-of-range indices are ignored

 private:
  KeyboardSystemSettings settings_;
  int groupIndex_ = 0;
};

}  // namespace tr527
