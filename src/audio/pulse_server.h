#pragma once
// A blocking connection to the desktop's sound server (PulseAudio, or PipeWire's pulse server)
// over libpulse's threaded main loop. Every call waits for the server's answer: call it from a
// worker, never from the UI thread. The server is found through PULSE_SERVER or the defaults.

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tr527::audio {

struct PulseModule {
  uint32_t index = 0;
  std::string name;
  std::string argument;
};

struct PulseNode {
  std::string name;
  uint8_t channels = 0;
  double level = 0.0;  // average of the channels, 1.0 = normal
  bool muted = false;
};

class PulseServer {
 public:
  // Null when no server answers within `timeout`.
  static std::unique_ptr<PulseServer> Connect(std::chrono::milliseconds timeout);
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  std::vector<PulseModule> Modules();
  std::optional<uint32_t> LoadModule(const std::string& name, const std::string& argument);
  bool UnloadModule(uint32_t index);
  std::optional<std::string> DefaultSink();
  bool SetDefaultSink(const std::string& name);
  // The first sink / source whose device.vendor.id and device.product.id are the given ids
  // (monitor sources are skipped).
  std::optional<PulseNode> FindSinkByUsb(const std::string& vendor, const std::string& product);
  std::optional<PulseNode> FindSourceByUsb(const std::string& vendor, const std::string& product);
  std::optional<PulseNode> Source(const std::string& name);
  bool SetSourceLevel(const std::string& name, uint8_t channels, double level);
  bool SetSourceMute(const std::string& name, bool muted);

 private:
  PulseServer() = default;
  bool Wait(pa_operation* op);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
};

}  // namespace tr527::audio
