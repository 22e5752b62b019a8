#pragma once
// The four music styles of the music-style window, kept in "AudioFile.json" (a factory copy
// in the default data, the user's copy in the user data). Only the window reads them.

#include <json/value.h>

#include <array>
#include <cstdint>
#include <string>

namespace tr527 {

struct AudioStyleSet {
  uint8_t selected = 0;  // 0 to 3
  std::array<std::string, 4> names;
  std::array<std::array<uint8_t, 3>, 4> levels{};  // red, green, blue of each style, 0 to 9

  friend bool operator==(const AudioStyleSet&, const AudioStyleSet&) = default;
};

// The name an emptied style name falls back to (index 0 to 3).
std::string DefaultAudioStyleName(int index);

class AudioStyleStore {
 public:
  AudioStyleStore(std::string factoryPath, std::string userPath)
      : factoryPath_(std::move(factoryPath)), userPath_(std::move(userPath)) {}

  // The user copy's "Device"; a missing user copy, or one that does not parse (kept as
  // .bak) or lacks "Device", is replaced by the factory copy.
  void Load();
  // The factory copy over the user copy (the profile reset).
  void Reset();
  AudioStyleSet Read() const;
  void Store(const AudioStyleSet& set);
  // "Device" into the user copy, the file's other members unchanged.
  bool Save();

  const Json::Value& Tree() const { return tree_; }
  const std::string& UserPath() const { return userPath_; }

 private:
  void CopyFactory();

  std::string factoryPath_;
  std::string userPath_;
  Json::Value tree_;
};

}  // namespace tr527
