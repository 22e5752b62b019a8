#pragma once
// Our audio configuration library on Linux: the entry points of AudioConfLib over the sound
// server (equaliser and voice changer filters, and the microphone when no ALSA card of the
// headset is found) and the headset card's ALSA mixer (microphone and monitoring).
// Reads answer from what was last read or written; writes are checked at once and carried out
// on a worker, newest value first, so no call waits for the server or the card.

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "audio/audio_conf_lib.h"
#include "audio/coalescing_worker.h"
#include "audio/headset_mixer.h"
#include "audio/pulse_filters.h"
#include "audio/pulse_server.h"

namespace tr527::audio {

class LinuxConfLib : public AudioConfLib {
 public:
  // The card's mixer, or null when the headset has no ALSA card here.
  using MixerFactory = std::function<std::unique_ptr<HeadsetMixer>()>;

  // Null when no sound server answers: the audio features are then missing.
  static std::unique_ptr<LinuxConfLib> Create(
      MixerFactory mixerFactory, std::chrono::milliseconds timeout = std::chrono::seconds(2));
  ~LinuxConfLib() override;

  int ConfLibInit() override;
  int CreateDeviceList() override;
  int GetDeviceCount(int dataFlow, uint32_t* count) override;
  int GetDeviceById(int dataFlow, int index, EndpointDescription* out) override;
  int PropertyControl(EndpointDescription endpoint, const wchar_t* name, void** value, void** index,
                      int operation) override;

  // Until the writes posted so far reached the server and the card.
  void Flush() { worker_.Drain(); }
  bool VoiceChangerAvailable() const { return voiceAvailable_; }

 private:
  LinuxConfLib(std::unique_ptr<PulseServer> server, MixerFactory mixerFactory);
  int Read(int flow, const std::wstring& name, wchar_t* out, size_t outChars);
  int Write(int flow, const std::wstring& name, const uint8_t* value);
  void PostEqualiser();
  void PostVoice();

  std::unique_ptr<PulseServer> server_;
  MixerFactory mixerFactory_;
  std::mutex mixerLock_;
  std::unique_ptr<HeadsetMixer> mixer_;  // under mixerLock_
  std::string sink_;
  std::string source_;
  bool voiceAvailable_ = false;
  bool eqAvailable_ = false;
  std::unique_ptr<PulseFilters> filters_;  // worker only after CreateDeviceList
  // Property values by endpoint: 0 render, 1 capture (UI thread).
  std::array<std::map<std::wstring, std::wstring>, 2> values_;
  CoalescingWorker worker_;  // last: stops before what its jobs use
};

}  // namespace tr527::audio
