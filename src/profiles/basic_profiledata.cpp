/*
 * Holds a device's profile tree (the object at "Device"[0]), a second peer tree and a
 * configuration tree, and converts their sections to and from the setting structs. LoadTree reads
 * a profile. When the profile has no device element, LoadTree falls back to the factory tree and
 * writes it into a writable user file. SaveDeviceData puts a tree back into "Device"[0] of its
 * file and keeps the file's other members. Factory files are only read, never written. Getters
 * refill cached members from the trees; setters change a tree and its cache only, so Save or
 * SavePeerData must follow.
 */
#include "profiles/basic_profiledata.h"

#include "base/debug_channel.h"
#include "profiles/json_access.h"
#include "profiles/json_file.h"
#include "profiles/profile_paths.h"

namespace tr527 {
namespace {

using json::Find;
using json::I32;
using json::IntMember;
using json::TruthMember;
using json::U8;

// A profile root is an object whose "Device", when present, is an array whose element 0,
// when present, is an object. Anything else would be lost when "Device"[0] is replaced.
bool HasProfileShape(const Json::Value& root) {
  if (!root.isObject()) return false;
  const Json::Value* device = Find(root, "Device");
  // No "Device" yet still counts as a profile, so an object holding only other members is updated,
  // not moved aside.
  if (!device || device->isNull()) return true;
  if (!device->isArray()) return false;
  const Json::Value* first = json::At(*device, 0);
  // An empty array or a null first element passes too; only a first element that is not an object
  // is refused.
  return !first || first->isNull() || first->isObject();
}

// The root to update: the file's own when it is a profile, else an empty object. A file
// that exists but is not a profile is moved aside first; false when that failed, and then
// nothing may be written to path.
bool ReadProfileRoot(const std::string& path, Json::Value& root) {
  const JsonFileState state = ReadJsonFileState(path, root);
  if (state == JsonFileState::kValid && HasProfileShape(root)) return true;
  // Missing and empty files need no backup. A valid document of the wrong shape and an unparseable
  // one are both moved aside, so replacing them loses nothing.
  if (state == JsonFileState::kInvalid || state == JsonFileState::kValid) {
    // An empty result from KeepAsBackup means the move failed; returning false keeps every caller
    // from overwriting the file.
    if (KeepAsBackup(path, "is not a valid profile").empty()) return false;
  }
  root = Json::Value(Json::objectValue);
  return true;
}

// "Device"[0] of a profile root; null when there is none or root is no profile.
Json::Value DeviceElement(const Json::Value& root) {
  // Checking the shape first means a root whose "Device" is not an array gives null instead of a
  // lookup on the wrong type.
  if (!HasProfileShape(root)) return Json::Value();
  const Json::Value* device = Find(root, "Device");
  const Json::Value* first = device ? json::At(*device, 0) : nullptr;
  return first && first->isObject() ? *first : Json::Value();
}

std::vector<KeyRecord> ReadKeyList(const Json::Value& tree) {
  std::vector<KeyRecord> keys;
  const Json::Value* list = Find(tree, "KeyList");
  if (!list || !list->isArray()) return keys;
  keys.reserve(list->size());
  for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
    const Json::Value& e = (*list)[i];
    KeyRecord k;
    // Both the key index and the default key index are the array position, so records follow the
    // file's order.
    k.keyIndex = static_cast<uint16_t>(i);
    k.defaultKeyIndex = static_cast<uint16_t>(i);
    k.assignment = AssignmentFromInt(IntMember(e, "Assignment"));
    k.defaultAssignment = AssignmentFromInt(IntMember(e, "DefaultAssignment"));
    keys.push_back(k);
  }
  return keys;
}

void WriteKeyList(Json::Value& tree, const std::vector<KeyRecord>& keys) {
  Json::Value& list = json::ArrayMember(tree, "KeyList");
  // Only "Assignment" is written, by position. "DefaultAssignment" and other members of each
  // element stay as they are, elements past keys.size() are left untouched, and a longer keys list
  // grows the array.
  for (Json::ArrayIndex i = 0; i < keys.size(); ++i)
    json::MakeObject(list[i])["Assignment"] = AssignmentToInt(keys[i].assignment);
}

// The factory profile's device element, read without ever touching the file. A broken
// factory file gives the zero defaults.
Json::Value ReadFactoryTree(const std::string& path) {
  Json::Value root;
  const JsonFileState state = ReadJsonFileState(path, root);
  if (state == JsonFileState::kValid) {
    Json::Value tree = DeviceElement(root);
    if (!tree.isNull()) return tree;
  }
  // Either message names the path. The null result makes later section reads find nothing and
  // return zero settings.
  DebugPrintf(state == JsonFileState::kMissing
                  ? "%s: no factory profile; zero defaults used"
                  : "%s is not a valid factory profile; zero defaults used",
              path.c_str());
  return Json::Value();
}

}  // namespace

