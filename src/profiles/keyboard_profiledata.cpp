/*
 * Maps keyboard profile fields between the profile tree and plain structs: typing options in
 * "SystemStages", per-LED colour groups in "CustomLightMode"/"LightColorInfo", and the chosen
 * group index beside them. Each getter rebuilds its cached member (settings_, groupIndex_) from
 * the tree and returns it. Each setter writes the tree first and then the cache.
 * GetCustomLightColors is not read-only: it writes zero colours into the tree for missing LED
 * entries.
 */
#include "profiles/keyboard_profiledata.h"

#include <algorithm>

#include "profiles/json_access.h"

namespace tr527 {
namespace {

using json::IntMember;
using json::U16;
using json::U8;

// Groups are 0..kMaxCustomGroups-1, so 15 passes and 16 or -1 fail.
bool ValidGroup(int group) { return group >= 0 && group < CKeyboardProfiledata::kMaxCustomGroups; }

}  // namespace

KeyboardSystemSettings CKeyboardProfiledata::GetKeyboardSystemSettings() {
  // Reset first so a profile without "SystemStages" yields default settings instead of the
  // previously cached ones.
  settings_ = KeyboardSystemSettings{};
  if (const Json::Value* s = Section("SystemStages")) {
    settings_.Repeat = U16(*s, "Repeat");
    settings_.RepeatDelay = U16(*s, "RepeatDelay");
    settings_.Key6Flag = U16(*s, "Key6Flag");
    settings_.PollingRate = U16(*s, "PollingRate");
    settings_.WFlag = U16(*s, "WFlag");
    settings_.WinFlag = U16(*s, "WinFlag");
  }
  return settings_;
}

void CKeyboardProfiledata::SetKeyboardSystemSettings(const KeyboardSystemSettings& s) {
  Json::Value& section = json::ObjectMember(MutableTree(), "SystemStages");
  section["Repeat"] = s.Repeat;
  section["RepeatDelay"] = s.RepeatDelay;
  section["Key6Flag"] = s.Key6Flag;
  section["PollingRate"] = s.PollingRate;
  section["WFlag"] = s.WFlag;
  section["WinFlag"] = s.WinFlag;
  settings_ = s;
}

std::vector<CustomLightColour> CKeyboardProfiledata::GetCustomLightColors(int group, int count) {
  // A count of 200 becomes 170 and -5 becomes 0; the vector starts zero-filled, so every slot not
  // read below stays a zero colour.
  count = std::clamp(count, 0, kMaxCustomLeds);
  std::vector<CustomLightColour> colours(static_cast<size_t>(count));
  // An invalid group returns before MutableTree is touched, so nothing is written.
  if (!ValidGroup(group)) return colours;
  Json::Value& groups =
      json::ArrayMember(json::ObjectMember(MutableTree(), "CustomLightMode"), "LightColorInfo");
  Json::Value& leds = json::Element(groups, static_cast<Json::ArrayIndex>(group));
  json::MakeArray(leds);
  for (int i = 0; i < count; ++i) {
    Json::Value& e = leds[static_cast<Json::ArrayIndex>(i)];
    // A missing or non-object entry is replaced by an all-zero colour in the tree; its returned
    // slot keeps the zero from the vector.
    if (!e.isObject()) {
      e = Json::Value(Json::objectValue);
      e["Red"] = 0;
      e["Green"] = 0;
      e["Blue"] = 0;
      e["Alpha"] = 0;
      continue;
    }
    CustomLightColour& c = colours[static_cast<size_t>(i)];
    c.red = U8(e, "Red");
    c.green = U8(e, "Green");
    c.blue = U8(e, "Blue");
    c.alpha = U8(e, "Alpha");
  }
  return colours;
}

void CKeyboardProfiledata::SetCustomLightColors(const std::vector<CustomLightColour>& colours,
                                                int group) {
  if (!ValidGroup(group)) return;
  Json::Value& groups =
      json::ArrayMember(json::ObjectMember(MutableTree(), "CustomLightMode"), "LightColorInfo");
  Json::Value& leds = json::Element(groups, static_cast<Json::ArrayIndex>(group));
  json::MakeArray(leds);
  // Colours beyond kMaxCustomLeds are ignored; tree entries at index n and above are not touched,
  // so a shorter vector leaves the later LEDs as stored.
  const size_t n = std::min(colours.size(), static_cast<size_t>(kMaxCustomLeds));
  for (size_t i = 0; i < n; ++i) {
    Json::Value& e = json::MakeObject(leds[static_cast<Json::ArrayIndex>(i)]);
    e["Red"] = colours[i].red;
    e["Green"] = colours[i].green;
    e["Blue"] = colours[i].blue;
    e["Alpha"] = colours[i].alpha;
  }
}

int CKeyboardProfiledata::GetCustomGroupIndex() {
  groupIndex_ = 0;
  if (const Json::Value* s = Section("CustomLightMode")) {
    // A stored value outside 0..15, e.g. 16, leaves the index at 0.
    const int64_t stored = IntMember(*s, "CustomLightModeGroupIndex");
    if (stored >= 0 && stored < kMaxCustomGroups) groupIndex_ = static_cast<int>(stored);
  }
  return groupIndex_;
}

void CKeyboardProfiledata::SetCustomGroupIndex(int index) {
  // An invalid index changes neither the tree nor groupIndex_.
  if (!ValidGroup(index)) return;
  json::ObjectMember(MutableTree(), "CustomLightMode")["CustomLightModeGroupIndex"] = index;
  groupIndex_ = index;
}

}  // namespace tr527
