/*
 * Finds the sound card whose sysfs device sits under the headset's USB device, then opens that
 * card's ALSA simple mixer. FindHeadsetCard walks class/sound and, for each cardN entry, follows
 * its device link upward until a directory holding idVendor and idProduct answers.
 * OpenAlsaHeadsetMixer attaches to "hw:N" and hands the loaded mixer to AlsaHeadsetMixer, which
 * owns the handle and closes it when destroyed. Levels cross the interface as fractions 0..1 and
 * are mapped onto each control's raw range. Capture uses the "Mic" element when it has a capture
 * volume and the "Capture" element otherwise; the monitor always uses "Mic"'s playback side.
 */
#include "audio/alsa_headset_mixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <string>

namespace tr527::audio {

namespace {
constexpr const char* kHeadsetVendor = "0c76";
constexpr const char* kHeadsetProduct = "1630";

// Reads the first whitespace-separated word and lowercases it, so "0C76" and "0c76" compare equal.
// A missing file gives an empty word, which matches no id.
std::string ReadWord(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string word;
  in >> word;
  std::transform(word.begin(), word.end(), word.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return word;
}

// Only the nearest directory holding both id files decides, so a non-matching device there ends
// the search with false instead of looking higher. The walk also stops at `stop` (the canonical
// sysfs root), at the filesystem root, or after 16 levels.
bool HasHeadsetAncestor(std::filesystem::path dir, const std::filesystem::path& stop) {
  std::error_code ec;
  // The USB device is a few levels above the sound card (interface, then device).
  for (int depth = 0; depth < 16 && !dir.empty() && dir != stop && dir != dir.root_path();
       ++depth) {
    if (std::filesystem::exists(dir / "idVendor", ec) &&
        std::filesystem::exists(dir / "idProduct", ec))
      return ReadWord(dir / "idVendor") == kHeadsetVendor &&
             ReadWord(dir / "idProduct") == kHeadsetProduct;
    dir = dir.parent_path();
  }
  return false;
}

class AlsaHeadsetMixer : public HeadsetMixer {
 public:
  // The selem id comes from alloca and lives only for this constructor, because find_selem does
  // not keep it. mic_ is kept even without a capture volume, since the monitor path uses its
  // playback side.
  explicit AlsaHeadsetMixer(snd_mixer_t* mixer) : mixer_(mixer) {
    snd_mixer_selem_id_t* id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, "Mic");
    mic_ = snd_mixer_find_selem(mixer_, id);
    if (!mic_ || !snd_mixer_selem_has_capture_volume(mic_)) {
      // Some cards name their capture control "Capture".
      snd_mixer_selem_id_set_name(id, "Capture");
      capture_ = snd_mixer_find_selem(mixer_, id);
    } else {
      capture_ = mic_;
    }
  }
  ~AlsaHeadsetMixer() override { snd_mixer_close(mixer_); }

  std::optional<MixerRange> CaptureRange() override {
    if (!capture_ || !snd_mixer_selem_has_capture_volume(capture_)) return std::nullopt;
    MixerRange r;
    snd_mixer_selem_get_capture_volume_range(capture_, &r.minimum, &r.maximum);
    return r;
  }
  std::optional<double> CaptureLevel() override {
    const auto r = CaptureRange();
    long v = 0;
    // Only the front-left channel is read, while the setters write every channel.
    if (!r || snd_mixer_selem_get_capture_volume(capture_, SND_MIXER_SCHN_FRONT_LEFT, &v) < 0)
      return std::nullopt;
    return Scalar(*r, v);
  }
  bool SetCaptureLevel(double level) override {
    const auto r = CaptureRange();
    return r && snd_mixer_selem_set_capture_volume_all(capture_, Raw(*r, level)) >= 0;
  }
  std::optional<bool> CaptureMuted() override {
    int on = 0;
    if (!capture_ || !snd_mixer_selem_has_capture_switch(capture_) ||
        snd_mixer_selem_get_capture_switch(capture_, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0)
      return std::nullopt;
    // A switch value of 0 means capture is off, so it is reported as muted.
    return on == 0;
  }
  bool SetCaptureMuted(bool muted) override {
    return capture_ && snd_mixer_selem_has_capture_switch(capture_) &&
           snd_mixer_selem_set_capture_switch_all(capture_, muted ? 0 : 1) >= 0;
  }
  std::optional<MixerRange> MonitorRange() override {
    if (!mic_ || !snd_mixer_selem_has_playback_volume(mic_)) return std::nullopt;
    MixerRange r;
    snd_mixer_selem_get_playback_volume_range(mic_, &r.minimum, &r.maximum);
    return r;
  }
  std::optional<double> MonitorLevel() override {
    const auto r = MonitorRange();
    long v = 0;
    if (!r || snd_mixer_selem_get_playback_volume(mic_, SND_MIXER_SCHN_FRONT_LEFT, &v) < 0)
      return std::nullopt;
    return Scalar(*r, v);
  }
  bool SetMonitorLevel(double level) override {
    const auto r = MonitorRange();
    return r && snd_mixer_selem_set_playback_volume_all(mic_, Raw(*r, level)) >= 0;
  }
  std::optional<bool> MonitorMuted() override {
    int on = 0;
    if (!mic_ || !snd_mixer_selem_has_playback_switch(mic_) ||
        snd_mixer_selem_get_playback_switch(mic_, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0)
      return std::nullopt;
    return on == 0;
  }
  bool SetMonitorMuted(bool muted) override {
    return mic_ && snd_mixer_selem_has_playback_switch(mic_) &&
           snd_mixer_selem_set_playback_switch_all(mic_, muted ? 0 : 1) >= 0;
  }

 private:
  // Maps a raw value into 0..1. For example, range -10..30 with v = 0 gives 10/40 = 0.25. An empty
  // or inverted range gives 0.
  static double Scalar(const MixerRange& r, long v) {
    if (r.maximum <= r.minimum) return 0.0;
    return std::clamp(double(v - r.minimum) / double(r.maximum - r.minimum), 0.0, 1.0);
  }
  // The inverse of Scalar: level 0.25 on -10..30 gives -10 + lround(10) = 0. NaN or infinity
  // becomes 0, which is the range minimum, and levels outside 0..1 are clamped.
  static long Raw(const MixerRange& r, double level) {
    level = std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
    return r.minimum + std::lround(level * double(r.maximum - r.minimum));
  }

  snd_mixer_t* mixer_;
  snd_mixer_elem_t* mic_ = nullptr;
  snd_mixer_elem_t* capture_ = nullptr;
};
}  // namespace

std::optional<int> FindHeadsetCard(const std::filesystem::path& sysfsRoot) {
  std::error_code ec;
  const std::filesystem::path sound = sysfsRoot / "class" / "sound";
  const std::filesystem::path stop = std::filesystem::canonical(sysfsRoot, ec);
  if (ec) return std::nullopt;
  // Allows one or two digits, so "card0" to "card99" match and entries such as "controlC0" are
  // skipped. This range agrees with the 0..99 check in OpenAlsaHeadsetMixer.
  static const std::regex cardName("card([0-9]{1,2})");
  // With the error_code form, a missing class/sound directory gives an empty loop and so no card.
  // The first match in directory order wins.
  for (const auto& entry : std::filesystem::directory_iterator(sound, ec)) {
    std::smatch m;
    const std::string name = entry.path().filename().string();
    if (!std::regex_match(name, m, cardName)) continue;
    const std::filesystem::path device = std::filesystem::canonical(entry.path() / "device", ec);
    if (ec) continue;
    if (HasHeadsetAncestor(device, stop)) return std::stoi(m[1].str());
  }
  return std::nullopt;
}

std::unique_ptr<HeadsetMixer> OpenAlsaHeadsetMixer(int card) {
  // Card numbers outside 0..99 are refused before any ALSA call.
  if (card < 0 || card > 99) return nullptr;
  snd_mixer_t* mixer = nullptr;
  const std::string name = "hw:" + std::to_string(card);
  if (snd_mixer_open(&mixer, 0) < 0) return nullptr;
  // Attach, register and load must all succeed. On any failure the handle is closed here, because
  // no AlsaHeadsetMixer owns it yet.
  if (snd_mixer_attach(mixer, name.c_str()) < 0 ||
      snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || snd_mixer_load(mixer) < 0) {
    snd_mixer_close(mixer);
    return nullptr;
  }
  return std::make_unique<AlsaHeadsetMixer>(mixer);
}

}  // namespace tr527::audio
