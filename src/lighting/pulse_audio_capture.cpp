// The libpulse form of the capture (also served by PipeWire's pulse server). One thread runs
// a pa_mainloop: it sleeps in poll until the server sends data or an event, or until a stop
// request wakes it. Nothing polls the default output: the server's change events say when
// it moved.

#include <pulse/pulseaudio.h>

#include <atomic>
#include <span>
#include <stop_token>
#include <thread>

#include "base/debug_channel.h"
#include "lighting/audio_capture.h"

namespace tr527 {

namespace {

// Ten milliseconds of audio per fragment, which OpenStream turns into bytes for fragsize. For
// example, at 48000 Hz stereo S16LE that is 480 frames of 4 bytes, or 1920 bytes, so Readable is
// called about every 10 ms.
constexpr pa_usec_t kFragmentUsec = 10000;
// After the server went away: ask again this often (a server that comes back is found).
constexpr pa_usec_t kReconnectUsec = 3000000;

// Lives only on the mainloop thread and is the userdata of every callback it registers. Each Drop
// function unhooks the callbacks before releasing its object, so a released stream or context does
// not call back into the session.
class PulseSession {
 public:
  PulseSession(pa_mainloop* loop, std::string server, AudioCaptureEvents* events)
      : api_(pa_mainloop_get_api(loop)), server_(std::move(server)), events_(events) {}
  // The stream goes first because it was created on the context. The pending retry timer is freed
  // through the same api so it cannot fire into a destroyed session.
  ~PulseSession() {
    DropStream();
    DropContext();
    if (retry_) api_->time_free(retry_);
  }

  // Failure here never reaches the caller: a context that cannot be made or connected schedules a
  // retry. Everything after connecting happens in ContextState, so one call to Connect is enough.
  void Connect() {
    Report(CaptureState::kConnecting);
    context_ = pa_context_new(api_, "TR-527 music lighting");
    if (!context_) return ScheduleRetry();
    pa_context_set_state_callback(context_, &PulseSession::ContextState, this);
    // An empty server string passes nullptr so libpulse picks its default server.
    // PA_CONTEXT_NOAUTOSPAWN keeps it from starting a server that is not running.
    if (pa_context_connect(context_, server_.empty() ? nullptr : server_.c_str(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      DropContext();
      Report(CaptureState::kNoServer);
      ScheduleRetry();
    }
  }

 private:
  // READY subscribes to server events and asks for the default output. FAILED or TERMINATED tears
  // everything down, reports kNoServer and tries again after kReconnectUsec. The intermediate
  // connecting states need nothing.
  static void ContextState(pa_context* c, void* self) {
    auto* s = static_cast<PulseSession*>(self);
    switch (pa_context_get_state(c)) {
      case PA_CONTEXT_READY:
        pa_context_set_subscribe_callback(c, &PulseSession::ServerEvent, s);
        // Only the server facility is subscribed; a change of default sink arrives as a server
        // change. The operation handle is not needed, so it is released at once.
        pa_operation_unref(pa_context_subscribe(c, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr));
        s->AskDefaultOutput();
        break;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        s->DropStream();
        s->DropContext();
        // Clearing the remembered sink makes the next ServerInfo treat any default it sees as new,
        // even one with the same name.
        s->sink_.clear();
        s->Report(CaptureState::kNoServer);
        s->ScheduleRetry();
        break;
      default:
        break;
    }
  }

  // The facility bits are masked out of the event type; a server event of any kind leads to a
  // fresh query of the default sink.
  static void ServerEvent(pa_context*, pa_subscription_event_type_t type, uint32_t, void* self) {
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER)
      static_cast<PulseSession*>(self)->AskDefaultOutput();
  }

  void AskDefaultOutput() {
    if (!context_) return;
    pa_operation* op = pa_context_get_server_info(context_, &PulseSession::ServerInfo, this);
    if (op) pa_operation_unref(op);
  }

  // Compares the default sink name with sink_. An empty name or null info means there is no
  // output, so capture stops and kNoOutput is reported. Only a new name, or a lost stream, leads
  // to a sink lookup.
  static void ServerInfo(pa_context* c, const pa_server_info* info, void* self) {
    auto* s = static_cast<PulseSession*>(self);
    const std::string sink = info && info->default_sink_name ? info->default_sink_name : "";
    if (sink.empty()) {
      s->DropStream();
      s->sink_.clear();
      s->Report(CaptureState::kNoOutput);
      return;
    }
    if (sink == s->sink_ && s->stream_) return;  // another server change
    s->sink_ = sink;
    pa_operation* op =
        pa_context_get_sink_info_by_name(c, sink.c_str(), &PulseSession::SinkInfo, s);
    if (op) pa_operation_unref(op);
  }

  // A nonzero eol marks the end of the list or an error, so only a real entry is used.
  static void SinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self) {
    auto* s = static_cast<PulseSession*>(self);
    if (eol != 0 || !info) return;
    // An answer for a sink that is no longer the default one comes too late.
    if (!info->name || s->sink_ != info->name || !info->monitor_source_name) return;
    s->OpenStream(info->monitor_source_name, info->sample_spec);
  }

