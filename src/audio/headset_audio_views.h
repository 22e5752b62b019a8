#pragma once
// What the headset's audio logic does to its two pages; the Qt pages implement these, tests
// give fakes. Readers return the given default when the control is missing.

#include <string>

namespace tr527::audio {

class Voice6533View {
 public:
  virtual ~Voice6533View() = default;
  virtual void ShowEqChoice(int n) = 0;
  virtual void EnableCustomEq(bool on) = 0;
  virtual void ShowBand(int i, int value) = 0;
  virtual int ReadBand(int i) const = 0;
  virtual void ShowMicOn(bool on) = 0;
  virtual void ShowMonitorOn(bool on) = 0;
  virtual void ShowMicLevel(int value) = 0;
  virtual int ReadMicLevel() const = 0;
  virtual void ShowMonitorLevel(int value) = 0;
  virtual int ReadMonitorLevel() const = 0;
  virtual void ShowCustomName(const std::string& text) = 0;
  virtual std::string ReadCustomName() const = 0;
  virtual void AddCustomName(const std::string& text) = 0;
  virtual void SelectCustomName(int k) = 0;
  virtual int CustomNameIndex() const = 0;
  virtual int CustomNameCount() const = 0;
  virtual std::string CustomNameAt(int k) const = 0;
  virtual void RemoveCustomName(int k) = 0;
  virtual void ClearCustomNames() = 0;
  // No sound server: the page says so and takes no input.
  virtual void ShowAudioUnavailable(bool unavailable) = 0;
};

class MagicView {
 public:
  virtual ~MagicView() = default;
  virtual void ShowVoiceChangerOn(bool on) = 0;
  virtual void EnableVoices(bool on) = 0;
  virtual bool ReadVoiceChangerOn() const = 0;
  virtual void ShowVoice(int n) = 0;
  // The voice changer cannot be had (no sound server or no pitch filter).
  virtual void ShowVoiceChangerUnavailable(bool unavailable) = 0;
};

}  // namespace tr527::audio
