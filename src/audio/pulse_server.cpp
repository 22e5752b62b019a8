/*
 * Turns libpulse's asynchronous requests into blocking calls. Each method builds a Reply on its
 * stack and takes the threaded main loop's lock. It starts one request whose file-local callback
 * fills the Reply and signals the loop, and Wait sleeps on the loop until the request stops
 * running. Connect starts the loop thread and waits until the context is ready, so every other
 * method relies on a ready connection. pa_threaded_mainloop_wait releases the lock while sleeping,
 * so the callbacks on the loop thread and the waiting caller take turns on the Reply. The
 * destructor stops the loop before it disconnects and frees the context.
 */
#include "audio/pulse_server.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace tr527::audio {

namespace {

// The result of one request, shared by its callback and the caller. loop is what the callback
// signals. ok starts false, so an answer that never came counts as a failure. When vendor is
// non-empty, vendor and product filter the sink and source listings.
struct Reply {
  pa_threaded_mainloop* loop;
  bool ok = false;
  uint32_t index = PA_INVALID_INDEX;
  std::vector<PulseModule> modules;
  std::vector<PulseNode> nodes;
  std::string text;
  std::string vendor;
  std::string product;
};

// Wakes the caller blocked in Wait. This runs on the loop thread, which holds the lock during
// callbacks.
void Signal(Reply* r) { pa_threaded_mainloop_signal(r->loop, 0); }

// libpulse passes a nonzero success when the server carried the request out.
void OnSuccess(pa_context*, int success, void* data) {
  auto* r = static_cast<Reply*>(data);
  r->ok = success != 0;
  Signal(r);
}

// The answer to a module load. PA_INVALID_INDEX means the server refused the module, so ok is
// false.
void OnIndex(pa_context*, uint32_t index, void* data) {
  auto* r = static_cast<Reply*>(data);
  r->index = index;
  r->ok = index != PA_INVALID_INDEX;
  Signal(r);
}

// List callbacks run once per entry and then once more with eol set. A positive eol is a normal
// end and a negative one a failed listing. Only that last call signals the waiting caller.
void OnModule(pa_context*, const pa_module_info* info, int eol, void* data) {
  auto* r = static_cast<Reply*>(data);
  if (eol) {
    r->ok = eol > 0;
    Signal(r);
    return;
  }
  // A null name or argument is stored as "", so later searches never meet a null.
  if (info)
    r->modules.push_back(
        {info->index, info->name ? info->name : "", info->argument ? info->argument : ""});
}

// The ids are compared case-insensitively, so "0a1b" matches "0A1B". A device lacking either
// property never matches.
bool MatchesUsb(const pa_proplist* props, const Reply* r) {
  const char* v = pa_proplist_gets(props, "device.vendor.id");
  const char* p = pa_proplist_gets(props, "device.product.id");
  return v && p && strcasecmp(v, r->vendor.c_str()) == 0 && strcasecmp(p, r->product.c_str()) == 0;
}

// The level is the channel average over PA_VOLUME_NORM. For example, an average of 32768 against a
// norm of 65536 gives 0.5.
PulseNode Node(const char* name, const pa_cvolume& volume, int mute) {
  PulseNode n;
  n.name = name ? name : "";
  n.channels = volume.channels;
  n.level = double(pa_cvolume_avg(&volume)) / double(PA_VOLUME_NORM);
  n.muted = mute != 0;
  return n;
}

void OnSink(pa_context*, const pa_sink_info* info, int eol, void* data) {
  auto* r = static_cast<Reply*>(data);
  if (eol) {
    r->ok = eol > 0;
    Signal(r);
    return;
  }
  // An empty vendor means no filter, so every sink is kept.
  if (info && (r->vendor.empty() || MatchesUsb(info->proplist, r)))
    r->nodes.push_back(Node(info->name, info->volume, info->mute));
}

void OnSource(pa_context*, const pa_source_info* info, int eol, void* data) {
  auto* r = static_cast<Reply*>(data);
  if (eol) {
    r->ok = eol > 0;
    Signal(r);
    return;
  }
  // Monitor sources are dropped even when no USB filter is set. Looking up a monitor by name
  // through Source therefore finds nothing.
  if (info && info->monitor_of_sink == PA_INVALID_INDEX &&
      (r->vendor.empty() || MatchesUsb(info->proplist, r)))
    r->nodes.push_back(Node(info->name, info->volume, info->mute));
}

// Only the default sink's name is kept. A server reporting no default sink leaves text as "" while
// ok is still true.
void OnServer(pa_context*, const pa_server_info* info, void* data) {
  auto* r = static_cast<Reply*>(data);
  if (info && info->default_sink_name) r->text = info->default_sink_name;
  r->ok = info != nullptr;
  Signal(r);
}

// Connect passes the loop itself as data, not a Reply. Any state change wakes its wait.
void OnState(pa_context*, void* data) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(data), 0);
}

