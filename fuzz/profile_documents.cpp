// Arbitrary bytes, parsed once, as the profile, configuration and effect trees of the
// documents (the mousepad's is the shared base of the others): load from the tree, every
// getter and every setter with what was read. No files: loading and saving them has its own
// target (profile_load).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "profiles/hs6533_profiledata.h"
#include "profiles/json_access.h"
#include "profiles/json_file.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/mouse_profiledata.h"

using namespace tr527;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Json::Value root;
  ParseJsonText(std::string_view(reinterpret_cast<const char*>(data), size), root);

  // The shared sections and the custom effects once (the code is the same for every
  // family), on the mouse's document; then each family's own sections.
  CMouseProfiledata mouse;
  mouse.LoadDeviceTree(root);
  mouse.LoadConfigTree(root);
  LightSetting light = mouse.GetLightInfo();
  mouse.SetAudioLightInfo(mouse.GetAudioLightInfo());
  mouse.GetLightList();
  mouse.SetKeyList(mouse.GetKeyList());
  for (int select : {0, 1, int{light.SelectItem}}) {
    light.SelectItem = static_cast<uint8_t>(select);
    mouse.SetLightInfo(light);
    mouse.CustomEffectPath();
    mouse.LoadCustomLightEffects(root);
  }
  mouse.SetDpiStages(mouse.GetDpiStages());
  mouse.SetActiveStage(mouse.GetActiveStage());
  mouse.SetMouseSystemSettings(mouse.GetMouseSystemSettings());
  mouse.GetCorrectList();

  CKeyboardProfiledata keyboard;
  keyboard.LoadDeviceTree(root);
  keyboard.SetKeyboardSystemSettings(keyboard.GetKeyboardSystemSettings());
  const int group = keyboard.GetCustomGroupIndex();
  keyboard.SetCustomGroupIndex(group);
  // Every colour the group holds and one it lacks (filled in), not a full keyboard's worth
  // of filled entries on every input.
  const Json::Value* mode = json::Find(keyboard.DeviceTree(), "CustomLightMode");
  const Json::Value* groups = mode ? json::Find(*mode, "LightColorInfo") : nullptr;
  const Json::Value* colours = groups && group >= 0 ? json::At(*groups, group) : nullptr;
  const int count = colours && colours->isArray() ? std::min<int>(colours->size(), 169) + 1 : 1;
  keyboard.SetCustomLightColors(keyboard.GetCustomLightColors(group, count), group);

  CHs6533Profiledata headset;
  headset.LoadDeviceTree(root);
  const HeadsetSystemSettings s = headset.GetHeadsetSystemSettings();
  headset.SetHeadsetSystemSettings(s);
  headset.SetEqBands(s.EqType, headset.GetEqBands(s.EqType));
  headset.SetCustomEqBands(s.CustomEqSeletIndex, headset.GetCustomEqBands(s.CustomEqSeletIndex));
  headset.SetCustomEqNames(headset.GetCustomEqNames());
  return 0;
}
