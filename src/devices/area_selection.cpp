/*
 * Decides whether a drag over the mouse picture has covered every LED. Each picture maps to at
 * most one LED through its name or user data. An LED counts as covered when any picture for it is
 * area-selected or hidden.
 */
#include "devices/area_selection.h"

#include "devices/split_name_index.h"

namespace tr527 {
namespace {

// The LED a picture stands for by its name or its user data, or -1.
int LedOf(const AreaPicture& p, int ledCount) {
  // The name is tried before the user data; the first text that splits into a "light_" prefix (any
  // case) and an index below ledCount gives the LED.
  for (const std::string* text : {&p.name, &p.userData}) {
    const auto split = SplitNameIndex(*text);
    if (split && EqualsIgnoringCase(split->prefix, "light_") && split->index < ledCount)
      return split->index;
  }
  return -1;
}

}  // namespace

bool AreaSelectionCoversAllLeds(const std::vector<AreaPicture>& pictures, int ledCount) {
  if (ledCount <= 0) return false;
  std::vector<bool> covered(static_cast<size_t>(ledCount), false);
  bool anySelected = false;
  for (const AreaPicture& p : pictures) {
    anySelected = anySelected || p.areaSelected;
    const int led = LedOf(p, ledCount);
    if (led >= 0 && (p.areaSelected || p.hidden)) covered[static_cast<size_t>(led)] = true;
  }
  // Hidden pictures alone never satisfy the check; at least one picture must be selected.
  if (!anySelected) return false;
  for (bool c : covered)
    if (!c) return false;
  return true;
}

}  // namespace tr527
