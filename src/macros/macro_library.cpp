/*
 * Keeps the ordered list of macros, each a name plus an identifier that names its .mac file in
 * folder_, and mirrors it in a JSON list file. Load reads that list, and if it does not parse,
 * backs it up and rebuilds it from the macro files. Each change edits entries_ first and then
 * writes the list; AddNamed and Rename undo the change when the write fails. An index is a
 * position in entries_, so removing a macro shifts later indices, which RenumberAfterDelete
 * applies to key assignments.
 */
#include "macros/macro_library.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

#include "base/atomic_file.h"
#include "base/debug_channel.h"
#include "macros/key_tables.h"
#include "profiles/json_access.h"
#include "profiles/json_file.h"

namespace tr527::macros {
namespace {

// Folds case one byte at a time with std::tolower.
std::string Lower(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// The comparison ignores case, so an existing "Macro_1" makes "macro_1" taken.
bool Taken(const std::vector<std::string>& names, const std::string& candidate) {
  const std::string want = Lower(candidate);
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& n) { return Lower(n) == want; });
}

// An empty string counts as blank, since all_of over nothing is true.
bool Blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char ch) { return std::isspace(ch) != 0; });
}

}  // namespace

// Tries macro_1, macro_2 and so on, returning the first free name; the list is finite, so the loop
// ends.
std::string NextMacroName(const std::vector<std::string>& names) {
  for (int n = 1;; ++n) {
    std::string candidate = "macro_" + std::to_string(n);
    if (!Taken(names, candidate)) return candidate;
  }
}

// Suffixes pile up: if "a" and "a_1" are taken, the next try is "a_1_2", not "a_2".
std::string ImportName(const std::string& base, const std::vector<std::string>& names) {
  std::string candidate = base;
  for (int n = 1; Taken(names, candidate); ++n) candidate.append("_").append(std::to_string(n));
  return candidate;
}

// Refuses any identifier that could reach outside the folder when used as a file name: separators,
// NUL, "." and "..". Empty identifiers and those over 200 characters are refused too.
bool IsPlainGuid(const std::string& guid) {
  if (guid.empty() || guid.size() > 200 || guid == "." || guid == "..") return false;
  return std::none_of(guid.begin(), guid.end(),
                      [](char ch) { return ch == '/' || ch == '\\' || ch == '\0'; });
}

// Keys on the deleted macro fall back to their default, and keys on later macros move down one.
// Example: deleting macro 3 turns code 5 into 4 and leaves 2 alone.
bool RenumberAfterDelete(std::vector<KeyRecord>& keys, int deleted) {
  bool changed = false;
  for (KeyRecord& k : keys) {
    if (!keys::IsMacroType(k.assignment.type)) continue;
    if (k.assignment.code == deleted) {
      k.assignment = k.defaultAssignment;
      changed = true;
    } else if (k.assignment.code > deleted) {
      --k.assignment.code;
      changed = true;
    }
  }
  return changed;
}

void MacroLibrary::Load() {
  entries_.clear();
  Json::Value root;
  const JsonFileState state = ReadJsonFileState(ListPath(), root);
  // Any state other than kInvalid reads MacroInfo directly. A list without a MacroInfo array
  // leaves entries_ empty.
  if (state == JsonFileState::kInvalid) {
    // The backup is taken before WriteList overwrites the file that does not parse.
    KeepAsBackup(ListPath(), "macro list does not parse");
    RebuildFromFiles();
    WriteList();
    return;
  }
  const Json::Value* info = json::Find(root, "MacroInfo");
  if (!info || !info->isArray()) return;
  for (const Json::Value& e : *info) {
    entries_.push_back({json::StringMember(e, "MacroName"), json::StringMember(e, "Guid")});
  }
}

void MacroLibrary::RebuildFromFiles() {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // A folder that cannot be opened sets ec and gives no files.
  for (const auto& item : std::filesystem::directory_iterator(folder_, ec)) {
    if (item.is_regular_file(ec) && item.path().extension() == ".mac") files.push_back(item.path());
  }
  // Identifiers are creation times: their order is the order the macros were made in.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    // The rebuilt list stops at kMaxMacros, as Add and Import do.
    if (static_cast<int>(entries_.size()) >= kMaxMacros) break;
    std::string text;
    // Unreadable or invalid files are skipped and never listed.
    if (!ReadWholeFile(file.string(), text) || !IsValidMacroText(text)) continue;
    Json::Value doc;
    ParseJsonText(text, doc);
    std::string name = json::StringMember(doc, "MacroName");
    if (Blank(name)) name = file.stem().string();
    // The file's stem becomes the identifier. ImportName checks against the names listed so far,
    // so rebuilt names stay distinct.
    entries_.push_back({ImportName(name, Names()), file.stem().string()});
  }
  DebugPrintf("macro list rebuilt from %zu macro files", entries_.size());
}

std::vector<std::string> MacroLibrary::Names() const {
  std::vector<std::string> names;
  for (const auto& e : entries_) names.push_back(e.name);
  return names;
}

std::string MacroLibrary::MacroPath(int index) const {
  // An empty path means an index out of range or an identifier IsPlainGuid refuses; callers treat
  // it as failure.
  if (index < 0 || index >= Count()) return {};
  const std::string& guid = entries_[static_cast<size_t>(index)].guid;
  if (!IsPlainGuid(guid)) return {};
  // folder_ is joined without a separator, so it has to end with one.
  return folder_ + guid + ".mac";
}