  // Captures the monitor source of the default sink as signed 16-bit little-endian at the sink's
  // own rate and channel count, so the analyser gets what the sink plays. Any earlier stream is
  // dropped first.
  void OpenStream(const std::string& source, const pa_sample_spec& sinkSpec) {
    DropStream();
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.rate = sinkSpec.rate;
    sampleFormat.channels = sinkSpec.channels;
    // A sink spec with, for example, zero channels or an unsupported rate fails here, before a
    // stream is created.
    if (!pa_sample_spec_valid(&sampleFormat)) return Report(CaptureState::kNoOutput);
    stream_ = pa_stream_new(context_, "TR-527 music lighting", &sampleFormat, nullptr);
    if (!stream_) return Report(CaptureState::kNoOutput);
    pa_stream_set_read_callback(stream_, &PulseSession::Readable, this);
    pa_stream_set_state_callback(stream_, &PulseSession::StreamState, this);
    pa_buffer_attr attr{};
    // Every attribute set to -1 is left for the server to choose; only fragsize is set.
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(kFragmentUsec, &sampleFormat));
    // PA_STREAM_ADJUST_LATENCY has the server size its buffering by fragsize. PA_STREAM_DONT_MOVE
    // makes the stream fail when its sink goes away, instead of being moved, so StreamState can
    // restart on the new default.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream_, source.c_str(), &attr, flags) < 0) {
      DropStream();
      return Report(CaptureState::kNoOutput);
    }
    // The state stays kConnecting until StreamState sees READY. Source, rate and channels are kept
    // here for that later report.
    status_ = {CaptureState::kConnecting, source, sampleFormat.rate, sampleFormat.channels};
  }

  static void StreamState(pa_stream* stream, void* self) {
    auto* s = static_cast<PulseSession*>(self);
    switch (pa_stream_get_state(stream)) {
      case PA_STREAM_READY:
        s->status_.state = CaptureState::kRunning;
        DebugPrintf("music capture: %s, %u Hz, %u channels", s->status_.source.c_str(),
                    s->status_.rate, s->status_.channels);
        s->events_->OnCaptureStatus(s->status_);
        break;
      case PA_STREAM_FAILED:
      case PA_STREAM_TERMINATED:
        // The output went away: start again on whatever is the default now.
        s->DropStream();
        // Cleared so that ServerInfo opens a stream even when the default sink keeps its name.
        s->sink_.clear();
        s->AskDefaultOutput();
        break;
      default:
        break;
    }
  }

