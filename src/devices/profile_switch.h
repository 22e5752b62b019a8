#pragma once
// Putting a device on another of its profiles, whoever asks (the profile bar, the command
// line): the document is loaded and applied, and a connected device gets its settings block
// and key table written on its I/O worker.

#include <functional>

#include "devices/family_devices.h"

namespace tr527 {

// The profile id must be set on `device` first. `keysDone` hears the key upload's outcome on
// the UI thread; it is not called for a device that is not connected or has no keys.
// False when the device is not connected (nothing was written).
bool SwitchDeviceProfile(CQuilletFamilyDevice& device,
                         std::function<void(const KeyUploadResult&)> keysDone);

}  // namespace tr527
