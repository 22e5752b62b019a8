/*
 * Drives the headset's audio settings through AudioSdkBridge and keeps them in step with the
 * profile document and the voice and magic pages. InitAudio loads the library and picks endpoints.
 * It then writes 0 into any property that cannot be read, and reads the current mute and level
 * values into settings_. Page-event handlers write the library first and then update settings_ and
 * the document. Most do so through Store, which copies settings_ into the document and calls
 * saveProfile_. ReloadFromDocument, RefreshPages and ApplyToLibrary carry a stored profile into
 * memory, onto the pages and into the library respectively.
 */
#include "audio/headset_audio.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "profiles/hs6533_profiledata.h"

namespace tr527::audio {

namespace {
// The number of bands, the EqType meaning a user-named custom curve instead of a preset row, and
// the most custom curves kept.
constexpr int kBands = 10;
constexpr int kCustomType = 13;
constexpr int kMaxCustom = 20;

// Property names count from 1, so band 0 is "EQ_Slider1".
std::wstring EqSlider(int band) { return L"EQ_Slider" + std::to_wstring(band + 1); }

// Compares ASCII letters without regard to case; strings of different lengths never match.
bool SameWithoutCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Turns a library fraction into a page percentage by truncation: 0.567 gives 56 and -0.015 gives
// -1. Non-finite input gives 0, and very large values are clamped to ±1e6.
int Truncated100(double v) {
  const double scaled = v * 100.0;
  if (!std::isfinite(scaled)) return 0;
  return static_cast<int>(std::clamp(std::trunc(scaled), -1.0e6, 1.0e6));
}
}  // namespace

// One row per preset EqType 1 to 12 (row = type - 1), with ten band values each. Type 13 has no
// row.
const std::array<std::array<int32_t, 10>, 12>& EqPresetTable() {
  static const std::array<std::array<int32_t, 10>, 12> table = {{
      {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},
      {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
      {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},
      {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
      {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},
      {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
      {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},
      {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
      {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},
      {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
  }};
  return table;
}

HeadsetAudio::HeadsetAudio(AudioSdkBridge& bridge, CHs6533Profiledata& document,
                           std::function<void()> saveProfile)
    : bridge_(bridge), document_(document), saveProfile_(std::move(saveProfile)) {}

void HeadsetAudio::InitAudio() {
  // Without the library, or (below) with no render devices, both pages are told audio is
  // unavailable and nothing else is set up.
  if (!bridge_.LoadAudioLibrary()) {
    if (voice_) voice_->ShowAudioUnavailable(true);
    if (magic_) magic_->ShowVoiceChangerUnavailable(true);
    return;
  }
  AudioConfLib* lib = bridge_.Library();
  // A failed init is only reported; setup continues regardless.
  if (lib->ConfLibInit() != 0) bridge_.Tell("ConfLibInit called failed!");
  lib->CreateDeviceList();
  uint32_t count = 0;
  lib->GetDeviceCount(kDataFlowRender, &count);
  if (count == 0) {
    if (voice_) voice_->ShowAudioUnavailable(true);
    if (magic_) magic_->ShowVoiceChangerUnavailable(true);
    return;
  }
  bridge_.SelectAudioEndpoints();
  // The voice page depends on a render endpoint being present, and the voice changer depends on
  // the capture endpoint's feature bit.
  if (voice_) voice_->ShowAudioUnavailable(!bridge_.render.Present());
  if (magic_)
    magic_->ShowVoiceChangerUnavailable((bridge_.capture.feature0 & kFeatureVoiceChanger) == 0);
  InitAudioProperties();
  ReadAudioState();
}

void HeadsetAudio::InitAudioProperties() {
  const AudioEndpoint& r = bridge_.render;
  const AudioEndpoint& c = bridge_.capture;
  // Index words for the surround property. When the read fails, 0 is written under the same words.
  const std::vector<int32_t> surround = {4, -1, 0};
  if (!bridge_.ReadWithIndexWords(r, L"VirtualSurroundEffectControl", surround))
    bridge_.WriteIntWithIndexWords(r, L"VirtualSurroundEffectControl", 0, surround);
  // Each property is probed by reading it, and 0 is written only when the read fails, so values
  // that already exist are left alone.
  auto intDefault = [&](const AudioEndpoint& e, const wchar_t* name) {
    if (!bridge_.Read(e, name)) bridge_.WriteInt(e, name, 0);
  };
  // Float defaults always go to the capture endpoint, under the given index.
  auto floatDefault = [&](const wchar_t* name, int32_t index) {
    if (!bridge_.Read(c, name, index)) bridge_.WriteFloat(c, name, 0.0f, index);
  };
  intDefault(c, L"Enable_ENC_LFX");
  floatDefault(L"VolumeControl", -1);
  intDefault(r, L"Enable_EQ_GFX");
  for (int i = 0; i < kBands; ++i) intDefault(r, EqSlider(i).c_str());
  intDefault(r, L"Enable_RFX_GFX");
  intDefault(r, L"RFX_ENVIRONMENT");
  intDefault(r, L"RFX_ROOMSIZE");
  intDefault(c, L"MuteControl");
  floatDefault(L"VolumeScalarControl", -1);
  floatDefault(L"AAVolumeControl", 0);
  intDefault(c, L"AAMuteControl");
  floatDefault(L"AAVolumeScalarControl", 0);
  intDefault(c, L"Enable_MAGICVOICE");
  intDefault(c, L"MagicVoice_Selection");
}

void HeadsetAudio::ReadAudioState() {
  const AudioEndpoint& c = bridge_.capture;
  // These reads keep no result.
  bridge_.Read(c, L"GetMaxVol");
  bridge_.Read(c, L"GetMinVol");
  bridge_.Read(c, L"GetVolStep");
  bridge_.Read(c, L"VolumeControl", -1);
  // A mute value of 0 means the mic is on, so MicInSelect becomes 1.
  if (auto mute = bridge_.ReadNumber(c, L"MuteControl")) {
    micMute_ = static_cast<int>(*mute);
    settings_.MicInSelect = micMute_ == 0 ? 1 : 0;
  }
  if (auto level = bridge_.ReadNumber(c, L"VolumeScalarControl", -1))
    settings_.MicInValue = Truncated100(*level);
  // The monitor values and the EQ slider reads happen only when the capture endpoint answers
  // "GetAAMaxVol".
  if (bridge_.Read(c, L"GetAAMaxVol")) {
    bridge_.Read(c, L"GetAAMinVol");
    bridge_.Read(c, L"GetAAVolStep");
    bridge_.Read(c, L"AAVolumeControl", 0);
    if (auto mute = bridge_.ReadNumber(c, L"AAMuteControl")) {
      monitorMute_ = static_cast<int>(*mute);
      settings_.MicMoniterSelect = monitorMute_ == 0 ? 1 : 0;
    }
    if (auto level = bridge_.ReadNumber(c, L"AAVolumeScalarControl", 0))
      settings_.MicMoniterValue = Truncated100(*level);
    for (int i = 0; i < kBands; ++i) bridge_.Read(bridge_.render, EqSlider(i).c_str());
  }
  if ((c.feature0 & kFeatureVoiceChanger) != 0) {
    if (auto on = bridge_.ReadNumber(c, L"Enable_MAGICVOICE"))
      settings_.MagicEnable = static_cast<int32_t>(*on);
  }
  // The library counts voices 0..3 while settings count 1..4. Any other value leaves MagicType
  // unchanged.
  if (auto voice = bridge_.ReadNumber(c, L"MagicVoice_Selection")) {
    const int v = static_cast<int>(*voice);
    if (v >= 0 && v <= 3) settings_.MagicType = v + 1;
  }
}

void HeadsetAudio::Store() {
  document_.SetHeadsetSystemSettings(settings_);
  if (saveProfile_) saveProfile_();
}

void HeadsetAudio::SetMicVolume() {
  if (!voice_) return;
  // The slider percentage becomes a fraction, so 75 becomes 0.75. settings_ and the profile change
  // only if the write succeeds.
  const int v = voice_->ReadMicLevel();
  if (!bridge_.WriteFloat(bridge_.capture, L"VolumeScalarControl", float(v) / 100.0f, -1)) return;
  bridge_.Read(bridge_.capture, L"VolumeControl", -1);
  settings_.MicInValue = v;
  Store();
}

void HeadsetAudio::SetMonitorVolume() {
  if (!voice_) return;
  const int v = voice_->ReadMonitorLevel();
  if (!bridge_.WriteFloat(bridge_.capture, L"AAVolumeScalarControl", float(v) / 100.0f, 0)) return;
  bridge_.Read(bridge_.capture, L"AAVolumeControl", 1);
  settings_.MicMoniterValue = v;
  Store();
}

// The mute flag and the page change only when the write succeeded; a failed write shows the
// state that still holds.
void HeadsetAudio::ToggleMicMute() {
  // Inverts the stored flag, so any nonzero micMute_ leads to writing 0.
  const int mute = micMute_ ? 0 : 1;
  if (!bridge_.WriteInt(bridge_.capture, L"MuteControl", mute)) {
    if (voice_) voice_->ShowMicOn(micMute_ == 0);
    return;
  }
  micMute_ = mute;
  if (voice_) voice_->ShowMicOn(mute == 0);
  settings_.MicInSelect = mute == 0 ? 1 : 0;
  Store();
}

void HeadsetAudio::ToggleMonitorMute() {
  const int mute = monitorMute_ ? 0 : 1;
  if (!bridge_.WriteInt(bridge_.capture, L"AAMuteControl", mute)) {
    if (voice_) voice_->ShowMonitorOn(monitorMute_ == 0);
    return;
  }
  monitorMute_ = mute;
  if (voice_) voice_->ShowMonitorOn(mute == 0);
  settings_.MicMoniterSelect = mute == 0 ? 1 : 0;
  Store();
}

// Turns the EQ on and writes each value of bands_; the results of these writes are not checked.
void HeadsetAudio::WriteBandsToLibrary() {
  bridge_.WriteInt(bridge_.render, L"Enable_EQ_GFX", 1);
  for (int i = 0; i < kBands && i < int(bands_.size()); ++i)
    bridge_.WriteInt(bridge_.render, EqSlider(i).c_str(), bands_[size_t(i)]);
}

void HeadsetAudio::ShowBands() {
  if (!voice_) return;
  for (int i = 0; i < kBands && i < int(bands_.size()); ++i) voice_->ShowBand(i, bands_[size_t(i)]);
}

void HeadsetAudio::SelectEqPreset(int type) {
  // Types 1..12 apply a table row and 13 applies the selected custom curve. Anything else is
  // ignored.
  if (type <= 0 || type > kCustomType) return;
  if (type == kCustomType) {
    settings_.EqType = kCustomType;
    if (voice_) {
      voice_->ShowEqChoice(kCustomType);
      voice_->EnableCustomEq(true);
    }
    // ApplyCustomEq stores the settings itself, but only when a custom curve is selected.
    ApplyCustomEq();
    if (saveProfile_) saveProfile_();
    return;
  }
  // Example: type 5 selects row 4, which is all zeros. The bands are also saved in the document
  // under the preset's type.
  const auto& row = EqPresetTable()[size_t(type - 1)];
  bands_.assign(row.begin(), row.end());
  ShowBands();
  WriteBandsToLibrary();
  settings_.EqType = type;
  if (voice_) {
    voice_->ShowEqChoice(type);
    voice_->EnableCustomEq(false);
  }
  document_.SetHeadsetSystemSettings(settings_);
  document_.SetEqBands(type, bands_);
  if (saveProfile_) saveProfile_();
}

void HeadsetAudio::SetEqBand(int band) {
  if (band < 0 || band >= kBands || !voice_) return;
  // Moving a slider turns the EQ into an unnamed custom curve, which clears the name selection.
  if (settings_.EqType != kCustomType) {
    settings_.EqType = kCustomType;
    voice_->ShowEqChoice(kCustomType);
    voice_->SelectCustomName(-1);
    voice_->EnableCustomEq(true);
  }
  // Only the library receives the new band; bands_ and the document keep their values until
  // SaveCustomEq.
  bridge_.WriteInt(bridge_.render, EqSlider(band).c_str(), voice_->ReadBand(band));
}

void HeadsetAudio::ApplyCustomEq() {
  if (!voice_) return;
  const int k = voice_->CustomNameIndex();
  // Needs a selected custom name within 0..19; otherwise nothing is read or written.
  if (k < 0 || k >= kMaxCustom) return;
  bands_ = document_.GetCustomEqBands(k);
  bridge_.WriteInt(bridge_.render, L"Enable_EQ_GFX", 1);
  ShowBands();
  for (int i = 0; i < kBands && i < int(bands_.size()); ++i)
    bridge_.WriteInt(bridge_.render, EqSlider(i).c_str(), bands_[size_t(i)]);
  settings_.CustomEqSeletIndex = k;
  Store();
}

// Returns -1 when there is no page, when an empty name has no valid selection, or when 20 names
// already exist. Returns 0 when the name already exists ignoring case, and 1 once the curve is
// saved.
int HeadsetAudio::SaveCustomEq() {
  if (!voice_) return -1;
  auto sliders = [&] {
    std::vector<int32_t> b(kBands);
    for (int i = 0; i < kBands; ++i) b[size_t(i)] = voice_->ReadBand(i);
    return b;
  };
  const std::string name = voice_->ReadCustomName();
  // An empty name overwrites the bands of the currently selected custom curve in place.
  if (name.empty()) {
    const int k = voice_->CustomNameIndex();
    if (k < 0 || k >= kMaxCustom) return -1;
    bands_ = sliders();
    settings_.CustomEqSeletIndex = k;
    document_.SetHeadsetSystemSettings(settings_);
    document_.SetCustomEqBands(k, bands_);
    if (saveProfile_) saveProfile_();
    return 1;
  }
  const int count = voice_->CustomNameCount();
  if (count >= kMaxCustom) return -1;
  for (int k = 0; k < count; ++k)
    if (SameWithoutCase(voice_->CustomNameAt(k), name)) return 0;
  voice_->AddCustomName(name);
  customNames_.push_back(name);
  bands_ = sliders();
  // A new curve goes at the end: with 3 names it takes index 3 and becomes the selection.
  const int index = count;
  settings_.CustomEqSeletIndex = index;
  voice_->SelectCustomName(index);
  document_.SetHeadsetSystemSettings(settings_);
  document_.SetCustomEqBands(index, bands_);
  document_.SetCustomEqNames(customNames_);
  if (saveProfile_) saveProfile_();
  return 1;
}

void HeadsetAudio::DeleteCustomEq() {
  if (!voice_) return;
  const int k = voice_->CustomNameIndex();
  const int count = voice_->CustomNameCount();
  if (k < 0 || k >= count) return;
  voice_->RemoveCustomName(k);
  // Names and their bands stay paired: the rows after k move up with their names.
  const int stored = std::min(count, kMaxCustom);
  // Example: with 3 names, deleting k = 0 moves rows 1 and 2 to 0 and 1, and then row 2 is zeroed.
  for (int j = k; j + 1 < stored; ++j)
    document_.SetCustomEqBands(j, document_.GetCustomEqBands(j + 1));
  if (stored > 0) document_.SetCustomEqBands(stored - 1, std::vector<int32_t>(kBands, 0));
  customNames_.clear();
  // Names are read back from the page after the removal, so customNames_ matches what the page
  // shows.
  for (int j = 0; j < voice_->CustomNameCount(); ++j)
    customNames_.push_back(voice_->CustomNameAt(j));
  // With no custom curve left, the EQ falls back to type 1 and the bands stored for it in the
  // document. Otherwise the first custom curve is selected.
  if (customNames_.empty()) {
    voice_->ShowEqChoice(1);
    settings_.EqType = 1;
    document_.SetHeadsetSystemSettings(settings_);
    bands_ = document_.GetEqBands(1);
    ShowBands();
    voice_->EnableCustomEq(false);
  } else {
    settings_.CustomEqSeletIndex = 0;
    voice_->SelectCustomName(0);
    document_.SetHeadsetSystemSettings(settings_);
    bands_ = document_.GetCustomEqBands(0);
    ShowBands();
  }
  document_.SetCustomEqNames(customNames_);
  if (saveProfile_) saveProfile_();
}

void HeadsetAudio::ToggleVoiceChanger() {
  if (!magic_) return;
  const bool on = magic_->ReadVoiceChangerOn();
  magic_->EnableVoices(on);
  bridge_.WriteInt(bridge_.capture, L"Enable_MAGICVOICE", on ? 1 : 0);
  // Turning the voice changer on also turns mic echo off; turning it off leaves echo as it was.
  if (on) bridge_.WriteInt(bridge_.capture, L"Enable_MICECHO", 0);
  settings_.MagicEnable = on ? 1 : 0;
  Store();
}

void HeadsetAudio::SelectVoice(int n) {
  // Voices 1..4 on the page are 0..3 in the library.
  if (n <= 0 || n > 4) return;
  bridge_.WriteInt(bridge_.capture, L"MagicVoice_Selection", n - 1);
  settings_.MagicType = n;
  if (magic_) magic_->ShowVoice(n);
  Store();
}

void HeadsetAudio::ReloadFromDocument() {
  // A custom EqType picks the stored custom bands at CustomEqSeletIndex, and any other type picks
  // the document's bands for that type. Names beyond 20 are dropped.
  settings_ = document_.GetHeadsetSystemSettings();
  bands_ = settings_.EqType == kCustomType
               ? document_.GetCustomEqBands(settings_.CustomEqSeletIndex)
               : document_.GetEqBands(settings_.EqType);
  customNames_ = document_.GetCustomEqNames();
  if (customNames_.size() > size_t(kMaxCustom)) customNames_.resize(kMaxCustom);
}

// Updates the pages only; nothing is written to the library here.
void HeadsetAudio::RefreshPages() {
  if (magic_) {
    magic_->ShowVoiceChangerOn(settings_.MagicEnable != 0);
    magic_->ShowVoice(settings_.MagicType);
  }
  if (!voice_) return;
  voice_->ShowMicOn(settings_.MicInSelect != 0);
  voice_->ShowMicLevel(settings_.MicInValue);
  voice_->ShowMonitorOn(settings_.MicMoniterSelect != 0);
  voice_->ShowMonitorLevel(settings_.MicMoniterValue);
  voice_->ShowEqChoice(settings_.EqType);
  voice_->ClearCustomNames();
  for (const std::string& name : customNames_) voice_->AddCustomName(name);
  voice_->SelectCustomName(settings_.CustomEqSeletIndex);
  voice_->EnableCustomEq(settings_.EqType == kCustomType);
  ShowBands();
}

void HeadsetAudio::ApplyToLibrary() {
  if (!Available()) return;
  const AudioEndpoint& c = bridge_.capture;
  // EqType 1..13 writes bands_ as they are, and any other type turns the EQ off.
  if (settings_.EqType >= 1 && settings_.EqType <= kCustomType) {
    WriteBandsToLibrary();
  } else {
    bridge_.WriteInt(bridge_.render, L"Enable_EQ_GFX", 0);
  }
  // Voice settings are sent only when the capture endpoint reports the voice changer feature.
  if ((c.feature0 & kFeatureVoiceChanger) != 0) {
    if (settings_.MagicType >= 1 && settings_.MagicType <= 4)
      bridge_.WriteInt(c, L"MagicVoice_Selection", settings_.MagicType - 1);
    bridge_.WriteInt(c, L"Enable_MAGICVOICE", settings_.MagicEnable ? 1 : 0);
  }
}

}  // namespace tr527::audio
