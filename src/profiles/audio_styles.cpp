/*
 * Loads, edits and saves the four music styles kept under "Device" of a user JSON file; a factory
 * file is the fallback and the source for a reset. Load or Reset fills tree_. Read and Store
 * convert between tree_'s "AudioLightInfo" member and AudioStyleSet. Store changes only memory, so
 * Save must follow to keep a change on disk.
 */
#include "profiles/audio_styles.h"

#include "profiles/json_access.h"
#include "profiles/json_file.h"

namespace tr527 {

namespace {

constexpr const char* kNameKeys[4] = {"nStyleName1", "nStyleName2", "nStyleName3", "nStyleName4"};
constexpr const char* kLevelKeys[4][3] = {{"nStyleR0", "nStyleG0", "nStyleB0"},
                                          {"nStyleR1", "nStyleG1", "nStyleB1"},
                                          {"nStyleR2", "nStyleG2", "nStyleB2"},
                                          {"nStyleR3", "nStyleG3", "nStyleB3"}};

// Returns a copy. A root without "Device" gives null, which Load takes as the sign to fall back to
// the factory copy.
Json::Value DeviceOf(const Json::Value& root) {
  const Json::Value* device = json::Find(root, "Device");
  return device ? *device : Json::Value();
}

}  // namespace

std::string DefaultAudioStyleName(int index) {
  static const char* const kNames[4] = {"第一组", "第二组", "第三组", "第四组"};
  return index >= 0 && index < 4 ? kNames[index] : "";
}

void AudioStyleStore::Load() {
  Json::Value root;
  const JsonFileState state = ReadJsonFileState(userPath_, root);
  // An unparseable file is moved aside before CopyFactory may write over the same path.
  if (state == JsonFileState::kInvalid) KeepAsBackup(userPath_, "music styles do not parse");
  tree_ = DeviceOf(root);
  if (tree_.isNull()) CopyFactory();
}

void AudioStyleStore::Reset() { CopyFactory(); }

void AudioStyleStore::CopyFactory() {
  const Json::Value factory = ReadJsonDocument(factoryPath_);
  // Writing the copy gives later Saves a user file to merge into. tree_ comes from the factory
  // document in memory whether or not this write succeeds.
  WriteJsonDocument(userPath_, factory);
  tree_ = DeviceOf(factory);
}

AudioStyleSet AudioStyleStore::Read() const {
  AudioStyleSet set;
  const Json::Value* info = json::Find(tree_, "AudioLightInfo");
  // Without the section the set keeps selected 0, empty names and zero levels.
  if (!info || info->isNull()) return set;
  set.selected = json::U8(*info, "nAudioStyle");
  for (int i = 0; i < 4; ++i) {
    set.names[static_cast<size_t>(i)] = json::StringMember(*info, kNameKeys[i]);
    for (int c = 0; c < 3; ++c)
      set.levels[static_cast<size_t>(i)][static_cast<size_t>(c)] =
          json::U8(*info, kLevelKeys[i][c]);
  }
  return set;
}

void AudioStyleStore::Store(const AudioStyleSet& set) {
  Json::Value info(Json::objectValue);
  info["nAudioStyle"] = set.selected;
  for (int i = 0; i < 4; ++i) {
    info[kNameKeys[i]] = set.names[static_cast<size_t>(i)];
    for (int c = 0; c < 3; ++c)
      info[kLevelKeys[i][c]] = set.levels[static_cast<size_t>(i)][static_cast<size_t>(c)];
  }
  // The whole section is replaced, so members other than these keys are not kept.
  json::MakeObject(tree_)["AudioLightInfo"] = std::move(info);
}

bool AudioStyleStore::Save() {
  Json::Value root;
  // The file is read again so that its members besides "Device" survive the write. An unparseable
  // file is kept as a backup before the document is written over it.
  if (ReadJsonFileState(userPath_, root) == JsonFileState::kInvalid)
    KeepAsBackup(userPath_, "music styles do not parse");
  json::MakeObject(root)["Device"] = tree_;
  return WriteJsonDocument(userPath_, root);
}

}  // namespace tr527
