/*
 * Stores the chosen setting in the device, saves and applies the profile, then queues the settings
 * block write for slot 0.
 */
#include "devices/light_apply.h"

namespace tr527 {

void ApplyUserLightSetting(CQuilletFamilyDevice& device, const LightSetting& setting) {
  device.SetLightSetting(setting);
  device.SaveProfile();
  device.ApplyProfile();
  device.WriteSettingsBlock(0, 0);
}

}  // namespace tr527
