/*
 * Page fakes for the headset audio code: each Show call stores the value, and the matching Read
 * call returns it. Tests can therefore preset what the user entered (bands, levels, name edit,
 * selection) and inspect what the audio code displayed. Out-of-range choices are stored as 0 or -1
 * rather than rejected, and changing or removing a custom-name selection also clears the edit or
 * the selection.
 */
#pragma once
// Page fakes that keep what they were shown.

#include <array>
#include <string>
#include <vector>

#include "audio/headset_audio_views.h"

namespace tr527::audio::test {

class FakeVoiceView : public Voice6533View {
 public:
  int eqChoice = 0;
  bool customEnabled = false;
  std::array<int, 10> bands{};
  bool micOn = false, monitorOn = false;
  int micLevel = 0, monitorLevel = 0;
  std::string edit;
  std::vector<std::string> names;
  int selected = -1;
  bool unavailable = false;

  // Presets 1 to 13 are kept; any other number shows as 0, meaning no choice.
  void ShowEqChoice(int n) override { eqChoice = (n >= 1 && n <= 13) ? n : 0; }
  void EnableCustomEq(bool on) override { customEnabled = on; }
  // at() throws std::out_of_range for a band index outside 0–9, so a bad index fails the test
  // instead of writing past the array.
  void ShowBand(int i, int v) override { bands.at(size_t(i)) = v; }
  int ReadBand(int i) const override { return bands.at(size_t(i)); }
  void ShowMicOn(bool on) override { micOn = on; }
  void ShowMonitorOn(bool on) override { monitorOn = on; }
  void ShowMicLevel(int v) override { micLevel = v; }
  int ReadMicLevel() const override { return micLevel; }
  void ShowMonitorLevel(int v) override { monitorLevel = v; }
  int ReadMonitorLevel() const override { return monitorLevel; }
  void ShowCustomName(const std::string& t) override { edit = t; }
  std::string ReadCustomName() const override { return edit; }
  void AddCustomName(const std::string& t) override { names.push_back(t); }
  // Selecting also empties the name edit; an index outside the list leaves nothing selected (-1).
  void SelectCustomName(int k) override {
    selected = (k >= 0 && size_t(k) < names.size()) ? k : -1;
    edit.clear();
  }
  int CustomNameIndex() const override { return selected; }
  int CustomNameCount() const override { return int(names.size()); }
  std::string CustomNameAt(int k) const override { return names.at(size_t(k)); }
  void RemoveCustomName(int k) override {
    // k is used without a range check, and removal always leaves nothing selected.
    names.erase(names.begin() + k);
    selected = -1;
  }
  void ClearCustomNames() override {
    names.clear();
    selected = -1;
  }
  void ShowAudioUnavailable(bool u) override { unavailable = u; }
};

class FakeMagicView : public MagicView {
 public:
  bool on = false;
  bool voicesEnabled = false;
  int voice = 0;
  bool unavailable = false;
  void ShowVoiceChangerOn(bool v) override {
    // Showing the changer on or off also enables or disables the voice choices, the same as
    // EnableVoices.
    on = v;
    voicesEnabled = v;
  }
  void EnableVoices(bool v) override { voicesEnabled = v; }
  bool ReadVoiceChangerOn() const override { return on; }
  // Voices 1 to 4 are kept; any other number shows as 0.
  void ShowVoice(int n) override { voice = (n >= 1 && n <= 4) ? n : 0; }
  void ShowVoiceChangerUnavailable(bool u) override { unavailable = u; }
};

}  // namespace tr527::audio::test
