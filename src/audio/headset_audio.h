#pragma once
// The headset's audio side: microphone and monitoring levels and mutes, equaliser presets and
// custom settings, voice changer. Reads and writes the library's properties through the bridge
// and keeps the user's choices in the profile. UI thread only.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "audio/audio_sdk_bridge.h"
#include "audio/headset_audio_views.h"
#include "profiles/device_records.h"

namespace tr527 {
class CHs6533Profiledata;
}

namespace tr527::audio {

// Bands 1 to 10 of the equaliser presets 1 … 12.
const std::array<std::array<int32_t, 10>, 12>& EqPresetTable();

class HeadsetAudio {
 public:
  HeadsetAudio(AudioSdkBridge& bridge, CHs6533Profiledata& document,
               std::function<void()> saveProfile);

  void SetViews(Voice6533View* voice, MagicView* magic) {
    voice_ = voice;
    magic_ = magic;
  }

  void InitAudio();
  void InitAudioProperties();
  void ReadAudioState();

  void SetMicVolume();
  void ToggleMicMute();
  void SetMonitorVolume();
  void ToggleMonitorMute();
  void SelectEqPreset(int type);
  void SetEqBand(int band);
  void ApplyCustomEq();
  int SaveCustomEq();
  void DeleteCustomEq();
  void ToggleVoiceChanger();
  void SelectVoice(int n);

  // From the profile (no library writes).
  void ReloadFromDocument();
  void RefreshPages();
  // The settings and bands the profile had at the last reload or action, into the library:
  // our filters are re-created from the profile at the start.
  void ApplyToLibrary();

  const HeadsetSystemSettings& Settings() const { return settings_; }
  const std::vector<int32_t>& Bands() const { return bands_; }
  const std::vector<std::string>& CustomNames() const { return customNames_; }
  int MicMute() const { return micMute_; }
  int MonitorMute() const { return monitorMute_; }
  bool Available() const { return bridge_.Loaded() && bridge_.render.Present(); }

 private:
  void Store();
  void WriteBandsToLibrary();
  void ShowBands();

  AudioSdkBridge& bridge_;
  CHs6533Profiledata& document_;
  std::function<void()> saveProfile_;
  Voice6533View* voice_ = nullptr;
  MagicView* magic_ = nullptr;
  HeadsetSystemSettings settings_;
  int monitorMute_ = 0;
  int micMute_ = 0;
  std::vector<int32_t> bands_ = std::vector<int32_t>(10, 0);
  std::vector<std::string> customNames_;
};

}  // namespace tr527::audio
