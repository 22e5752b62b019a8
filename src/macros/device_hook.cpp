/*
 * Turns captured input events into named hook messages. CDeviceHook starts a window source, then
 * the first global source that starts. Each source gets a sink tagged with a session number, and
 * the sink either calls Deliver directly or hands it to poster_ to run later. Deliver drops events
 * from older sessions, from the window while a global source is active, of a disabled kind, or
 * with no message for the mode, and passes the rest to receiver_.
 */
#include "macros/device_hook.h"

#include <chrono>

#include "base/debug_channel.h"

namespace tr527::macros {

int64_t SteadyMs() {
  // Milliseconds since the steady clock's epoch; only differences between two calls mean anything.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

namespace {

// Entries with mode 0 are never chosen by HookMessageFor; they appear only through
// HookMessageNames.
constexpr HookMessageName kNames[] = {
    {"WM_HOOK_KEY_SINGLEKEY_MSG", kModeSingleKey, false},
    {"WM_HOOK_KEY_HITKEY_MSG", kModeHitKey, false},
    {"WM_HOOK_KEY_KBMACRO_MSG", kModeMacroAppend, false},
    {"WM_HOOK_KEY_KBMACROPREVIOUS_MSG", kModeMacroBefore, false},
    {"WM_HOOK_KEY_KBMACROLATER_MSG", kModeMacroAfter, false},
    {"WM_HOOK_KEY_KBMACROSINGLE_MSG", kModeMacroReplace, false},
    {"WM_HOOK_KEY_MSMACRO_MSG", kModeMacroAppend, true},
    {"WM_HOOK_KEY_MSMACROPREVIOUS_MSG", kModeMacroBefore, true},
    {"WM_HOOK_KEY_MSMACROLATER_MSG", kModeMacroAfter, true},
    {"WM_HOOK_KEY_MSMACROSINGLE_MSG", kModeMacroReplace, true},
    {"WM_HOOK_MOU_SINGLEKEY_MSG", kModeMouseSingleKey, false},
    {"WM_HOOK_MOU_HITKEY_MSG", kModeMouseHitKey, false},
    {"WM_HOOK_MOU_KBMACRO_MSG", kModeMouseMacro, false},
    {"WM_HOOK_MOU_MSMACRO_MSG", 0, true},
    {"UWM_MOUSERBUTTONDOWN_USER_MSG", 0, true},
    {"UWM_MOUSELBUTTONUP_USER_MSG", 0, true},
    {"UWM_MOUSELBUTTONDOWN_USER_MSG", 0, true},
    {"UWM_MOUSERBUTTONUP_USER_MSG", 0, true},
    {"UWM_MOUSEMOVE_USER_MSG", 0, true},
};

}  // namespace

std::span<const HookMessageName> HookMessageNames() { return kNames; }

const char* HookMessageFor(int mode, InputKind kind) {
  // Only kButton counts as mouse. For example, kModeMacroAppend gives "WM_HOOK_KEY_KBMACRO_MSG"
  // for a key and "WM_HOOK_KEY_MSMACRO_MSG" for a button, with the first match winning.
  const bool mouse = kind == InputKind::kButton;
  // Mouse buttons are reported in the macro modes only.
  if (mouse && !IsMacroMode(mode)) return nullptr;
  for (const auto& n : kNames) {
    if (n.mode == mode && n.mode != 0 && n.mouse == mouse) return n.name;
  }
  return nullptr;
}

bool PassesToSystem(const InputEvent& e) {
  // Every non-key event passes; among keys, only these three lock keys do, told apart by scan code
  // and extended flag.
  if (e.kind != InputKind::kKey) return true;
  const auto [scan, extended] = e.key;
  return (scan == 0x3A && !extended)      // Caps Lock
         || (scan == 0x45 && extended)    // Num Lock
         || (scan == 0x46 && !extended);  // Scroll Lock
}

CDeviceHook::CDeviceHook(Receiver receiver, Poster poster)
    : receiver_(std::move(receiver)), poster_(std::move(poster)) {}

CDeviceHook::~CDeviceHook() { Stop(); }

void CDeviceHook::SetSources(std::unique_ptr<InputSource> window,
                             std::vector<std::unique_ptr<InputSource>> global) {
  // Stopping first keeps old sources from running after they are replaced.
  Stop();
  window_ = std::move(window);
  global_ = std::move(global);
}

InputSource::Sink CDeviceHook::SinkFor(uint64_t session, bool fromWindow) {
  return [this, session, fromWindow](const InputEvent& e) {
    if (!poster_) {
      Deliver(session, fromWindow, e);
      return;
    }
    // The posted closure copies the event and keeps its session, so Deliver can discard it if Stop
    // ran in between. The sink also captures this.
    poster_([this, session, fromWindow, e] { Deliver(session, fromWindow, e); });
  };
}

bool CDeviceHook::Start(int value, int mode, bool withKeyboard, bool withMouse,
                        std::string* error) {
  Stop();
  const uint64_t session = ++session_;
  std::string why;
  if (!window_ || !window_->Start(SinkFor(session, true), &why)) {
    // With no window source, the error is "no input source". running_ stays false.
    if (error) *error = window_ ? why : "no input source";
    DebugPrintf("input capture did not start: %s", error ? error->c_str() : why.c_str());
    return false;
  }
  windowStarted_ = true;
  // Only the first global source that starts is used. When none starts, capture runs on the window
  // source alone.
  for (auto& source : global_) {
    why.clear();
    if (source->Start(SinkFor(session, false), &why)) {
      active_ = source.get();
      break;
    }
    DebugPrintf("input source %s not used: %s", source->Name(), why.c_str());
  }
  // Events a source delivers directly before this point are dropped by Deliver, because running_
  // is still false.
  running_ = true;
  value_ = value;
  mode_ = mode;
  withKeyboard_ = withKeyboard;
  withMouse_ = withMouse;
  DebugPrintf("input capture mode %d from %s", mode, ActiveSource().c_str());
  return true;
}

void CDeviceHook::Stop() {
  ++session_;  // what sources posted before this point is dropped
  if (active_) active_->Stop();
  active_ = nullptr;
  if (windowStarted_ && window_) window_->Stop();
  windowStarted_ = false;
  running_ = false;
}

std::string CDeviceHook::ActiveSource() const {
  if (!running_) return {};
  if (active_) return active_->Name();
  return window_ ? window_->Name() : "";
}

void CDeviceHook::Deliver(uint64_t session, bool fromWindow, const InputEvent& e) {
  if (!running_ || session != session_) return;
  // A global source sees the window's input too: one of them reports it.
  if (fromWindow && active_) return;
  // Keys depend on withKeyboard_, and every other kind depends on withMouse_.
  if (e.kind == InputKind::kKey ? !withKeyboard_ : !withMouse_) return;
  const char* name = HookMessageFor(mode_, e.kind);
  if (!name || !receiver_) return;
  receiver_(HookMessage{name, mode_, e});
}

}  // namespace tr527::macros
