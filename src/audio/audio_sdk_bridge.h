#pragma once
// What the headset keeps of the audio library: the loaded library, the render and capture
// endpoints chosen once, their features, and typed reads and writes of named properties.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_conf_lib.h"

namespace tr527::audio {

struct AudioEndpoint {
  EndpointDescription description;
  int32_t feature0 = 0;  // piece 0 of "GetSupportFeature"
  int32_t feature1 = 0;  // piece 4
  int32_t feature2 = 0;  // piece 6

  uint32_t Type() const { return description.w[1]; }
  bool Present() const { return Type() >= 1; }
};

constexpr int32_t kFeatureVoiceChanger = 0x20000;

// Feature values 0, 1, 2 from pieces 0, 4 and 6 of a comma-separated answer, empty pieces
// dropped; none with fewer than seven pieces.
std::optional<std::array<int32_t, 3>> ParseSupportFeature(const std::wstring& answer);

class AudioSdkBridge {
 public:
  // Gives the library, or null when it cannot be had (no sound server).
  using LibraryFactory = std::function<std::unique_ptr<AudioConfLib>()>;
  using MessageBox = std::function<void(const std::string&)>;

  AudioSdkBridge(LibraryFactory factory, MessageBox message);

  // 1 when the library is loaded (once; later calls keep it).
  int LoadAudioLibrary();
  bool Loaded() const { return lib_ != nullptr; }
  AudioConfLib* Library() { return lib_.get(); }

  void Tell(const std::string& text) {
    if (message_) message_(text);
  }

  void SelectAudioEndpoints();
  void QueryEndpointFeatures(AudioEndpoint& endpoint);

  // The library's call. An absent endpoint is not sent (an all-zero description would reach
  // whatever the library takes for it): -1.
  int PropertyControl(const AudioEndpoint& endpoint, const wchar_t* name, void** value,
                      void** index, int operation);

  // Typed forms over the exchange buffers. `index` none: no index reference.
  std::optional<std::wstring> Read(const AudioEndpoint& endpoint, const wchar_t* name,
                                   std::optional<int32_t> index = std::nullopt);
  std::optional<double> ReadNumber(const AudioEndpoint& endpoint, const wchar_t* name,
                                   std::optional<int32_t> index = std::nullopt);
  bool WriteInt(const AudioEndpoint& endpoint, const wchar_t* name, int32_t value,
                std::optional<int32_t> index = std::nullopt);
  bool WriteFloat(const AudioEndpoint& endpoint, const wchar_t* name, float value,
                  std::optional<int32_t> index = std::nullopt);
  // Index as several 32-bit integers ("VirtualSurroundEffectControl").
  std::optional<std::wstring> ReadWithIndexWords(const AudioEndpoint& endpoint, const wchar_t* name,
                                                 const std::vector<int32_t>& words);
  bool WriteIntWithIndexWords(const AudioEndpoint& endpoint, const wchar_t* name, int32_t value,
                              const std::vector<int32_t>& words);

  AudioEndpoint render;
  AudioEndpoint capture;

 private:
  int Call(const AudioEndpoint& endpoint, const wchar_t* name, const void* value4,
           const std::vector<int32_t>* indexWords, int operation);

  LibraryFactory factory_;
  MessageBox message_;
  std::unique_ptr<AudioConfLib> lib_;
  // The exchange buffers: value in/out and index.
  std::array<uint8_t, kPropertyBufferSize> valueBuffer_{};
  std::array<uint8_t, kPropertyBufferSize> indexBuffer_{};
};

}  // namespace tr527::audio
