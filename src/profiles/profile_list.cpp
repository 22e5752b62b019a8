/*
 * Keeps the profile list of one device family in memory (entries_) and in the list file, and
 * creates, copies, renames, imports, exports, resets and removes the per-entry profile files.
 * Store re-reads the list file on every write and carries each entry's unknown members over by id.
 * Load falls back to rebuilding from the folder's profile files, or to a single fresh profile.
 * Mutating operations write the profile file before calling Store, so a failed file write leaves
 * entries_ unchanged. selected_ is the entry in use, while savedSelection_ is what Store records
 * as "profileselect".
 */
#include "profiles/profile_list.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <utility>

#include "base/debug_channel.h"
#include "profiles/json_access.h"
#include "profiles/json_file.h"
#include "profiles/profile_paths.h"

namespace tr527 {
namespace {

// Kind value shared by IsProfileOfFamily and Reset's equaliser handling.
constexpr int kHeadsetKind = 7;

// Uses the caller's equality, so with AsciiNamesEqual "Profile1" matches "profile1".
bool Contains(const std::vector<std::string>& names, const std::string& name,
              const NameEquals& equal) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& n) { return equal(n, name); });
}

// An empty string also counts as blank, since all_of over no characters is true.
bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

// The first element of "Device" when it is an object; any other shape gives null.
const Json::Value* DeviceSettings(const Json::Value& root) {
  if (!root.isObject()) return nullptr;
  const Json::Value* device = json::Find(root, "Device");
  if (!device || !device->isArray() || device->empty() || !(*device)[0].isObject()) return nullptr;
  return &(*device)[0];
}

bool HasObject(const Json::Value& v, const char* key) {
  const Json::Value* m = json::Find(v, key);
  return m && m->isObject();
}

// A member holding null counts as absent.
bool HasMember(const Json::Value& v, const char* key) {
  const Json::Value* m = json::Find(v, key);
  return m && !m->isNull();
}

}  // namespace

