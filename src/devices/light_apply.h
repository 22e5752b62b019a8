#pragma once
// A light setting the user chose (on the lighting page or from the command line): the
// device leaves synchronised lighting, the profile keeps the setting and the device is
// written on its I/O worker.

#include "devices/family_devices.h"

namespace tr527 {

// Brightness levels above off: the keyboard has five, the others four.
inline constexpr int LightLevelMax(int kind) { return kind == kKindKeyboard ? 5 : 4; }
inline constexpr int kLightSpeedMax = 4;

void ApplyUserLightSetting(CQuilletFamilyDevice& device, const LightSetting& setting);

}  // namespace tr527
