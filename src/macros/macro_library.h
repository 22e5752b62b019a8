#pragma once
// The macro library of one device: the list file "macro.config" (names and identifiers in
// library order; a macro's position is the index key assignments use) and one file per
// macro named by its identifier plus ".mac", all in the device's macro folder.

#include <string>
#include <vector>

#include "macros/macro_file.h"
#include "profiles/key_record.h"

namespace tr527::macros {

inline constexpr const char* kMacroListFile = "macro.config";

struct MacroEntry {
  std::string name;
  std::string guid;
};

// The name a new macro gets: "macro_1", or the next number no name takes (ignoring case).
std::string NextMacroName(const std::vector<std::string>& names);
// The name an imported file gets: its base name, then "_1", "_2"... appended to each
// candidate that clashes (m, m_1, m_1_2).
std::string ImportName(const std::string& base, const std::vector<std::string>& names);
// Whether an identifier names a plain file of the folder (no separators, not "." or "..").
bool IsPlainGuid(const std::string& guid);

// Key assignments after macro `deleted` left the library: keys on it go back to their
// default, keys on later macros move down by one. True when any key changed.
bool RenumberAfterDelete(std::vector<KeyRecord>& keys, int deleted);

enum class LibraryResult { kOk, kFull, kDuplicate, kIgnored, kInvalid, kFailed };

class MacroLibrary {
 public:
  // folder ends with a separator.
  explicit MacroLibrary(std::string folder) : folder_(std::move(folder)) {}

  // Reads "macro.config". A file that exists but does not parse is kept as a backup and the
  // list rebuilt from the macro files in the folder (and written). Missing: empty library.
  void Load();
  const std::vector<MacroEntry>& Entries() const { return entries_; }
  std::vector<std::string> Names() const;
  int Count() const { return static_cast<int>(entries_.size()); }
  const std::string& Folder() const { return folder_; }
  std::string ListPath() const { return folder_ + kMacroListFile; }
  // The macro's file, empty for an index out of range or an identifier that is no plain
  // file name.
  std::string MacroPath(int index) const;

  // A new macro named NextMacroName with a new identifier, appended; no file yet.
  LibraryResult Add(int* newIndex = nullptr);
  LibraryResult AddNamed(const std::string& name, int* newIndex = nullptr);
  LibraryResult Rename(int index, const std::string& name);
  // Removes the macro's file and entry.
  LibraryResult Remove(int index);
  // Checks the file as a macro file, adds an entry named after it and copies it byte for
  // byte as the new macro's file.
  LibraryResult Import(const std::string& path, int* newIndex = nullptr,
                       std::string* why = nullptr);
  LibraryResult Export(int index, const std::string& path) const;

  // The steps of the macro's file (none when missing or invalid).
  std::vector<MacroEvent> LoadEvents(int index) const;
  // Writes the macro's file with its current name and identifier.
  LibraryResult SaveEvents(int index, const std::vector<MacroEvent>& events) const;

 private:
  bool WriteList() const;
  void RebuildFromFiles();
  std::string NewGuid() const;

  std::string folder_;
  std::vector<MacroEntry> entries_;
};

}  // namespace tr527::macros
