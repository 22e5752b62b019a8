#pragma once
// The in-memory view of one profile file: element 0 of its "Device" array (the
// device-settings tree), a second tree of the same shape for editing another profile
// (the peer tree), the device's configuration file, and records cached from them.
// Setters change the trees and caches only; nothing reaches the disk until Save.

#include <json/value.h>

#include <string>
#include <vector>

#include "profiles/key_record.h"
#include "profiles/light_records.h"

namespace tr527 {

class CBasicProfiledata {
 public:
  CBasicProfiledata() = default;
  virtual ~CBasicProfiledata() = default;

  // All four return false when the file could not be written (the old file then stays).
  // Files of the default data folder and the factory profile are never written.
  virtual bool Save();
  // Puts a copy of tree as "Device"[0] into the file at path, keeping everything else.
  virtual bool SaveDeviceData(const Json::Value& tree, const std::string& path);
  virtual bool SavePeerData(const std::string& path);
  virtual bool WriteDocument(const Json::Value& tree, const std::string& path);

  void SetProfilePath(const std::string& path);  // empty is ignored
  const std::string& GetProfilePath() const { return profilePath_; }
  void SetDefaultProfilePath(const std::string& path);  // empty is ignored
  const std::string& GetDefaultProfilePath() const { return defaultProfilePath_; }
  void SetConfigPath(const std::string& path) { configPath_ = path; }
  const std::string& GetConfigPath() const { return configPath_; }
  // Which element of the configuration's "LightInfo" custom effects come from.
  void SetDeviceIndex(int index) { deviceIndex_ = index; }

  // Load the tree from path; a missing profile is created from the factory profile. A file
  // that exists but is not a profile is kept as a backup before that happens. The factory
  // profile itself is only read: broken, it gives the zero defaults in memory.
  Json::Value LoadDeviceData(const std::string& path);
  Json::Value LoadPeerData(const std::string& path);
  Json::Value LoadConfig(const std::string& path);
  // The steps after reading, for callers that hold the trees already: the device-settings
  // tree of a profile root (null when root is no profile) and the configuration tree.
  Json::Value LoadDeviceTree(const Json::Value& root);
  Json::Value LoadConfigTree(Json::Value config);

  LightSetting GetLightInfo();
  void SetLightInfo(const LightSetting& setting);
  AudioLightSetting GetAudioLightInfo();
  void SetAudioLightInfo(const AudioLightSetting& setting);
  std::vector<LightAreaEntry> GetLightList();
  // Steps of the effect file the configuration names for the selected custom effect.
  std::vector<LedEffectStep> GetCustomLightEffects();
  // Its two halves: the effect file the configuration names for the selected custom effect
  // (empty when none), and the steps of an effect document.
  std::string CustomEffectPath() const;
  std::vector<LedEffectStep> LoadCustomLightEffects(const Json::Value& effect);

  std::vector<KeyRecord> GetKeyList();
  void SetKeyList(const std::vector<KeyRecord>& keys);
  std::vector<KeyRecord> GetPeerKeyList();
  void SetPeerKeyList(const std::vector<KeyRecord>& keys);

  const Json::Value& DeviceTree() const { return tree_; }
  const Json::Value& PeerTree() const { return peerTree_; }
  const Json::Value& ConfigTree() const { return config_; }

 protected:
  Json::Value& MutableTree() { return tree_; }
  // The section of the device-settings tree when it is an object, else nullptr.
  const Json::Value* Section(const char* key) const;

 private:
  Json::Value LoadTree(const std::string& path, Json::Value& tree);
  bool IsFactoryFile(const std::string& path) const;
  // IsFactoryFile, with a debug text when it is.
  bool IsReadOnly(const std::string& path) const;

  std::string profilePath_;
  std::string defaultProfilePath_;
  std::string configPath_;
  int deviceIndex_ = 0;

  Json::Value tree_;
  Json::Value peerTree_;
  Json::Value config_;

  LightSetting lightInfo_;
  AudioLightSetting audioLightInfo_;
  std::vector<LightAreaEntry> lightList_;
  std::vector<LedEffectStep> effectSteps_;
  std::vector<KeyRecord> keyList_;
  std::vector<KeyRecord> peerKeyList_;
};

}  // namespace tr527
