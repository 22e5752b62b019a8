#include "devices/profile_switch.h"

namespace tr527 {

bool SwitchDeviceProfile(CQuilletFamilyDevice& device,
                         std::function<void(const KeyUploadResult&)> keysDone) {
  device.ReloadProfile();
  device.RepairMacroAssignments();
  device.RefreshPages();
  // Only a connected device has a settings block and keys to write.
  if (!device.CommandChannel().IsOpen()) return false;
  device.WriteSettingsBlock(0, 0);
  device.UploadKeys(std::move(keysDone));
  return true;
}

}  // namespace tr527
