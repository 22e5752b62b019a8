/*
 * Maps mouse profile fields between the profile tree and cached members: sensitivity stages and
 * the active stage in "DPIStages", pointer options in "SystemStages", the report rate in
 * "ReportStages", and a read-only correction list in "CorrectInfo". Getters refresh their cache
 * from the tree and return it; setters write the tree and then the cache. The key "StageActive"
 * has three meanings: the section's active stage index, each stage element's enabled flag, and the
 * report rate in "ReportStages".
 */
#include "profiles/mouse_profiledata.h"

#include "profiles/json_access.h"

namespace tr527 {
namespace {

using json::Field;
using json::Find;

}  // namespace

std::vector<DpiStage> CMouseProfiledata::GetDpiStages() {
  const Json::Value* section = Section("DPIStages");
  // Without the section, both stages_ and activeStage_ are left as they were.
  if (!section) return stages_;
  // GetDpiStages also refreshes the active stage, so no separate GetActiveStage call is needed
  // after it.
  activeStage_ = Field<int32_t>(*section, "StageActive");
  const Json::Value* list = Find(*section, "StageDPIs");
  if (list && list->isArray()) {
    for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
      const Json::Value& e = (*list)[i];
      DpiStage s;
      s.enabled = Field<uint8_t>(e, "StageActive");
      s.xy = Field<uint8_t>(e, "StageXY");
      s.x = Field<uint16_t>(e, "StageDPIX");
      s.y = Field<uint16_t>(e, "StageDPIY");
      s.red = Field<uint8_t>(e, "StageColorR");
      s.green = Field<uint8_t>(e, "StageColorG");
      s.blue = Field<uint8_t>(e, "StageColorB");
      // Merge by position: with 5 cached stages and 3 in the file, stages 0..2 are replaced and
      // 3..4 stay; with 7 in the file, 2 are appended.
      if (i < stages_.size())
        stages_[i] = s;
      else
        stages_.push_back(s);
    }
  }
  return stages_;
}

void CMouseProfiledata::SetDpiStages(const std::vector<DpiStage>& stages) {
  Json::Value& list =
      json::ArrayMember(json::ObjectMember(MutableTree(), "DPIStages"), "StageDPIs");
  // Only indices 0..stages.size()-1 are written; elements already stored after them stay in the
  // array, and GetDpiStages reads them back.
  for (Json::ArrayIndex i = 0; i < stages.size(); ++i) {
    Json::Value& e = json::MakeObject(list[i]);
    const DpiStage& s = stages[i];
    e["StageActive"] = s.enabled;
    e["StageXY"] = s.xy;
    e["StageDPIX"] = s.x;
    e["StageDPIY"] = s.y;
    e["StageColorR"] = s.red;
    e["StageColorG"] = s.green;
    e["StageColorB"] = s.blue;
  }
  stages_ = stages;
}

int32_t CMouseProfiledata::GetActiveStage() {
  // Without the section the cached value is returned unchanged.
  if (const Json::Value* section = Section("DPIStages"))
    activeStage_ = Field<int32_t>(*section, "StageActive");
  return activeStage_;
}

void CMouseProfiledata::SetActiveStage(int32_t index) {
  json::ObjectMember(MutableTree(), "DPIStages")["StageActive"] = index;
  activeStage_ = index;
}

MouseSystemSettings CMouseProfiledata::GetMouseSystemSettings() {
  // Reset so absent sections give default values, not stale ones.
  settings_ = MouseSystemSettings{};
  if (const Json::Value* s = Section("SystemStages")) {
    settings_.DoubleClickTime = Field<uint16_t>(*s, "DoubleClickTime");
    settings_.MouseSpeed = Field<uint16_t>(*s, "MouseSpeed");
    settings_.PointerPrecision = Field<uint16_t>(*s, "PointerPrecision");
    settings_.ScorllPage = Field<uint16_t>(*s, "ScorllPage");
    settings_.WheelScorlllinse = Field<uint16_t>(*s, "WheelScorlllinse");
  }
  // ReportStages is read independently, so ReportRate can be set even when SystemStages is absent.
  if (const Json::Value* r = Section("ReportStages"))
    settings_.ReportRate = Field<uint16_t>(*r, "StageActive");
  return settings_;
}

void CMouseProfiledata::SetMouseSystemSettings(const MouseSystemSettings& s) {
  Json::Value& system = json::ObjectMember(MutableTree(), "SystemStages");
  system["DoubleClickTime"] = s.DoubleClickTime;
  system["MouseSpeed"] = s.MouseSpeed;
  system["PointerPrecision"] = s.PointerPrecision;
  system["ScorllPage"] = s.ScorllPage;
  system["WheelScorlllinse"] = s.WheelScorlllinse;
  // The report rate goes to its own section, created if needed.
  json::ObjectMember(MutableTree(), "ReportStages")["StageActive"] = s.ReportRate;
  settings_ = s;
}

std::vector<CorrectEntry> CMouseProfiledata::GetCorrectList() {
  // Cleared on each call so the result mirrors the device tree; a missing or non-array
  // "CorrectInfo" gives an empty list.
  correctList_.clear();
  const Json::Value* list = Find(DeviceTree(), "CorrectInfo");
  if (list && list->isArray()) {
    for (const Json::Value& e : *list) {
      CorrectEntry c;
      c.CorrectPixThresh = Field<uint8_t>(e, "CorrectPixThresh");
      c.CorrectMinSq = Field<uint8_t>(e, "CorrectMinSq");
      c.CorrectSelect = Field<uint8_t>(e, "CorrectSelect");
      c.CorrectName = json::StringMember(e, "CorrectName");
      correctList_.push_back(std::move(c));
    }
  }
  return correctList_;
}

}  // namespace tr527