// Sizes must match, then each byte is compared after tolower: "MyProfile" equals "MYPROFILE".
bool AsciiNamesEqual(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Ends after at most names.size()+1 candidates; names {"profile1","Profile2"} give "profile3".
std::string NewProfileName(const std::vector<std::string>& names, const NameEquals& equal) {
  for (int n = 1;; ++n) {
    std::string candidate = "profile" + std::to_string(n);
    if (!Contains(names, candidate, equal)) return candidate;
  }
}

// Source "A" with names {"A","A copy"} gives "A copy copy".
std::string CopyProfileName(const std::string& source, const std::vector<std::string>& names,
                            const NameEquals& equal) {
  std::string name = source + " copy";
  while (Contains(names, name, equal)) name += " copy";
  return name;
}

// Suffixes accumulate and the counter grows each round: "x" with {"x","x(1)"} gives "x(1)(2)".
std::string ImportProfileName(const std::string& stem, const std::vector<std::string>& names,
                              const NameEquals& equal) {
  std::string name = stem;
  for (int counter = 1; Contains(names, name, equal); ++counter)
    name.append("(").append(std::to_string(counter)).append(")");
  return name;
}

// Rejects path separators, control bytes and DEL, so folder_ + id + extension always names a file
// directly inside the folder.
bool IsPlainProfileId(const std::string& id) {
  if (id.empty() || id == "." || id == ".." || id.size() > 200) return false;
  return std::none_of(id.begin(), id.end(), [](unsigned char c) {
    return c == '/' || c == '\\' || c < 0x20 || c == 0x7f;
  });
}

// Requires "profilename", "profileUUID", and a first Device object with "LightInfo"; the family
// then follows from which of the mouse, headset and keyboard sections are present.
bool IsProfileOfFamily(const Json::Value& root, int kind) {
  if (!root.isObject() || !HasMember(root, "profilename") || !HasMember(root, "profileUUID"))
    return false;
  const Json::Value* d = DeviceSettings(root);
  if (!d || !HasObject(*d, "LightInfo")) return false;
  const bool mouse = HasObject(*d, "DPIStages");
  const bool headset = HasObject(*d, "SystemSetStages");
  // A mouse profile also has "SystemStages", but without "Repeat", so it is not taken for a
  // keyboard.
  const bool keyboard =
      HasObject(*d, "CustomLightMode") ||
      (HasObject(*d, "SystemStages") && HasMember((*d)["SystemStages"], "Repeat"));
  switch (kind) {
    case 1:
      return keyboard && !mouse && !headset;
    case 2:
      return mouse && !keyboard && !headset;
    case 3:
      // A mousepad has none of the three families' sections and no "KeyList".
      return !mouse && !keyboard && !headset && !HasMember(*d, "KeyList");
    case kHeadsetKind:
      return headset && !mouse && !keyboard;
    default:
      return false;
  }
}

ProfileList::ProfileList(std::string userFolder, std::string factoryProfilePath, int kind)
    : folder_(std::move(userFolder)), factoryPath_(std::move(factoryProfilePath)), kind_(kind) {}

std::vector<std::string> ProfileList::Names() const {
  std::vector<std::string> names;
  for (const ProfileEntry& e : entries_) names.push_back(e.name);
  return names;
}

std::string ProfileList::SelectedId() const {
  return selected_ >= 0 && selected_ < Count() ? entries_[selected_].id : std::string();
}

int ProfileList::IndexOfId(const std::string& id) const {
  for (int i = 0; i < Count(); ++i)
    if (entries_[i].id == id) return i;
  return -1;
}

std::string ProfileList::ProfilePath(int index) const {
  if (index < 0 || index >= Count()) return {};
  return folder_ + entries_[index].id + kProfileExtension;
}

// An id is taken if the list holds it or a file with that name already exists; an error while
// checking counts as not existing.
std::string ProfileList::NewId() const {
  auto taken = [this](const std::string& id) {
    std::error_code ec;
    return IndexOfId(id) >= 0 || std::filesystem::exists(folder_ + id + kProfileExtension, ec);
  };
  std::string id = idSource_ ? idSource_() : MakeTimeStamp();
  // Two profiles made within one millisecond: wait for the next one, so ids keep their form.
  for (int tries = 0; taken(id) && tries < 20; ++tries) {
    // Only real time stamps wait; an injected source is simply called again.
    if (!idSource_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    id = idSource_ ? idSource_() : MakeTimeStamp();
  }
  // After 20 tries, "_1", "_2" ... are appended to a fresh id, e.g. "<stamp>_1", until one is
  // free.
  for (int n = 1; taken(id); ++n)
    id = (idSource_ ? idSource_() : MakeTimeStamp()) + "_" + std::to_string(n);
  return id;
}

// An unreadable or non-object factory file yields a document with only the name and the id.
Json::Value ProfileList::FactoryCopy(const std::string& name, const std::string& id) const {
  Json::Value root = ReadJsonDocument(factoryPath_);
  if (!root.isObject()) root = Json::Value(Json::objectValue);
  root["profilename"] = name;
  root["profileUUID"] = id;
  return root;
}

// The id is checked before any path is formed, so no write can leave the folder.
bool ProfileList::WriteProfile(const std::string& id, const Json::Value& root) const {
  if (!IsPlainProfileId(id)) {
    DebugPrintf("profile id \"%s\" is no file name of %s: not written", id.c_str(),
                folder_.c_str());
    return false;
  }
  return WriteJsonDocument(folder_ + id + kProfileExtension, root);
}

// A list file that does not parse is moved aside before being overwritten; a missing one starts as
// an empty object, and unknown top-level members survive.
bool ProfileList::Store() {
  Json::Value root;
  if (ReadJsonFileState(ListPath(), root) == JsonFileState::kInvalid)
    KeepAsBackup(ListPath(), "does not parse");
  if (!root.isObject()) root = Json::Value(Json::objectValue);
  const Json::Value old = root["profilelist"];
  Json::Value list(Json::arrayValue);
  for (const ProfileEntry& e : entries_) {
    Json::Value element(Json::objectValue);
    // Members we do not know stay with their profile.
    if (old.isArray()) {
      for (const Json::Value& o : old) {
        if (o.isObject() && o["profileUUID"].isString() && o["profileUUID"].asString() == e.id) {
          element = o;
          break;
        }
      }
    }
    element["profilename"] = e.name;
    element["profileUUID"] = e.id;
    // Link members are always reset to 0 and "".
    element["profileislink"] = 0;
    element["profilelinkmame"] = "";
    list.append(element);
  }
  root["profilelist"] = list;
  // The recorded selection is savedSelection_, not the entry shown.
  root["profileselect"] = savedSelection_;
  return WriteJsonDocument(ListPath(), root);
}

// The list is written before the profile file, and the results of both writes are ignored.
void ProfileList::StartFresh() {
  const std::string id = NewId();
  entries_ = {{"profile1", id}};
  selected_ = 0;
  savedSelection_ = 0;
  Store();
  WriteProfile(id, FactoryCopy("profile1", id));
}

// Skips non-regular files, ids that are not plain or start with '.', and documents of other
// families; an entry without a string name is named after its id.
bool ProfileList::RebuildFromFiles() {
  std::vector<ProfileEntry> found;
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(folder_, ec)) {
    const std::filesystem::path& p = item.path();
    if (p.extension() != kProfileExtension || !item.is_regular_file(ec)) continue;
    const std::string id = p.stem().string();
    if (!IsPlainProfileId(id) || id.starts_with('.')) continue;
    const Json::Value root = ReadJsonDocument(p.string());
    if (!IsProfileOfFamily(root, kind_)) continue;
    const Json::Value& name = root["profilename"];
    found.push_back({name.isString() ? name.asString() : id, id});
  }
  // Ids are time stamps: their order is the order the profiles were made in.
  std::sort(found.begin(), found.end(),
            [](const ProfileEntry& a, const ProfileEntry& b) { return a.id < b.id; });
  // Sorted by id, so the 50 oldest profiles are kept.
  if (found.size() > static_cast<size_t>(kMaxProfiles)) found.resize(kMaxProfiles);
  // Nothing found leaves entries_ untouched and lets Load fall back to StartFresh.
  if (found.empty()) return false;
  entries_ = std::move(found);
  selected_ = 0;
  savedSelection_ = 0;
  return Store();
}

void ProfileList::Load() {
  entries_.clear();
  // Stays -1 until some entry is accepted.
  selected_ = -1;
  Json::Value root;
  const JsonFileState state = ReadJsonFileState(ListPath(), root);
  if (state == JsonFileState::kInvalid) {
    KeepAsBackup(ListPath(), "does not parse");
    rebuildNotice_ = true;
    // The parse failure is backed up, then the profile is rebuilt from files or started fresh.
    if (!RebuildFromFiles()) StartFresh();
    return;
  }
  // A missing or empty file gives a null root and so no entries; nothing is backed up, because
  // nothing was dropped.
  const Json::Value list = root.isObject() ? root["profilelist"] : Json::Value();
  bool dropped = false;
  if (list.isArray()) {
    for (const Json::Value& e : list) {
      const Json::Value id = e.isObject() ? e["profileUUID"] : Json::Value();
      // Drops entries with a missing or non-plain id, a duplicate id, or any entry after the 50th.
      if (!id.isString() || !IsPlainProfileId(id.asString()) || IndexOfId(id.asString()) >= 0 ||
          Count() >= kMaxProfiles) {
        DebugPrintf("%s: entry %s left out", ListPath().c_str(),
                    id.isString() ? id.asString().c_str() : "without id");
        dropped = true;
        continue;
      }
      const Json::Value name = e["profilename"];
      entries_.push_back({name.isString() ? name.asString() : id.asString(), id.asString()});
    }
  }
  if (entries_.empty()) {
    // A list that had entries, none of them usable, is not thrown away unseen.
    if (dropped) KeepAsBackup(ListPath(), "has no usable entry");
    StartFresh();
    return;
  }
  const Json::Value select = root["profileselect"];
  // A non-integer or out-of-range "profileselect" becomes 0: with 3 entries, 7 gives 0.
  const int saved = select.isInt() ? select.asInt() : 0;
  savedSelection_ = saved >= 0 && saved < Count() ? saved : 0;
  selected_ = savedSelection_;
  // The list is rewritten only when what was read differs from what is kept.
  if (dropped || !select.isInt() || saved != savedSelection_) Store();
}

// True once after a rebuild; later calls return false until the next rebuild.
bool ProfileList::TakeRebuildNotice() { return std::exchange(rebuildNotice_, false); }

ProfileResult ProfileList::Select(int index) {
  // An out-of-range index is refused; otherwise the choice is recorded through Store.
  if (index < 0 || index >= Count()) return ProfileResult::kNoSelection;
  selected_ = index;
  savedSelection_ = index;
  return Store() ? ProfileResult::kDone : ProfileResult::kFileError;
}

void ProfileList::ShowSelected(int index) {
  // Nothing is written, and an out-of-range index is ignored.
  if (index >= 0 && index < Count()) selected_ = index;
}

ProfileResult ProfileList::Create() {
  if (Count() >= kMaxProfiles) return ProfileResult::kLimit;
  const std::string name = NewProfileName(Names(), equal_);
  const std::string id = NewId();
  // If the profile file cannot be written, entries_ is left as it was; selected_ does not change
  // in either case.
  if (!WriteProfile(id, FactoryCopy(name, id))) return ProfileResult::kFileError;
  entries_.push_back({name, id});
  // The next start opens the new profile; the one in use stays until the user switches.
  savedSelection_ = Count() - 1;
  Store();
  return ProfileResult::kDone;
}

ProfileResult ProfileList::Copy(int source) {
  // The limit is checked before the source index.
  if (Count() >= kMaxProfiles) return ProfileResult::kLimit;
  if (source < 0 || source >= Count()) return ProfileResult::kNoSelection;
  const std::string name = CopyProfileName(entries_[source].name, Names(), equal_);
  const std::string id = NewId();
  Json::Value root = ReadJsonDocument(ProfilePath(source));
  // An unreadable source is replaced by the factory profile, so a copy is still made.
  if (!root.isObject()) root = FactoryCopy(name, id);
  root["profilename"] = name;
  root["profileUUID"] = id;
  if (!WriteProfile(id, root)) return ProfileResult::kFileError;
  entries_.push_back({name, id});
  Store();
  return ProfileResult::kDone;
}

ProfileResult ProfileList::Remove(int index) {
  // The last remaining profile cannot be removed.
  if (index < 0 || index >= Count() || Count() <= 1) return ProfileResult::kNoSelection;
  const std::string path = ProfilePath(index);
  const std::string id = entries_[index].id;
  // Removing index 0 of 3 selects the former second entry, now at 0; removing index 2 selects 1.
  const int next = index > 0 ? index - 1 : 0;
  entries_.erase(entries_.begin() + index);
  selected_ = next;
  savedSelection_ = next;
  Store();
  // The list no longer names the file: a failure here leaves an unlisted file, nothing worse.
  if (IsPlainProfileId(id) && std::remove(path.c_str()) != 0)
    DebugPrintf("%s cannot be deleted", path.c_str());
  return ProfileResult::kDone;
}

ProfileResult ProfileList::Rename(int index, const std::string& name) {
  // Blank names are rejected before the index is checked; the entry's own name is skipped, so only
  // its case may change.
  if (IsBlank(name)) return ProfileResult::kNameBlank;
  if (index < 0 || index >= Count()) return ProfileResult::kNoSelection;
  for (int i = 0; i < Count(); ++i)
    if (i != index && equal_(entries_[i].name, name)) return ProfileResult::kNameUsed;
  // The file first: a list that names a profile the file does not is what a crash may leave
  // at worst, and the next rename mends it.
  Json::Value root;
  const JsonFileState state = ReadJsonFileState(ProfilePath(index), root);
  // If the profile file is not a valid object, only the list takes the new name.
  if (state == JsonFileState::kValid && root.isObject()) {
    root["profilename"] = name;
    if (!WriteProfile(entries_[index].id, root)) return ProfileResult::kFileError;
  }
  entries_[index].name = name;
  return Store() ? ProfileResult::kDone : ProfileResult::kFileError;
}

ProfileResult ProfileList::Import(const std::string& path) {
  Json::Value root;
  // A file that is invalid or from another family is refused before the limit check.
  if (ReadJsonFileState(path, root) != JsonFileState::kValid || !IsProfileOfFamily(root, kind_))
    return ProfileResult::kNotAProfile;
  if (Count() >= kMaxProfiles) return ProfileResult::kLimit;
  std::string stem = std::filesystem::path(path).stem().string();
  // A stem of "/x/My.Json" is "My"; a blank stem falls back to "profileN".
  if (IsBlank(stem)) stem = NewProfileName(Names(), equal_);
  const std::string name = ImportProfileName(stem, Names(), equal_);
  const std::string id = NewId();
  root["profilename"] = name;
  root["profileUUID"] = id;
  if (!WriteProfile(id, root)) return ProfileResult::kFileError;
  entries_.push_back({name, id});
  Store();
  // What an import under an empty id would have left behind.
  const std::string stray = folder_ + kProfileExtension;
  std::error_code ec;
  if (std::filesystem::is_regular_file(stray, ec)) std::filesystem::remove(stray, ec);
  return ProfileResult::kDone;
}

ProfileResult ProfileList::Export(int index, const std::string& path) const {
  // An empty target path is treated as nothing to act on.
  if (index < 0 || index >= Count() || path.empty()) return ProfileResult::kNoSelection;
  const Json::Value root = ReadJsonDocument(ProfilePath(index));
  // A profile that cannot be read, or a target that IsDefaultDataFile accepts, gives kFileError
  // without writing anything.
  if (!root.isObject() || IsDefaultDataFile(path)) return ProfileResult::kFileError;
  return WriteJsonDocument(path, root) ? ProfileResult::kDone : ProfileResult::kFileError;
}

ProfileResult ProfileList::Reset(int index) {
  // The name and id are kept, so the list itself needs no Store.
  if (index < 0 || index >= Count()) return ProfileResult::kNoSelection;
  const ProfileEntry& e = entries_[index];
  Json::Value root = FactoryCopy(e.name, e.id);
  if (kind_ == kHeadsetKind) {
    // The user's own equalisers are not factory settings.
    const Json::Value current = ReadJsonDocument(ProfilePath(index));
    const Json::Value* from = DeviceSettings(current);
    Json::Value& device = root["Device"];
    // The two equaliser members are copied only when both documents have an object at Device[0];
    // otherwise the plain factory copy is written.
    if (from && device.isArray() && !device.empty() && device[0].isObject()) {
      for (const char* key : {"CustomEQNameInfo", "CustomEQHzValueInfo"})
        if (from->isMember(key)) device[0][key] = (*from)[key];
    }
  }
  return WriteProfile(e.id, root) ? ProfileResult::kDone : ProfileResult::kFileError;
}

}  // namespace tr527