// Holds the threaded main loop's lock for a scope. Calls on the context need it, and Wait's
// pa_threaded_mainloop_wait gives it up while sleeping.
class Lock {
 public:
  explicit Lock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~Lock() { pa_threaded_mainloop_unlock(loop_); }

 private:
  pa_threaded_mainloop* loop_;
};

}  // namespace

// The order matters: the state callback is set before connecting so no state change is missed, and
// the loop thread starts only after that. Each early null return destroys s, and the destructor
// frees whatever had been made.
std::unique_ptr<PulseServer> PulseServer::Connect(std::chrono::milliseconds timeout) {
  std::unique_ptr<PulseServer> s(new PulseServer);
  s->loop_ = pa_threaded_mainloop_new();
  if (!s->loop_) return nullptr;
  s->context_ = pa_context_new(pa_threaded_mainloop_get_api(s->loop_), "TR-527");
  if (!s->context_) return nullptr;
  pa_context_set_state_callback(s->context_, OnState, s->loop_);
  // With NOAUTOSPAWN an absent server is not started; Connect just fails.
  if (pa_context_connect(s->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return nullptr;
  if (pa_threaded_mainloop_start(s->loop_) < 0) return nullptr;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  Lock lock(s->loop_);
  for (;;) {
    const pa_context_state_t state = pa_context_get_state(s->context_);
    if (state == PA_CONTEXT_READY) break;
    // PA_CONTEXT_IS_GOOD is false for the failed and terminated states. A refused connection
    // therefore ends at once instead of waiting out the deadline.
    if (!PA_CONTEXT_IS_GOOD(state) || std::chrono::steady_clock::now() >= deadline) {
      pa_context_disconnect(s->context_);
      return nullptr;  // the destructor stops the loop after the lock is gone
    }
    // State changes wake this; a server that never answers is caught by the deadline
    // because libpulse gives up connecting after its own time-out and changes state.
    pa_threaded_mainloop_wait(s->loop_);
  }
  return s;
}

// Stopping the loop thread first means no callback runs during the disconnect. Clearing the state
// callback keeps OnState from being called with a loop that is about to be freed.
PulseServer::~PulseServer() {
  if (loop_) pa_threaded_mainloop_stop(loop_);
  if (context_) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  if (loop_) pa_threaded_mainloop_free(loop_);
}

// The caller must hold the loop lock. A null op, meaning libpulse could not send the request, is
// false. When the context dies mid-request the op is cancelled, because no callback would come to
// wake the loop. The result is true only for DONE; callers check r.ok too, since DONE only says
// the callback ran.
bool PulseServer::Wait(pa_operation* op) {
  if (!op) return false;
  while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
      pa_operation_cancel(op);
      break;
    }
    pa_threaded_mainloop_wait(loop_);
  }
  const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
  pa_operation_unref(op);
  return done;
}

