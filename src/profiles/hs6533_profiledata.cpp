/*
 * Reads and writes headset settings in the device-settings tree: the "SystemSetStages" options,
 * preset equaliser rows in "EQHzValueInfo", custom equaliser names in "CustomEQNameInfo" and
 * custom band rows in "CustomEQHzValueInfo". The system-settings and name getters also cache what
 * they return in settings_ and names_. The band getters repair the tree as they read it: a
 * wrong-typed list or row becomes an array, and missing bands become {"value":0}. Every setter
 * changes only the tree and caches; the file is written by the base class's Save.
 */
#include "profiles/hs6533_profiledata.h"

#include <algorithm>

#include "profiles/json_access.h"

namespace tr527 {
namespace {

using json::I32;

// Reads the ten bands of row, writing a zero band where one is missing.
std::vector<int32_t> FillBands(Json::Value& row) {
  // After this, indexing row[i] grows the array, so a row shorter than ten bands ends with at
  // least ten elements.
  json::MakeArray(row);
  std::vector<int32_t> bands(CHs6533Profiledata::kBandCount, 0);
  for (Json::ArrayIndex i = 0; i < bands.size(); ++i) {
    Json::Value& band = row[i];
    // A band that is present but no object, such as a bare 5, is replaced by {"value":0} and reads
    // as 0; an object lacking "value" also reads 0 but is left as it is.
    if (!band.isObject()) {
      band = Json::Value(Json::objectValue);
      band["value"] = 0;
      continue;
    }
    bands[i] = I32(band, "value");
  }
  return bands;
}

void WriteBands(Json::Value& row, const std::vector<int32_t>& bands) {
  json::MakeArray(row);
  // Values past the tenth are ignored, and with fewer than ten values the later bands keep what
  // the tree holds.
  const size_t n = std::min(bands.size(), static_cast<size_t>(CHs6533Profiledata::kBandCount));
  // MakeObject keeps the other members of a band object and replaces only a wrong-typed band.
  for (Json::ArrayIndex i = 0; i < n; ++i) json::MakeObject(row[i])["value"] = bands[i];
}

// Valid custom indices are 0 to 19.
bool ValidCustomIndex(int index) { return index >= 0 && index < CHs6533Profiledata::kMaxCustomEqs; }

}  // namespace

HeadsetSystemSettings CHs6533Profiledata::GetHeadsetSystemSettings() {
  // Reset first, so a missing or wrong-typed section yields all zeros rather than the values of an
  // earlier read.
  settings_ = HeadsetSystemSettings{};
  if (const Json::Value* s = Section("SystemSetStages")) {
    settings_.MagicEnable = I32(*s, "MagicEnable");
    settings_.MagicType = I32(*s, "MagicType");
    settings_.EqType = I32(*s, "EqType");
    settings_.CustomEqSeletIndex = I32(*s, "CustomEqSeletIndex");
    settings_.MicInSelect = I32(*s, "MicInSelect");
    settings_.MicInValue = I32(*s, "MicInValue");
    settings_.MicMoniterSelect = I32(*s, "MicMoniterSelect");
    settings_.MicMoniterValue = I32(*s, "MicMoniterValue");
  }
  return settings_;
}

void CHs6533Profiledata::SetHeadsetSystemSettings(const HeadsetSystemSettings& s) {
  // ObjectMember turns the tree and the section into objects when needed; members of the section
  // not listed here are kept.
  Json::Value& section = json::ObjectMember(MutableTree(), "SystemSetStages");
  section["MagicEnable"] = s.MagicEnable;
  section["MagicType"] = s.MagicType;
  section["EqType"] = s.EqType;
  section["CustomEqSeletIndex"] = s.CustomEqSeletIndex;
  section["MicInSelect"] = s.MicInSelect;
  section["MicInValue"] = s.MicInValue;
  section["MicMoniterSelect"] = s.MicMoniterSelect;
  section["MicMoniterValue"] = s.MicMoniterValue;
  settings_ = s;
}

std::optional<int> CHs6533Profiledata::EqRow(int eqType) {
  if (eqType == kUserEqType) return std::nullopt;
  // Row 0 is never used; types 0 and 1 share row 1, and so does anything unknown.
  if (eqType >= 2 && eqType <= 12) return eqType;
  return 1;
}

std::vector<int32_t> CHs6533Profiledata::GetEqBands(int eqType) {
  const std::optional<int> row = EqRow(eqType);
  // The user equaliser gives an empty vector, not ten zeros, and leaves the tree untouched.
  if (!row) return {};
  // Indexing row 12 of a shorter array grows it to thirteen elements, with null rows in between.
  Json::Value& rows = json::ArrayMember(MutableTree(), "EQHzValueInfo");
  return FillBands(rows[static_cast<Json::ArrayIndex>(*row)]);
}

void CHs6533Profiledata::SetEqBands(int eqType, const std::vector<int32_t>& bands) {
  const std::optional<int> row = EqRow(eqType);
  if (!row) return;
  Json::Value& rows = json::ArrayMember(MutableTree(), "EQHzValueInfo");
  WriteBands(rows[static_cast<Json::ArrayIndex>(*row)], bands);
}

std::vector<std::string> CHs6533Profiledata::GetCustomEqNames() {
  names_.clear();
  // Read from the const tree, so nothing is repaired here: a non-array list gives no names, and an
  // element that is no object gives "".
  const Json::Value* list = json::Find(DeviceTree(), "CustomEQNameInfo");
  if (list && list->isArray())
    for (const Json::Value& e : *list) names_.push_back(json::StringMember(e, "Name"));
  return names_;
}

void CHs6533Profiledata::SetCustomEqNames(const std::vector<std::string>& names) {
  // The whole list is replaced, so an empty names vector writes an empty array.
  Json::Value list(Json::arrayValue);
  for (const std::string& name : names) {
    Json::Value e(Json::objectValue);
    e["Name"] = name;
    list.append(std::move(e));
  }
  json::MakeObject(MutableTree())["CustomEQNameInfo"] = std::move(list);
  names_ = names;
}

std::vector<int32_t> CHs6533Profiledata::GetCustomEqBands(int index) {
  // An invalid index gives ten zeros, whereas GetEqBands gives an empty vector for the user
  // equaliser.
  if (!ValidCustomIndex(index)) return std::vector<int32_t>(kBandCount, 0);
  Json::Value& rows = json::ArrayMember(MutableTree(), "CustomEQHzValueInfo");
  return FillBands(rows[static_cast<Json::ArrayIndex>(index)]);
}

void CHs6533Profiledata::SetCustomEqBands(int index, const std::vector<int32_t>& bands) {
  if (!ValidCustomIndex(index)) return;
  Json::Value& rows = json::ArrayMember(MutableTree(), "CustomEQHzValueInfo");
  WriteBands(rows[static_cast<Json::ArrayIndex>(index)], bands);
}

}  // namespace tr527