bool CBasicProfiledata::Save() { return SaveDeviceData(tree_, profilePath_); }

bool CBasicProfiledata::SaveDeviceData(const Json::Value& tree, const std::string& path) {
  // An empty path or a factory file is refused before any read, so a factory file is never even
  // moved aside.
  if (path.empty() || IsReadOnly(path)) return false;
  Json::Value root;
  if (!ReadProfileRoot(path, root)) return false;
  // Only element 0 of "Device" is replaced; other root members and later array elements stay.
  json::Element(json::ArrayMember(root, "Device"), 0) = tree;
  return WriteJsonDocument(path, root);
}

bool CBasicProfiledata::SavePeerData(const std::string& path) {
  return SaveDeviceData(peerTree_, path);
}

bool CBasicProfiledata::WriteDocument(const Json::Value& tree, const std::string& path) {
  // The tree is written as the whole document, not merged into "Device"[0]; the factory check
  // still applies.
  if (IsReadOnly(path)) return false;
  return WriteJsonDocument(path, tree);
}

bool CBasicProfiledata::IsReadOnly(const std::string& path) const {
  if (!IsFactoryFile(path)) return false;
  DebugPrintf("%s is factory data; not written", path.c_str());
  return true;
}

void CBasicProfiledata::SetProfilePath(const std::string& path) {
  // An empty path is ignored and the previous path stays.
  if (!path.empty()) profilePath_ = path;
}

void CBasicProfiledata::SetDefaultProfilePath(const std::string& path) {
  if (!path.empty()) defaultProfilePath_ = path;
}

bool CBasicProfiledata::IsFactoryFile(const std::string& path) const {
  // A file counts as factory data if it belongs to the default data or IsSameFile matches it with
  // the configured factory profile.
  return IsDefaultDataFile(path) || IsSameFile(path, defaultProfilePath_);
}

Json::Value CBasicProfiledata::LoadTree(const std::string& path, Json::Value& tree) {
  // The factory profile itself (a device without a chosen profile, or a reset) is only read.
  if (IsFactoryFile(path)) {
    // Nothing is written and no backup is made, even when the factory file does not parse.
    tree = ReadFactoryTree(path);
    return tree;
  }
  Json::Value root;
  // Without a usable file (no path, or an unreadable file that could not be moved aside)
  // the factory settings are used in memory and nothing is written.
  const bool writable = !path.empty() && ReadProfileRoot(path, root);
  tree = writable ? DeviceElement(root) : Json::Value();
  if (tree.isNull()) {
    // The factory tree replaces a missing or unusable device element whether or not the file can
    // be written.
    tree = ReadFactoryTree(defaultProfilePath_);
    if (writable) {
      json::Element(json::ArrayMember(root, "Device"), 0) = tree;
      // The write's result is ignored; the tree in memory is used either way, and the next load
      // reads it from the user file if the write succeeded.
      WriteJsonDocument(path, root);
    }
  }
  return tree;
}

Json::Value CBasicProfiledata::LoadDeviceData(const std::string& path) {
  return LoadTree(path, tree_);
}

Json::Value CBasicProfiledata::LoadPeerData(const std::string& path) {
  return LoadTree(path, peerTree_);
}

Json::Value CBasicProfiledata::LoadDeviceTree(const Json::Value& root) {
  // The caller supplies the parsed root; a root that is not a profile leaves tree_ null.
  tree_ = DeviceElement(root);
  return tree_;
}

Json::Value CBasicProfiledata::LoadConfig(const std::string& path) {
  return LoadConfigTree(ReadJsonDocument(path));
}

Json::Value CBasicProfiledata::LoadConfigTree(Json::Value config) {
  // config_ is the tree that CustomEffectPath looks effects up in.
  config_ = std::move(config);
  return config_;
}

