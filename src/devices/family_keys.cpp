// The key and macro operations the keyboard and the mouse share: the key list, the upload
// sequence and the repairs after macros leave the library.

#include <filesystem>

#include "base/debug_channel.h"
#include "devices/device_kind.h"
#include "devices/family_devices.h"
#include "macros/key_tables.h"
#include "macros/macro_library.h"
#include "profiles/json_access.h"
#include "profiles/json_file.h"
#include "profiles/profile_paths.h"

namespace tr527 {

namespace {
// The keyboard's key numbers run 0-125; a slot of 255 (keyboard) or 170 (mouse) is none.
constexpr int kKeyboardKeyNumbers = 126;
constexpr uint8_t kKeyboardNoSlot = 255;
constexpr uint8_t kMouseNoSlot = 170;
// Each slot takes 3 bytes of the key table, so this is how many slots the largest table holds;
// SlotAssignments is given this bound.
constexpr int kMaxSlots = link::kMaxTableSize / 3;
}  // namespace

// Walks keyMap_ in its own order. For a keyboard it drops key numbers of 126 and up and slots of
// 255. For a mouse it drops only slots of 170, with no limit on key numbers.
macros::KeySlots CQuilletFamilyDevice::KeySlotList() const {
  macros::KeySlots slots;
  const bool keyboard = kind_ == kKindKeyboard;
  for (const auto& [key, slot] : keyMap_) {
    if (keyboard && key >= kKeyboardKeyNumbers) continue;
    if (slot == (keyboard ? kKeyboardNoSlot : kMouseNoSlot)) continue;
    slots.emplace_back(key, slot);
  }
  return slots;
}

std::string CQuilletFamilyDevice::MacroFolder() const { return GetUserFolder(deviceFolder_); }

// The index is checked before anything changes, so a bad index neither alters the document nor
// saves the profile.
bool CQuilletFamilyDevice::StoreKey(int index, const KeyRecord& key) {
  std::vector<KeyRecord> keys = document_->GetKeyList();
  if (index < 0 || static_cast<size_t>(index) >= keys.size()) return false;
  keys[static_cast<size_t>(index)] = key;
  document_->SetKeyList(keys);
  SaveProfile();
  return true;
}

// Everything the I/O worker needs (macro events, slot assignments, base table, information block)
// is copied here on the UI thread, so the worker touches neither the document nor the library.
// uploadRunning_ is set before posting and cleared only in the UI-thread completion, so a call in
// between returns false.
bool CQuilletFamilyDevice::UploadKeys(std::function<void(const KeyUploadResult&)> done) {
  if (uploadRunning_ || (kind_ != kKindKeyboard && kind_ != kKindMouse)) return false;
  macros::MacroLibrary library(MacroFolder());
  library.Load();
  const std::vector<KeyRecord> keys = document_->GetKeyList();
  const macros::KeySlots slots = KeySlotList();
  KeyUploadInput in;
  for (int index : macros::CollectAssignedMacros(keys, slots, library.Count()))
    in.macroBlocks.push_back(library.LoadEvents(index));
  in.assigned = macros::SlotAssignments(keys, slots, library.Count(), kMaxSlots);
  in.baseTable = deviceKeyTable_;
  in.info = deviceInfo_;
  in.mouse = kind_ == kKindMouse;
  uploadRunning_ = true;
  PostIo([this, in = std::move(in), done = std::move(done)]() mutable {
    KeyUploadResult r = UploadKeysOnChannel(commandChannel_, in);
    PostToUi([this, r = std::move(r), done = std::move(done)] {
      uploadRunning_ = false;
      // Only a key table result of 1 replaces the table and saves the profile; any other result
      // keeps the old base table, and `done` still hears the result.
      if (r.keyTable == 1) {
        // Later uploads start from what the device now holds.
        deviceKeyTable_ = r.table;
        SaveProfile();
      }
      if (done) done(r);
    });
  });
  return true;
}

void CQuilletFamilyDevice::RepairMacroAssignments() {
  LoadLibraries();
  const int count = static_cast<int>(libraries_.macroNames.size());
  std::vector<KeyRecord> keys = document_->GetKeyList();
  bool changed = false;
  for (KeyRecord& k : keys) {
    // Macro codes are positions in the library's name list. With 3 macros (codes 0-2), a key on
    // code 3 goes back to its default assignment.
    if (keys::IsMacroType(k.assignment.type) && k.assignment.code >= count) {
      k.assignment = k.defaultAssignment;
      changed = true;
    }
  }
  if (!changed) return;
  document_->SetKeyList(keys);
  SaveProfile();
  LoadLibraries();
}

bool CQuilletFamilyDevice::RenumberMacroKeys(int deleted) {
  namespace fs = std::filesystem;
  // With no profile chosen, active stays empty and no file is skipped. Otherwise the active file
  // is skipped in the loop, because the loaded document is renumbered and saved once at the end.
  const std::string active = profileId_.empty() ? std::string() : document_->GetProfilePath();
  std::error_code ec;
  // The error_code overloads make an unreadable folder or entry end the loop or skip the entry
  // without throwing.
  for (const auto& item : fs::directory_iterator(MacroFolder(), ec)) {
    if (!item.is_regular_file(ec) || item.path().extension() != kProfileExtension) continue;
    const std::string path = item.path().string();
    if (!active.empty() && IsSameFile(path, active)) continue;
    // Only files that are profiles: anything else is left as it is.
    const Json::Value root = ReadJsonDocument(path);
    const Json::Value* device = json::Find(root, "Device");
    if (!device || !device->isArray() || device->empty()) continue;
    document_->LoadPeerData(path);
    std::vector<KeyRecord> keys = document_->GetPeerKeyList();
    if (!macros::RenumberAfterDelete(keys, deleted)) continue;
    document_->SetPeerKeyList(keys);
    // A peer file that fails to save is only logged; the remaining files and the loaded document
    // are still renumbered.
    if (!document_->SavePeerData(path))
      DebugPrintf("profile keys not renumbered: %s", path.c_str());
  }
  std::vector<KeyRecord> keys = document_->GetKeyList();
  if (!macros::RenumberAfterDelete(keys, deleted)) return false;
  document_->SetKeyList(keys);
  SaveProfile();
  return true;
}

}  // namespace tr527