  // Drains every fragment that is ready within a single callback. Each successful peek is paired
  // with a drop, including for a hole, or the stream would return the same fragment again.
  static void Readable(pa_stream* stream, size_t, void* self) {
    auto* s = static_cast<PulseSession*>(self);
    while (pa_stream_readable_size(stream) > 0) {
      const void* data = nullptr;
      size_t bytes = 0;
      // On a peek error, or when nothing is buffered, the loop ends without a drop.
      if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
      if (data) {
        // frame_ is reused for every fragment; the analyser overwrites it before each
        // OnSpectrumFrame.
        s->analyser_.AnalyseBytes({static_cast<const uint8_t*>(data), bytes}, s->frame_);
        s->events_->OnSpectrumFrame(s->frame_);
      }
      pa_stream_drop(stream);  // a hole (no data) is dropped as well
    }
  }

  // Keeps at most one timer pending and fires it once, kReconnectUsec after now.
  void ScheduleRetry() {
    if (retry_) return;
    retry_ = api_->time_new(api_, nullptr, &PulseSession::Retry, this);
    timeval tv{};
    api_->time_restart(retry_, pa_timeval_add(pa_gettimeofday(&tv), kReconnectUsec));
  }

  // Frees its own one-shot event and clears retry_ before Connect, so a Connect that fails again
  // can schedule a fresh retry.
  static void Retry(pa_mainloop_api* api, pa_time_event* e, const timeval*, void* self) {
    auto* s = static_cast<PulseSession*>(self);
    api->time_free(e);
    s->retry_ = nullptr;
    if (!s->context_) s->Connect();
  }

  void DropStream() {
    if (!stream_) return;
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }

  void DropContext() {
    if (!context_) return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }

  // A report without a stream carries no source, rate or channels.
  void Report(CaptureState state) {
    status_ = {state, {}, 0, 0};
    events_->OnCaptureStatus(status_);
  }

  pa_mainloop_api* api_;
  std::string server_;
  AudioCaptureEvents* events_;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_time_event* retry_ = nullptr;
  std::string sink_;
  CaptureStatus status_;
  SpectrumAnalyser analyser_;
  SpectrumFrame frame_{};
};

class PulseAudioCapture final : public AudioCapture {
 public:
  explicit PulseAudioCapture(std::string server) : server_(std::move(server)) {}
  ~PulseAudioCapture() override { Stop(); }

  bool Start(AudioCaptureEvents* events) override {
    // A second Start while running returns true and leaves the running thread alone. A null events
    // pointer returns false and starts nothing.
    if (thread_.joinable() || !events) return thread_.joinable();
    thread_ = std::jthread([this, events](std::stop_token stop) { Run(stop, events); });
    return true;
  }

  // request_stop runs the stop_callback in Run, which wakes the poll. join then waits for Run to
  // report kStopped. The reset makes the object startable again.
  void Stop() override {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();
    thread_ = {};
  }

  bool Running() const override { return thread_.joinable(); }

 private:
  // Everything libpulse does happens on this thread. The session lives in an inner block so it is
  // destroyed, while its api still works, before pa_mainloop_free.
  void Run(std::stop_token stop, AudioCaptureEvents* events) {
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) {
      events->OnCaptureStatus({CaptureState::kNoServer, {}, 0, 0});
      return;
    }
    {
      // The wake-up is the loop's one call that is safe from another thread.
      std::stop_callback wake(stop, [loop] { pa_mainloop_wakeup(loop); });
      PulseSession session(loop, server_, events);
      session.Connect();
      while (!stop.stop_requested()) {
        // block=1 sleeps in poll until there is work or a wakeup. A negative result, an error or a
        // quit, ends the loop just as a stop does.
        if (pa_mainloop_iterate(loop, 1, nullptr) < 0) break;
      }
    }
    // Sent after the session, with its stream and context, has been destroyed.
    events->OnCaptureStatus({CaptureState::kStopped, {}, 0, 0});
    pa_mainloop_free(loop);
  }

  std::string server_;
  std::jthread thread_;
};

}  // namespace

std::unique_ptr<AudioCapture> MakePulseAudioCapture(std::string server) {
  return std::make_unique<PulseAudioCapture>(std::move(server));
}

}  // namespace tr527