const Json::Value* CBasicProfiledata::Section(const char* key) const {
  const Json::Value* section = Find(tree_, key);
  // A section that exists but is not an object is treated as missing, so the getters return
  // default-constructed structs.
  return section && section->isObject() ? section : nullptr;
}

LightSetting CBasicProfiledata::GetLightInfo() {
  // The cache is reset first, so fields of a missing section read zero rather than stale values.
  lightInfo_ = LightSetting{};
  if (const Json::Value* s = Section("LightInfo")) {
    lightInfo_.SelectItem = U8(*s, "SelectItem");
    lightInfo_.Light = U8(*s, "Light");
    lightInfo_.Speed = U8(*s, "Speed");
    lightInfo_.Fx = U8(*s, "Fx");
    // MultiColor is read as a truth value and stored as 0 or 1, which SetLightInfo also writes.
    lightInfo_.MultiColor = TruthMember(*s, "MultiColor") ? 1 : 0;
    lightInfo_.Red = U8(*s, "Red");
    lightInfo_.Green = U8(*s, "Green");
    lightInfo_.Blue = U8(*s, "Blue");
    lightInfo_.ZZCCLedMode = U8(*s, "ZZCCLedMode");
    lightInfo_.CustomGroup = U8(*s, "CustomGroup");
    lightInfo_.OldLedmode = U8(*s, "OldLedmode");
  }
  return lightInfo_;
}

void CBasicProfiledata::SetLightInfo(const LightSetting& s) {
  Json::Value section(Json::objectValue);
  section["SelectItem"] = s.SelectItem;
  section["Light"] = s.Light;
  section["Speed"] = s.Speed;
  section["Fx"] = s.Fx;
  section["MultiColor"] = s.MultiColor != 0 ? 1 : 0;
  section["Red"] = s.Red;
  section["Green"] = s.Green;
  section["Blue"] = s.Blue;
  section["ZZCCLedMode"] = s.ZZCCLedMode;
  section["CustomGroup"] = s.CustomGroup;
  section["OldLedmode"] = s.OldLedmode;
  // The section is replaced whole, so members besides these keys are not kept.
  json::MakeObject(tree_)["LightInfo"] = std::move(section);
  lightInfo_ = s;
}

AudioLightSetting CBasicProfiledata::GetAudioLightInfo() {
  audioLightInfo_ = AudioLightSetting{};
  if (const Json::Value* s = Section("AudioLightInfo")) {
    audioLightInfo_.AudioMode = U8(*s, "AudioMode");
    audioLightInfo_.BkColorR = U8(*s, "BkColorR");
    audioLightInfo_.BkColorG = U8(*s, "BkColorG");
    audioLightInfo_.BkColorB = U8(*s, "BkColorB");
    audioLightInfo_.FgColorR = U8(*s, "FgColorR");
    audioLightInfo_.FgColorG = U8(*s, "FgColorG");
    audioLightInfo_.FgColorB = U8(*s, "FgColorB");
    // The JSON key starts with a digit, "7ColorFlags". Both flags are read as truth values into 0
    // or 1, while SetAudioLightInfo writes the struct's values as given.
    audioLightInfo_.SevenColorFlags = TruthMember(*s, "7ColorFlags") ? 1 : 0;
    audioLightInfo_.ColorTypeFlags = TruthMember(*s, "ColorTypeFlags") ? 1 : 0;
  }
  return audioLightInfo_;
}

void CBasicProfiledata::SetAudioLightInfo(const AudioLightSetting& s) {
  Json::Value section(Json::objectValue);
  section["AudioMode"] = s.AudioMode;
  section["BkColorR"] = s.BkColorR;
  section["BkColorG"] = s.BkColorG;
  section["BkColorB"] = s.BkColorB;
  section["FgColorR"] = s.FgColorR;
  section["FgColorG"] = s.FgColorG;
  section["FgColorB"] = s.FgColorB;
  section["7ColorFlags"] = s.SevenColorFlags;
  section["ColorTypeFlags"] = s.ColorTypeFlags;
  json::MakeObject(tree_)["AudioLightInfo"] = std::move(section);
  audioLightInfo_ = s;
}

