// Arbitrary bytes, parsed once, as the profile, configuration and effect trees of the four
// documents: load from the tree, every getter and every setter with what was read. No
// files: loading and saving them has its own target (profile_load).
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

namespace {

void Common(CBasicProfiledata& doc, const Json::Value& root) {
  doc.LoadDeviceTree(root);
  doc.LoadConfigTree(root);
  LightSetting light = doc.GetLightInfo();
  doc.SetAudioLightInfo(doc.GetAudioLightInfo());
  doc.GetLightList();
  doc.SetKeyList(doc.GetKeyList());
  for (int select : {0, 1, int{light.SelectItem}}) {
    light.SelectItem = static_cast<uint8_t>(select);
    doc.SetLightInfo(light);
    doc.CustomEffectPath();
    doc.LoadCustomLightEffects(root);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Json::Value root;
  ParseJsonText(std::string_view(reinterpret_cast<const char*>(data), size), root);

  CMouseProfiledata mouse;
  Common(mouse, root);
  mouse.GetDpiStages();
  mouse.SetDpiStages(mouse.GetDpiStages());
  mouse.SetActiveStage(mouse.GetActiveStage());
  mouse.SetMouseSystemSettings(mouse.GetMouseSystemSettings());
  mouse.GetCorrectList();

  CKeyboardProfiledata keyboard;
  Common(keyboard, root);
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
  Common(headset, root);
  const HeadsetSystemSettings s = headset.GetHeadsetSystemSettings();
  headset.SetHeadsetSystemSettings(s);
  headset.SetEqBands(s.EqType, headset.GetEqBands(s.EqType));
  headset.SetCustomEqBands(s.CustomEqSeletIndex, headset.GetCustomEqBands(s.CustomEqSeletIndex));
  headset.SetCustomEqNames(headset.GetCustomEqNames());
  return 0;
}