// There is no failure result: a listing that breaks off returns whatever modules had arrived,
// possibly none.
std::vector<PulseModule> PulseServer::Modules() {
  Reply r{loop_};
  Lock lock(loop_);
  Wait(pa_context_get_module_info_list(context_, OnModule, &r));
  return r.modules;
}

std::optional<uint32_t> PulseServer::LoadModule(const std::string& name,
                                                const std::string& argument) {
  Reply r{loop_};
  Lock lock(loop_);
  // Both checks are needed. Wait covers the request itself, and ok covers the server refusing the
  // module.
  if (!Wait(pa_context_load_module(context_, name.c_str(), argument.c_str(), OnIndex, &r)) || !r.ok)
    return std::nullopt;
  return r.index;
}

bool PulseServer::UnloadModule(uint32_t index) {
  Reply r{loop_};
  Lock lock(loop_);
  return Wait(pa_context_unload_module(context_, index, OnSuccess, &r)) && r.ok;
}

std::optional<std::string> PulseServer::DefaultSink() {
  Reply r{loop_};
  Lock lock(loop_);
  if (!Wait(pa_context_get_server_info(context_, OnServer, &r)) || !r.ok) return std::nullopt;
  return r.text;
}

bool PulseServer::SetDefaultSink(const std::string& name) {
  Reply r{loop_};
  Lock lock(loop_);
  return Wait(pa_context_set_default_sink(context_, name.c_str(), OnSuccess, &r)) && r.ok;
}

// This takes the first match in the order the server lists its sinks.
std::optional<PulseNode> PulseServer::FindSinkByUsb(const std::string& vendor,
                                                    const std::string& product) {
  Reply r{loop_};
  r.vendor = vendor;
  r.product = product;
  Lock lock(loop_);
  if (!Wait(pa_context_get_sink_info_list(context_, OnSink, &r)) || r.nodes.empty())
    return std::nullopt;
  return r.nodes.front();
}

std::optional<PulseNode> PulseServer::FindSourceByUsb(const std::string& vendor,
                                                      const std::string& product) {
  Reply r{loop_};
  r.vendor = vendor;
  r.product = product;
  Lock lock(loop_);
  if (!Wait(pa_context_get_source_info_list(context_, OnSource, &r)) || r.nodes.empty())
    return std::nullopt;
  return r.nodes.front();
}

// vendor stays empty, so only monitor sources are filtered out here.
std::optional<PulseNode> PulseServer::Source(const std::string& name) {
  Reply r{loop_};
  Lock lock(loop_);
  if (!Wait(pa_context_get_source_info_by_name(context_, name.c_str(), OnSource, &r)) ||
      r.nodes.empty())
    return std::nullopt;
  return r.nodes.front();
}

bool PulseServer::SetSourceLevel(const std::string& name, uint8_t channels, double level) {
  // pa_cvolume_set needs 1 to PA_CHANNELS_MAX channels, and a non-finite level is rejected before
  // lround. The level is clamped to 0 to 1, so it never goes above normal. For example, 0.25 with
  // a norm of 65536 sets 16384 on every channel.
  if (channels == 0 || channels > PA_CHANNELS_MAX || !std::isfinite(level)) return false;
  pa_cvolume volume;
  pa_cvolume_set(
      &volume, channels,
      static_cast<pa_volume_t>(std::lround(std::clamp(level, 0.0, 1.0) * PA_VOLUME_NORM)));
  Reply r{loop_};
  Lock lock(loop_);
  return Wait(pa_context_set_source_volume_by_name(context_, name.c_str(), &volume, OnSuccess,
                                                   &r)) &&
         r.ok;
}

// The mute flag goes to libpulse as 1 or 0.
bool PulseServer::SetSourceMute(const std::string& name, bool muted) {
  Reply r{loop_};
  Lock lock(loop_);
  return Wait(pa_context_set_source_mute_by_name(context_, name.c_str(), muted ? 1 : 0, OnSuccess,
                                                 &r)) &&
         r.ok;
}

}  // namespace tr527::audio