std::vector<LightAreaEntry> CBasicProfiledata::GetLightList() {
  lightList_.clear();
  const Json::Value* list = Find(tree_, "LightList");
  if (list && list->isArray()) {
    lightList_.reserve(list->size());
    for (const Json::Value& e : *list) {
      LightAreaEntry entry;
      // A non-object element still adds a default entry without present set, so positions in
      // lightList_ match the array.
      if (e.isObject()) {
        entry.mode = U8(e, "LEDREGMode");
        entry.brightness = U8(e, "LEDBrightness");
        entry.speed = U8(e, "LEDSpeed");
        entry.direction = TruthMember(e, "LEDDirection") ? 1 : 0;
        entry.multicolour = TruthMember(e, "LEDMultiColor") ? 1 : 0;
        entry.red = U8(e, "red");
        entry.green = U8(e, "green");
        entry.blue = U8(e, "blue");
        entry.present = 1;
      }
      lightList_.push_back(entry);
    }
  }
  return lightList_;
}

std::vector<LedEffectStep> CBasicProfiledata::GetCustomLightEffects() {
  const std::string path = CustomEffectPath();
  if (path.empty()) {
    effectSteps_.clear();
    return effectSteps_;
  }
  return LoadCustomLightEffects(ReadJsonDocument(path));
}

std::string CBasicProfiledata::CustomEffectPath() const {
  // Indices from files are checked against the arrays; nothing here grows a tree.
  const Json::Value* lights = Find(config_, "LightInfo");
  // deviceIndex_ picks the slot in config_'s "LightInfo" array and lightInfo_.SelectItem picks the
  // effect in it. SelectItem is whatever the last GetLightInfo or SetLightInfo left.
  const Json::Value* slot = lights && deviceIndex_ >= 0
                                ? json::At(*lights, static_cast<Json::ArrayIndex>(deviceIndex_))
                                : nullptr;
  const Json::Value* effect = slot ? json::At(*slot, lightInfo_.SelectItem) : nullptr;
  const Json::Value* guid = effect ? Find(*effect, "Guid") : nullptr;
  // Any missing link or a Guid that is not a string gives an empty path, and GetCustomLightEffects
  // then clears the steps.
  if (!guid || !guid->isString()) return {};

  // Appending ".light" makes the path non-empty, so front() always has a character. For example,
  // Guid "abc" with configPath_ "/d/dev/cfg.json" gives "/d/dev/abc.light"; a configPath_ without
  // '/' leaves "abc.light".
  std::string path = guid->asString() + ".light";
  // Relative names belong to the device's folder, where the configuration file lies.
  if (path.front() != '/') {
    const size_t slash = configPath_.rfind('/');
    if (slash != std::string::npos) path = configPath_.substr(0, slash + 1) + path;
  }
  return path;
}

std::vector<LedEffectStep> CBasicProfiledata::LoadCustomLightEffects(const Json::Value& effect) {
  effectSteps_.clear();
  const Json::Value* list = Find(effect, "LEDEffectList");
  if (!list || !list->isArray()) return effectSteps_;
  effectSteps_.reserve(list->size());
  for (const Json::Value& e : *list) {
    LedEffectStep step;
    // Unlike GetLightList, direction and multicolour are read as plain bytes here, not as truth
    // values.
    step.mode = U8(e, "LEDREGMode");
    step.brightness = U8(e, "LEDBrightness");
    step.speed = U8(e, "LEDSpeed");
    step.direction = U8(e, "LEDDirection");
    step.multicolour = U8(e, "LEDMultiColor");
    step.red = U8(e, "red");
    step.green = U8(e, "green");
    step.blue = U8(e, "blue");
    step.Time = I32(e, "Time");
    step.Cyle = I32(e, "Cyle");
    effectSteps_.push_back(step);
  }
  return effectSteps_;
}

std::vector<KeyRecord> CBasicProfiledata::GetKeyList() {
  // Reading back from tree_ means a list given to SetKeyList returns with its indices reset to
  // positions and DefaultAssignment taken from the tree.
  keyList_ = ReadKeyList(tree_);
  return keyList_;
}

void CBasicProfiledata::SetKeyList(const std::vector<KeyRecord>& keys) {
  WriteKeyList(tree_, keys);
  keyList_ = keys;
}

std::vector<KeyRecord> CBasicProfiledata::GetPeerKeyList() {
  peerKeyList_ = ReadKeyList(peerTree_);
  return peerKeyList_;
}

void CBasicProfiledata::SetPeerKeyList(const std::vector<KeyRecord>& keys) {
  // Works the same as SetKeyList, on the peer tree; SavePeerData writes it to a file.
  WriteKeyList(peerTree_, keys);
  peerKeyList_ = keys;
}

}  // namespace tr527
