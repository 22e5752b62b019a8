#pragma once
// The named profiles of one device family: "ProfileList.ini" (a JSON document despite its
// name) in the device's user folder, and one profile file per entry (id + ".Json").
//
// The entries are the selector's rows, in the same order. The list file is re-read before
// every change, so members other programs (or older versions) put there survive. Ids are
// plain file names of the user folder: an entry whose id is not one is dropped when the list
// is read, and no operation ever reaches a file outside the folder.

#include <json/value.h>

#include <functional>
#include <string>
#include <vector>

namespace tr527 {

inline constexpr const char* kProfileListFile = "ProfileList.ini";
inline constexpr int kMaxProfiles = 50;

struct ProfileEntry {
  std::string name;
  std::string id;
};

enum class ProfileResult {
  kDone,
  kLimit,        // 50 profiles already
  kNameUsed,     // another entry has the name (letter case ignored)
  kNameBlank,    // nothing but white space
  kNotAProfile,  // import: not a profile of this family
  kNoSelection,  // nothing to act on (or the last profile cannot be deleted)
  kFileError,    // a file could not be read or written; nothing changed
};

// Names compared for uniqueness; the default ignores the case of ASCII letters.
using NameEquals = std::function<bool(const std::string&, const std::string&)>;
bool AsciiNamesEqual(const std::string& a, const std::string& b);

// "profile1", "profile2" ...: the first that no name matches.
std::string NewProfileName(const std::vector<std::string>& names, const NameEquals& equal);
// source + " copy", again while a name matches ("A copy" -> "A copy copy").
std::string CopyProfileName(const std::string& source, const std::vector<std::string>& names,
                            const NameEquals& equal);
// stem, then "(1)", "(2)" ... appended one per match ("x" -> "x(1)" -> "x(1)(2)").
std::string ImportProfileName(const std::string& stem, const std::vector<std::string>& names,
                              const NameEquals& equal);

// A non-empty file name without separators that is neither "." nor "..".
bool IsPlainProfileId(const std::string& id);
// Whether root is a profile document of the family of `kind` (1 keyboard, 2 mouse,
// 3 mousepad, 7 headset): it names itself and has the family's sections.
bool IsProfileOfFamily(const Json::Value& root, int kind);

class ProfileList {
 public:
  // userFolder ends with '/'.
  ProfileList(std::string userFolder, std::string factoryProfilePath, int kind);

  void SetNameEquals(NameEquals equal) { equal_ = std::move(equal); }
  // Where new ids come from (tests); they must be plain file names.
  void SetIdSource(std::function<std::string()> source) { idSource_ = std::move(source); }

  // Reads the list, or makes it: a missing or empty list gets "profile1", a copy of the
  // factory profile. A list that does not parse is kept as a backup and rebuilt from the
  // profile files of the folder (TakeRebuildNotice then says so, once).
  void Load();
  bool TakeRebuildNotice();

  const std::vector<ProfileEntry>& Entries() const { return entries_; }
  int Count() const { return static_cast<int>(entries_.size()); }
  // The entry shown and used (-1 when there are none).
  int Selected() const { return selected_; }
  std::string SelectedId() const;
  // "profileselect": the entry the next start opens.
  int SavedSelection() const { return savedSelection_; }
  int IndexOfId(const std::string& id) const;
  std::string ProfilePath(int index) const;
  const std::string& UserFolder() const { return folder_; }

  // Selects an entry and records it as the one to open next time.
  ProfileResult Select(int index);
  // Shows an entry as selected without recording it (the list as another part left it).
  void ShowSelected(int index);

  ProfileResult Create();
  ProfileResult Copy(int source);
  // Removes the entry and its file; the entry before it (or the first) becomes selected.
  ProfileResult Remove(int index);
  ProfileResult Rename(int index, const std::string& name);
  ProfileResult Import(const std::string& path);
  ProfileResult Export(int index, const std::string& path) const;
  // The factory profile under the entry's name and id; a headset keeps its own equalisers.
  ProfileResult Reset(int index);

 private:
  std::string ListPath() const { return folder_ + kProfileListFile; }
  std::vector<std::string> Names() const;
  std::string NewId() const;
  Json::Value FactoryCopy(const std::string& name, const std::string& id) const;
  bool WriteProfile(const std::string& id, const Json::Value& root) const;
  bool Store();
  void StartFresh();
  bool RebuildFromFiles();

  std::string folder_;
  std::string factoryPath_;
  int kind_;
  std::vector<ProfileEntry> entries_;
  int selected_ = -1;
  int savedSelection_ = 0;
  bool rebuildNotice_ = false;
  NameEquals equal_ = AsciiNamesEqual;
  std::function<std::string()> idSource_;
};

}  // namespace tr527
