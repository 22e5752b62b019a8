#pragma once
// Our filters in the sound server: the ten-band equaliser as a LADSPA sink on the headset's
// sink (the default sink while it is on), and the voice changer, a pitch shifter on the
// headset's microphone offered as a source named after the product. Every module we load
// carries one of our names, so those left by an earlier run are found and removed.
// Blocking: call from a worker.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "audio/pulse_server.h"

namespace tr527::audio {

inline constexpr const char* kEqSinkPrefix = "tr527_headset_eq";
inline constexpr const char* kVoiceBusSink = "tr527_headset_voice_bus";
inline constexpr const char* kVoiceFxSink = "tr527_headset_voice_fx";
inline constexpr const char* kVoiceSource = "Quillet_HS6533_Voice";

// The pitch factor of voices 1 … 4 (deep, high, very deep, very high); none for others.
std::optional<double> VoicePitch(int voice);
// The equaliser plugin and the pitch plugin are installed (LADSPA_PATH or the usual folders).
bool LadspaPluginPresent(const std::string& file);

class PulseFilters {
 public:
  PulseFilters(PulseServer& server, std::string headsetSink, std::string headsetSource)
      : server_(server), sink_(std::move(headsetSink)), source_(std::move(headsetSource)) {}

  // Every module whose arguments name one of our sinks or sources.
  void RemoveOurFilters();
  // On: the filter with these bands (dB), default sink; off: removed, the default sink it
  // replaced comes back. True when the server took it.
  bool ApplyEqualiser(bool on, const std::array<int32_t, 10>& bands);
  bool ApplyVoice(bool on, int voice);
  const std::string& HeadsetSink() const { return sink_; }
  const std::string& HeadsetSource() const { return source_; }

 private:
  void UnloadVoice();

  PulseServer& server_;
  std::string sink_;
  std::string source_;
  std::optional<uint32_t> eqModule_;
  std::string eqSinkName_;
  int eqGeneration_ = 0;
  std::optional<std::string> defaultBeforeEq_;
  std::array<std::optional<uint32_t>, 4> voiceModules_;
};

}  // namespace tr527::audio
