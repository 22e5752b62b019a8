#pragma once
// The end of a drag over the mouse picture: which of the mouse's LEDs the pictures named
// (or with user data) "light_" + LED cover, counting a picture as covering when it is
// area-selected or hidden.

#include <string>
#include <vector>

namespace tr527 {

struct AreaPicture {
  std::string name;
  std::string userData;
  bool areaSelected = false;
  bool hidden = false;
};

// True when every LED below `ledCount` is covered and at least one picture is selected.
bool AreaSelectionCoversAllLeds(const std::vector<AreaPicture>& pictures, int ledCount);

}  // namespace tr527
