#pragma once
// Game events light the current device in a mode of their own for a few seconds. This
// keeps what such an event changed, so that the way back gives the device its own mode
// without undoing what the user set meanwhile.

#include <cstdint>

#include "devices/family_devices.h"

namespace tr527 {

class GameLight {
 public:
  // Number of light modes of a family (positions in its default light list).
  static int ModeCount(int kind);

  // Takes `device` out of synchronised lighting and shows `mode` on it; the profile
  // document keeps the user's own choice. False (nothing changes) for a mode the family
  // does not have.
  bool Apply(CQuilletFamilyDevice& device, int entry, int mode);
  // The mode comes back only while the device still shows the event's mode; brightness,
  // colours and a mode the user chose meanwhile stay.
  void Restore(CQuilletFamilyDevice& device);
  // Entry of the device an event lights now; -1 none.
  int Entry() const { return entry_; }

 private:
  int entry_ = -1;
  uint8_t ownMode_ = 0;
  uint8_t eventMode_ = 0;
};

}  // namespace tr527