bool MacroLibrary::WriteList() const {
  // The list keeps members this program does not know.
  Json::Value root;
  // Reading the current file first keeps members that are not MacroInfo. Anything that is not a
  // valid object starts from an empty object.
  if (ReadJsonFileState(ListPath(), root) != JsonFileState::kValid || !root.isObject())
    root = Json::Value(Json::objectValue);
  Json::Value& info = root["MacroInfo"] = Json::Value(Json::arrayValue);
  for (const auto& e : entries_) {
    Json::Value item(Json::objectValue);
    item["MacroName"] = e.name;
    item["Guid"] = e.guid;
    info.append(item);
  }
  return WriteJsonDocument(ListPath(), root);
}

std::string MacroLibrary::NewGuid() const {
  // Loops until a timestamp is neither in the list nor already a file on disk.
  for (;;) {
    std::string guid = MakeTimeStamp();
    const bool used = std::any_of(entries_.begin(), entries_.end(),
                                  [&](const MacroEntry& e) { return e.guid == guid; });
    std::error_code ec;
    if (!used && !std::filesystem::exists(folder_ + guid + ".mac", ec)) return guid;
    // Identifiers have millisecond resolution.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

LibraryResult MacroLibrary::Add(int* newIndex) {
  return AddNamed(NextMacroName(Names()), newIndex);
}

LibraryResult MacroLibrary::AddNamed(const std::string& name, int* newIndex) {
  if (Count() >= kMaxMacros) return LibraryResult::kFull;
  entries_.push_back({name, NewGuid()});
  // The entry is popped again so memory matches the file.
  if (!WriteList()) {
    entries_.pop_back();
    return LibraryResult::kFailed;
  }
  if (newIndex) *newIndex = Count() - 1;
  return LibraryResult::kOk;
}

LibraryResult MacroLibrary::Rename(int index, const std::string& name) {
  // The comparison skips the macro itself, so changing only the case of its own name is allowed.
  if (index < 0 || index >= Count() || Blank(name)) return LibraryResult::kIgnored;
  for (int i = 0; i < Count(); ++i) {
    if (i != index && Lower(entries_[static_cast<size_t>(i)].name) == Lower(name))
      return LibraryResult::kDuplicate;
  }
  const std::string old = entries_[static_cast<size_t>(index)].name;
  entries_[static_cast<size_t>(index)].name = name;
  if (!WriteList()) {
    entries_[static_cast<size_t>(index)].name = old;
    return LibraryResult::kFailed;
  }
  return LibraryResult::kOk;
}

LibraryResult MacroLibrary::Remove(int index) {
  if (index < 0 || index >= Count()) return LibraryResult::kIgnored;
  // The file is removed first, and an error there is ignored. The entry is erased even when
  // WriteList then fails.
  const std::string path = MacroPath(index);
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove(path, ec);
  entries_.erase(entries_.begin() + index);
  return WriteList() ? LibraryResult::kOk : LibraryResult::kFailed;
}

LibraryResult MacroLibrary::Import(const std::string& path, int* newIndex, std::string* why) {
  if (Count() >= kMaxMacros) return LibraryResult::kFull;
  std::string text;
  std::error_code ec;
  // The size is checked before reading, so an oversized file is never loaded.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxMacroFileBytes || !ReadWholeFile(path, text)) {
    if (why) *why = "cannot be read";
    return LibraryResult::kInvalid;
  }
  if (!IsValidMacroText(text, why)) return LibraryResult::kInvalid;
  const std::string base = std::filesystem::path(path).stem().string();
  int index = -1;
  // The entry is added, and the list written, before the file exists, so MacroPath(index) can be
  // resolved.
  if (LibraryResult r = AddNamed(ImportName(base, Names()), &index); r != LibraryResult::kOk)
    return r;
  if (!WriteFileAtomically(MacroPath(index), text)) {
    // A failed write removes the new entry again.
    Remove(index);
    return LibraryResult::kFailed;
  }
  if (newIndex) *newIndex = index;
  return LibraryResult::kOk;
}

LibraryResult MacroLibrary::Export(int index, const std::string& path) const {
  const std::string source = MacroPath(index);
  std::string text;
  if (source.empty() || !ReadWholeFile(source, text)) return LibraryResult::kFailed;
  return WriteFileAtomically(path, text) ? LibraryResult::kOk : LibraryResult::kFailed;
}

std::vector<MacroEvent> MacroLibrary::LoadEvents(int index) const {
  const std::string path = MacroPath(index);
  if (path.empty()) return {};
  return EventsOf(ReadJsonDocument(path));
}

LibraryResult MacroLibrary::SaveEvents(int index, const std::vector<MacroEvent>& events) const {
  const std::string path = MacroPath(index);
  if (path.empty()) return LibraryResult::kIgnored;
  // A non-empty path proves the index is in range, so this access is valid.
  const MacroEntry& e = entries_[static_cast<size_t>(index)];
  return WriteJsonDocument(path, MacroDocument(e.name, e.guid, events)) ? LibraryResult::kOk
                                                                        : LibraryResult::kFailed;
}

}  // namespace tr527::macros
