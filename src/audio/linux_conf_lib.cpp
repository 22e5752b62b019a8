/*
 * Implements the audio configuration library's entry points over a sound server connection and an
 * optional headset mixer. Create connects to the server, and CreateDeviceList then finds the
 * headset's sink and source by USB ids, picks a mixer, builds the filter manager and fills a
 * per-endpoint table of property strings. PropertyControl sends reads to that table and writes to
 * Write. Write checks the value, updates the table at once and posts the real change (equaliser,
 * voice, level or mute) to the worker under a named key. The mixer is shared with worker jobs
 * under mixerLock_, and most reads find nothing until CreateDeviceList has filled the table.
 */
#include "audio/linux_conf_lib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace tr527::audio {

namespace {
constexpr const char* kHeadsetVendor = "0c76";
constexpr const char* kHeadsetProduct = "1630";
// PropertyControl matches endpoints exactly against these two to choose table 0 or 1, and
// GetDeviceById hands them out.
constexpr EndpointDescription kRender{{0, 1, 0, 1}};
constexpr EndpointDescription kCapture{{1, 2, 0, 1}};
// The equaliser plugin's gain range in dB.
constexpr int32_t kBandMin = -48;
// Write clamps every band into this range, so a written 30 is stored as 24.
constexpr int32_t kBandMax = 24;

// Copies four bytes instead of casting, so the caller's buffer need not be aligned; native byte
// order.
int32_t IntAt(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
float FloatAt(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}
// Always six decimals: a level of 0.5 becomes "0.500000".
std::wstring Number(double v) {
  wchar_t text[64];
  std::swprintf(text, 64, L"%f", v);
  return text;
}
// Base 10; nullopt only when no digit is consumed, and trailing text is ignored, so "7abc" gives
// 7.
std::optional<long long> IntegerOf(const std::wstring& text) {
  wchar_t* end = nullptr;
  const long long v = std::wcstoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return std::nullopt;
  return v;
}

// The microphone through the sound server when the headset's card has no ALSA mixer here.
class PulseSourceMixer : public HeadsetMixer {
 public:
  PulseSourceMixer(PulseServer& server, std::string source)
      : server_(server), source_(std::move(source)) {}
  // Reports a fixed 0 … 65536 range, while CaptureLevel gives the server's level clamped to 0.0 …
  // 1.0.
  std::optional<MixerRange> CaptureRange() override { return MixerRange{0, 65536, 1}; }
  std::optional<double> CaptureLevel() override {
    const auto node = server_.Source(source_);
    if (!node) return std::nullopt;
    // Remembered for SetCaptureLevel; before any successful read it is 0 and one channel is passed
    // instead.
    channels_ = node->channels;
    return std::clamp(node->level, 0.0, 1.0);
  }
  bool SetCaptureLevel(double level) override {
    return server_.SetSourceLevel(source_, channels_ ? channels_ : 1, level);
  }
  std::optional<bool> CaptureMuted() override {
    const auto node = server_.Source(source_);
    if (!node) return std::nullopt;
    return node->muted;
  }
  bool SetCaptureMuted(bool muted) override { return server_.SetSourceMute(source_, muted); }
  // No monitoring through the server, so CreateDeviceList sets no AA properties and Write rejects
  // them.
  std::optional<MixerRange> MonitorRange() override { return std::nullopt; }
  std::optional<double> MonitorLevel() override { return std::nullopt; }
  bool SetMonitorLevel(double) override { return false; }
  std::optional<bool> MonitorMuted() override { return std::nullopt; }
  bool SetMonitorMuted(bool) override { return false; }

 private:
  PulseServer& server_;
  std::string source_;
  uint8_t channels_ = 0;
};

}  // namespace

// The constructor is private, so every instance comes from here and holds a connected server.
std::unique_ptr<LinuxConfLib> LinuxConfLib::Create(MixerFactory mixerFactory,
                                                   std::chrono::milliseconds timeout) {
  std::unique_ptr<PulseServer> server = PulseServer::Connect(timeout);
  if (!server) return nullptr;
  return std::unique_ptr<LinuxConfLib>(
      new LinuxConfLib(std::move(server), std::move(mixerFactory)));
}

LinuxConfLib::LinuxConfLib(std::unique_ptr<PulseServer> server, MixerFactory mixerFactory)
    : server_(std::move(server)), mixerFactory_(std::move(mixerFactory)) {}

LinuxConfLib::~LinuxConfLib() {
  // Our filters leave with us.
  if (filters_) {
    // Only when CreateDeviceList has run; draining makes the removal finish before the members it
    // uses are destroyed.
    worker_.Post("exit", [this] { filters_->RemoveOurFilters(); });
    worker_.Drain();
  }
}

int LinuxConfLib::ConfLibInit() { return server_ ? 0 : 1; }

int LinuxConfLib::CreateDeviceList() {
  // Lets jobs from an earlier device list finish before mixer_ and filters_ are replaced under
  // them.
  worker_.Drain();
  const auto sink = server_->FindSinkByUsb(kHeadsetVendor, kHeadsetProduct);
  const auto source = server_->FindSourceByUsb(kHeadsetVendor, kHeadsetProduct);
  sink_ = sink ? sink->name : "";
  source_ = source ? source->name : "";
  // Each feature needs both its headset node and its plugin file on disk.
  eqAvailable_ = !sink_.empty() && LadspaPluginPresent("caps");
  voiceAvailable_ = !source_.empty() && LadspaPluginPresent("pitch_scale_1193");
  {
    std::lock_guard lock(mixerLock_);
    mixer_ = mixerFactory_ ? mixerFactory_() : nullptr;
    // The factory's mixer wins; the server fallback only exists when a headset source was found.
    if (!mixer_ && !source_.empty()) mixer_ = std::make_unique<PulseSourceMixer>(*server_, source_);
  }
  filters_ = std::make_unique<PulseFilters>(*server_, sink_, source_);
  // Clears filters with our names left on the server before any new one is made.
  worker_.Post("cleanup", [this] { filters_->RemoveOurFilters(); });
  // Every value written before is dropped; only what follows is seeded again.
  for (auto& v : values_) v.clear();
  values_[0][L"GetSupportFeature"] = L"0,0,0,0,0,0,0";
  values_[1][L"GetSupportFeature"] =
      std::to_wstring(voiceAvailable_ ? 0x20000 : 0) + L",0,0,0,0,0,0";
  // Held for the rest of the function, across every mixer query.
  std::lock_guard lock(mixerLock_);
  if (!mixer_) return 0;
  auto& c = values_[1];
  if (const auto r = mixer_->CaptureRange()) {
    c[L"GetMaxVol"] = std::to_wstring(r->maximum);
    c[L"GetMinVol"] = std::to_wstring(r->minimum);
    c[L"GetVolStep"] = std::to_wstring(r->step);
    if (const auto level = mixer_->CaptureLevel()) {
      c[L"VolumeScalarControl"] = Number(*level);
      // The raw value is min + level × span: range 0 … 65536 at level 0.5 gives 32768.000000.
      c[L"VolumeControl"] = Number(double(r->minimum) + *level * double(r->maximum - r->minimum));
    }
  }
  if (const auto muted = mixer_->CaptureMuted()) c[L"MuteControl"] = *muted ? L"1" : L"0";
  // Monitoring properties, mute included, only exist when the mixer reports a monitor range.
  if (const auto r = mixer_->MonitorRange()) {
    c[L"GetAAMaxVol"] = std::to_wstring(r->maximum);
    c[L"GetAAMinVol"] = std::to_wstring(r->minimum);
    c[L"GetAAVolStep"] = std::to_wstring(r->step);
    if (const auto level = mixer_->MonitorLevel()) {
      c[L"AAVolumeScalarControl"] = Number(*level);
      c[L"AAVolumeControl"] = Number(double(r->minimum) + *level * double(r->maximum - r->minimum));
    }
    if (const auto muted = mixer_->MonitorMuted()) c[L"AAMuteControl"] = *muted ? L"1" : L"0";
  }
  return 0;
}

// Fails only on a null count; a render device counts once a sink was found, a capture device once
// a source or a mixer exists, and unknown flows count 0.
int LinuxConfLib::GetDeviceCount(int dataFlow, uint32_t* count) {
  if (!count) return -1;
  if (dataFlow == kDataFlowRender) {
    *count = sink_.empty() ? 0 : 1;
  } else if (dataFlow == kDataFlowCapture) {
    std::lock_guard lock(mixerLock_);
    *count = (!source_.empty() || mixer_) ? 1 : 0;
  } else {
    *count = 0;
  }
  return 0;
}

int LinuxConfLib::GetDeviceById(int dataFlow, int index, EndpointDescription* out) {
  // Only index 0 exists; the fixed endpoint is handed out even when the count is 0.
  if (!out || index != 0) return -1;
  if (dataFlow == kDataFlowRender)
    *out = kRender;
  else if (dataFlow == kDataFlowCapture)
    *out = kCapture;
  else
    return -1;
  return 0;
}

int LinuxConfLib::PropertyControl(EndpointDescription endpoint, const wchar_t* name, void** value,
                                  void** /*index*/, int operation) {
  // The index argument is ignored; value must point to a non-null buffer.
  if (!name || !value || !*value) return -1;
  int flow;
  if (endpoint == kRender)
    flow = 0;
  else if (endpoint == kCapture)
    flow = 1;
  else
    return -1;
  auto* buffer = static_cast<uint8_t*>(*value);
  if (operation == kOperationRead)
    return Read(flow, name, reinterpret_cast<wchar_t*>(buffer),
                kPropertyBufferSize / sizeof(wchar_t));
  if (operation == kOperationWrite) return Write(flow, name, buffer);
  return -1;
}

int LinuxConfLib::Read(int flow, const std::wstring& name, wchar_t* out, size_t outChars) {
  const auto& values = values_[size_t(flow)];
  const auto it = values.find(name);
  if (it == values.end() || outChars == 0) return -1;
  // Truncates to leave room for the terminator: with outChars 4, "0.500000" reads as "0.5".
  const size_t n = std::min(it->second.size(), outChars - 1);
  std::wmemcpy(out, it->second.data(), n);
  out[n] = L'\0';
  return 0;
}

// The first four bytes of value are taken as an int32, or as a float for level names; any name not
// handled below returns -1.
int LinuxConfLib::Write(int flow, const std::wstring& name, const uint8_t* value) {
  auto& values = values_[size_t(flow)];
  if (flow == 0) {
    if (name == L"Enable_EQ_GFX") {
      if (!eqAvailable_) return -1;
      values[name] = IntAt(value) ? L"1" : L"0";
      PostEqualiser();
      return 0;
    }
    if (name.rfind(L"EQ_Slider", 0) == 0) {
      // The text after the nine characters of "EQ_Slider" must parse to 1 … 10.
      const auto band = IntegerOf(name.substr(9));
      if (!band || *band < 1 || *band > 10 || !eqAvailable_) return -1;
      values[name] = std::to_wstring(std::clamp(IntAt(value), kBandMin, kBandMax));
      // PostEqualiser reads all ten bands back from the table, so each write sends the full set.
      PostEqualiser();
      return 0;
    }
    if (name == L"Enable_RFX_GFX" || name == L"RFX_ENVIRONMENT" || name == L"RFX_ROOMSIZE" ||
        name == L"VirtualSurroundEffectControl") {
      values[name] = std::to_wstring(IntAt(value));  // kept, no filter behind them
      return 0;
    }
    return -1;
  }
  if (name == L"Enable_MAGICVOICE" || name == L"MagicVoice_Selection") {
    if (!voiceAvailable_) return -1;
    const int32_t v = IntAt(value);
    // Selection is kept in 0 … 3; the enable flag is stored as 0 or 1.
    if (name == L"MagicVoice_Selection" && (v < 0 || v > 3)) return -1;
    values[name] = std::to_wstring(name == L"Enable_MAGICVOICE" ? (v ? 1 : 0) : v);
    PostVoice();
    return 0;
  }
  if (name == L"Enable_MICECHO" || name == L"Enable_ENC_LFX") {
    // Stored only; nothing on the server or card changes.
    values[name] = std::to_wstring(IntAt(value));
    return 0;
  }
  // Held until return; posted jobs take the lock again on the worker.
  std::lock_guard lock(mixerLock_);
  if (!mixer_) return -1;
  const bool capture =
      name == L"VolumeScalarControl" || name == L"VolumeControl" || name == L"MuteControl";
  const bool monitor =
      name == L"AAVolumeScalarControl" || name == L"AAVolumeControl" || name == L"AAMuteControl";
  if (!capture && !monitor) return -1;
  const std::optional<MixerRange> range = capture ? mixer_->CaptureRange() : mixer_->MonitorRange();
  // A range is needed even for mutes, so AA names fail when the card has no monitoring path.
  if (!range) return -1;
  const std::string key = capture ? "capture" : "monitor";
  if (name == L"MuteControl" || name == L"AAMuteControl") {
    const bool muted = IntAt(value) != 0;
    values[name] = muted ? L"1" : L"0";
    // Keyed per path and kind, so capture and monitor mutes each keep only their newest value.
    worker_.Post(key + "-mute", [this, capture, muted] {
      std::lock_guard l(mixerLock_);
      if (mixer_) capture ? mixer_->SetCaptureMuted(muted) : mixer_->SetMonitorMuted(muted);
    });
    return 0;
  }
  double level = FloatAt(value);
  // Infinities and NaN are refused before anything is stored.
  if (!std::isfinite(level)) return -1;
  if (name == L"VolumeControl" || name == L"AAVolumeControl") {
    const double span = double(range->maximum - range->minimum);
    // A raw value becomes a fraction: range -10 … 10 and value 5 give 0.75; an empty span gives 0.
    level = span > 0 ? (level - double(range->minimum)) / span : 0.0;
  }
  level = std::clamp(level, 0.0, 1.0);
  const std::wstring prefix = capture ? L"" : L"AA";
  // Both forms are rewritten so reading either one afterwards agrees with the other.
  values[prefix + L"VolumeScalarControl"] = Number(level);
  values[prefix + L"VolumeControl"] =
      Number(double(range->minimum) + level * double(range->maximum - range->minimum));
  worker_.Post(key + "-level", [this, capture, level] {
    std::lock_guard l(mixerLock_);
    if (mixer_) capture ? mixer_->SetCaptureLevel(level) : mixer_->SetMonitorLevel(level);
  });
  return 0;
}

void LinuxConfLib::PostEqualiser() {
  const auto& values = values_[0];
  // A missing or unparsable value counts as 0.
  auto number = [&](const std::wstring& name) {
    const auto it = values.find(name);
    return it == values.end() ? 0 : int32_t(IntegerOf(it->second).value_or(0));
  };
  const bool on = number(L"Enable_EQ_GFX") != 0;
  std::array<int32_t, 10> bands{};
  for (int i = 0; i < 10; ++i) bands[size_t(i)] = number(L"EQ_Slider" + std::to_wstring(i + 1));
  // The state and bands are copied into the job, so later writes do not change a job already
  // posted.
  worker_.Post("equaliser", [this, on, bands] { filters_->ApplyEqualiser(on, bands); });
}

void LinuxConfLib::PostVoice() {
  const auto& values = values_[1];
  auto number = [&](const std::wstring& name) {
    const auto it = values.find(name);
    return it == values.end() ? 0 : int(IntegerOf(it->second).value_or(0));
  };
  const bool on = number(L"Enable_MAGICVOICE") != 0;
  // Selection 0 … 3 becomes voice 1 … 4 for VoicePitch; with no selection stored, voice 1 is used.
  const int voice = number(L"MagicVoice_Selection") + 1;
  worker_.Post("voice", [this, on, voice] { filters_->ApplyVoice(on, voice); });
}

}  // namespace tr527::audio
