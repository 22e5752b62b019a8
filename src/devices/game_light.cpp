#include "devices/game_light.h"

namespace tr527 {

int GameLight::ModeCount(int kind) {
  switch (kind) {
    case kKindKeyboard:
      return 31;
    case kKindMouse:
      return 11;
    default:
      return 9;
  }
}

bool GameLight::Apply(CQuilletFamilyDevice& device, int entry, int mode) {
  if (mode < 0 || mode >= ModeCount(device.GetKind())) return false;
  device.CommandChannel().SetSyncLightingMember(false);
  LightSetting s = device.GetLightSetting();
  // A second event on the same device keeps the mode of before the first one.
  if (entry_ != entry) ownMode_ = s.SelectItem;
  entry_ = entry;
  eventMode_ = static_cast<uint8_t>(mode);
  s.SelectItem = eventMode_;
  device.ShowLightSetting(s);
  return true;
}

void GameLight::Restore(CQuilletFamilyDevice& device) {
  entry_ = -1;
  LightSetting s = device.GetLightSetting();
  if (s.SelectItem != eventMode_) return;  // the user chose a mode since
  s.SelectItem = ownMode_;
  device.ShowLightSetting(s);
}

}  // namespace tr527
