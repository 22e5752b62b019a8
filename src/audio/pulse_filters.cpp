/*
 * Builds and removes sound-server modules for the headset's equaliser and voice changer. The
 * equaliser is one LADSPA sink over the headset sink and is replaced by a fresh one on each
 * change. The voice changer is a chain of four modules, loaded in order and unloaded in reverse.
 * The module indices in eqModule_ and voiceModules_ are how later calls know what to unload, and
 * RemoveOurFilters also finds modules by the sink and source names in their arguments.
 */
#include "audio/pulse_filters.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace tr527::audio {

namespace {
constexpr const char* kEqPlugin = "caps";
constexpr const char* kEqLabel = "Eq10X2";
constexpr const char* kPitchPlugin = "pitch_scale_1193";
constexpr const char* kPitchLabel = "pitchScale";

// A description as a sink or source property: the property list in single quotes, its
// value in double quotes.
std::string Described(const std::string& text) { return "'device.description=\"" + text + "\"'"; }
}  // namespace

// Voices 1 … 4 have a pitch factor; any other number gives nullopt, which ApplyVoice treats as
// off.
std::optional<double> VoicePitch(int voice) {
  switch (voice) {
    case 1:
      return 0.75;
    case 2:
      return 1.5;
    case 3:
      return 0.55;
    case 4:
      return 1.9;
    default:
      return std::nullopt;
  }
}

bool LadspaPluginPresent(const std::string& file) {
  std::vector<std::string> folders;
  // LADSPA_PATH folders come first, empty entries skipped, then the fixed folders; an error from
  // exists counts as absent.
  if (const char* path = std::getenv("LADSPA_PATH")) {
    std::stringstream in(path);
    std::string folder;
    while (std::getline(in, folder, ':'))
      if (!folder.empty()) folders.push_back(folder);
  }
  for (const char* f : {"/usr/lib/ladspa", "/usr/local/lib/ladspa",
                        "/usr/lib/x86_64-linux-gnu/ladspa", "/usr/lib/aarch64-linux-gnu/ladspa"})
    folders.emplace_back(f);
  std::error_code ec;
  for (const std::string& folder : folders)
    if (std::filesystem::exists(std::filesystem::path(folder) / (file + ".so"), ec)) return true;
  return false;
}

void PulseFilters::RemoveOurFilters() {
  for (const PulseModule& m : server_.Modules()) {
    const std::string& a = m.argument;
    // Matches by substring of the module argument, so any module naming one of our sinks or
    // sources goes.
    if (a.find(kEqSinkPrefix) != std::string::npos || a.find(kVoiceBusSink) != std::string::npos ||
        a.find(kVoiceFxSink) != std::string::npos || a.find(kVoiceSource) != std::string::npos)
      server_.UnloadModule(m.index);
  }
  eqModule_.reset();
  voiceModules_.fill(std::nullopt);
}

bool PulseFilters::ApplyEqualiser(bool on, const std::array<int32_t, 10>& bands) {
  if (!on) {
    // Switching off also gives back the default sink remembered when the first filter was made.
    if (!eqModule_) return true;
    const bool ok = server_.UnloadModule(*eqModule_);
    eqModule_.reset();
    if (defaultBeforeEq_) server_.SetDefaultSink(*defaultBeforeEq_);
    defaultBeforeEq_.reset();
    return ok;
  }
  if (sink_.empty()) return false;
  // A new filter beside the old one, then the old one goes: the streams move over to the new
  // default sink instead of falling back to the bare headset in between.
  const std::string name = std::string(kEqSinkPrefix) + "_" + std::to_string(eqGeneration_ % 2);
  std::ostringstream args;
  args << "sink_name=" << name << " sink_properties=" << Described("Headset equaliser")
       << " master=" << sink_ << " plugin=" << kEqPlugin << " label=" << kEqLabel << " control=";
  for (size_t i = 0; i < bands.size(); ++i) args << (i ? "," : "") << bands[i];
  // Recorded only before the first filter, so a swap never remembers our own equaliser sink as the
  // default.
  if (!eqModule_) defaultBeforeEq_ = server_.DefaultSink();
  const std::optional<uint32_t> loaded = server_.LoadModule("module-ladspa-sink", args.str());
  // On failure the old filter and the default sink stay as they were.
  if (!loaded) return false;
  ++eqGeneration_;
  server_.SetDefaultSink(name);
  if (eqModule_) server_.UnloadModule(*eqModule_);
  eqModule_ = loaded;
  eqSinkName_ = name;
  return true;
}

void PulseFilters::UnloadVoice() {
  // The loopback first, so nothing plays into a half-removed chain.
  for (int i = 3; i >= 0; --i) {
    if (voiceModules_[size_t(i)]) server_.UnloadModule(*voiceModules_[size_t(i)]);
    voiceModules_[size_t(i)].reset();
  }
}

bool PulseFilters::ApplyVoice(bool on, int voice) {
  // The chain is always rebuilt from scratch; off or an unknown voice only removes it.
  UnloadVoice();
  const std::optional<double> pitch = VoicePitch(voice);
  if (!on || !pitch) return true;
  if (source_.empty()) return false;
  std::ostringstream fx;
  fx << "sink_name=" << kVoiceFxSink << " master=" << kVoiceBusSink << " plugin=" << kPitchPlugin
     << " label=" << kPitchLabel << " control=" << *pitch;
  // A null sink as bus, the pitch sink feeding that bus, a source remapped from the bus monitor,
  // and a loopback from the headset microphone into the pitch sink.
  const std::string steps[4][2] = {
      {"module-null-sink", std::string("sink_name=") + kVoiceBusSink +
                               " sink_properties=" + Described("Voice changer")},
      {"module-ladspa-sink", fx.str()},
      {"module-remap-source",
       std::string("source_name=") + kVoiceSource + " master=" + kVoiceBusSink +
           ".monitor source_properties=" + Described("Quillet HS6533 Voice")},
      {"module-loopback", "source=" + source_ + " sink=" + kVoiceFxSink +
                              " source_dont_move=true sink_dont_move=true latency_msec=20"},
  };
  for (size_t i = 0; i < 4; ++i) {
    voiceModules_[i] = server_.LoadModule(steps[i][0], steps[i][1]);
    if (!voiceModules_[i]) {
      // A failed step unloads the steps already loaded, so no partial chain remains.
      UnloadVoice();
      return false;
    }
  }
  return true;
}

}  // namespace tr527::audio
