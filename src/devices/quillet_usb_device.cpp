/*
 * Provides the device base that each family shares: an LED buffer and per-LED light list guarded
 * by ledLock_ and lightListLock_, page buttons bound to keys and LEDs, and three kinds of worker.
 * A light thread renders effects into the buffer at a tick rate while frames are wanted. Up to two
 * notify threads read input reports from links. A serial I/O executor runs blocking channel
 * commands. Results return to the UI thread through PostToUi. Changes to streaming, preview, page
 * visibility or the light setting wake the light thread and tell a listener when frames become
 * wanted. StopWorkers sets the stopping flag first, and after that the post and start methods
 * refuse new work.
 */
#include "devices/quillet_usb_device.h"
#include "devices/light_apply.h"

#include <algorithm>
#include <cstring>

#include "base/debug_channel.h"
#include "devices/split_name_index.h"
#include "lighting/effect_engine.h"
#include "lighting/frame_builder.h"
#include "lighting/light_list.h"
#include "profiles/profile_paths.h"

namespace tr527 {
namespace {

// This is the colour each bound light button starts with.
constexpr uint32_t kWhite = 0xFFFFFF;

}  // namespace

// LEDs that are never given a frame position read as having none.
CQuilletUSBDevice::CQuilletUSBDevice() { framePositions_.fill(kNoFramePosition); }

CQuilletUSBDevice::~CQuilletUSBDevice() { StopWorkers(); }

void CQuilletUSBDevice::StopWorkers() {
  // This is set first, so PostIo, the thread starters and the start completion refuse work from
  // here on.
  stopping_.store(true, std::memory_order_release);
  lifetime_.End();
  // A transfer waits up to two wireless time-outs: closing the links ends its wait now and
  // makes every later one fail at once, so the worker's queue runs out quickly.
  commandChannel_.SetOpen(false);
  commandChannel_.WiredLink().Close();
  commandChannel_.WirelessLink().Close();
  // The executor is taken out under ioLock_ but destroyed outside it. A running task that calls
  // PostIo can then still take the lock while the join waits for it.
  std::unique_ptr<SerialExecutor> io;
  {
    std::lock_guard lock(ioLock_);
    io = std::move(io_);
  }
  io.reset();        // joins; a start that was running has started its light thread by now
  uploader_.Stop();  // an upload in progress fails fast on the closed links
  StopLightThread();
  StopNotifyThread(0);
  StopNotifyThread(1);
}

// The count is clamped to 0 to kMaxLeds, for example -3 becomes 0. The key bindings are reset only
// when the count changes.
void CQuilletUSBDevice::SetKeyCount(int n) {
  n = std::clamp(n, 0, static_cast<int>(kMaxLeds));
  if (n == keyCount_) return;
  keyCount_ = n;
  keyButtons_.assign(static_cast<size_t>(n), -1);
}

// The button map is reset only on a change. The LED buffer and the light list are always refilled
// with n default entries.
void CQuilletUSBDevice::SetLedCount(int n) {
  n = std::clamp(n, 0, static_cast<int>(kMaxLeds));
  if (n != ledCount_) {
    ledCount_ = n;
    lightButtons_.assign(static_cast<size_t>(n), -1);
  }
  // Both locks are taken together, so this cannot deadlock against RunLightPass, which holds both.
  std::scoped_lock lock(ledLock_, lightListLock_);
  leds_.assign(static_cast<size_t>(n), LedColour{});
  lightList_.assign(static_cast<size_t>(n), LightAreaEntry{});
}

void CQuilletUSBDevice::SetBatteryPowered(int flag) {
  batteryPowered_ = flag;
  if (powerIndicator_) powerIndicator_->SetBatteryPowered(flag != 0);
}

// The request is ignored unless the device is battery powered.
void CQuilletUSBDevice::SetPowerPollSuspended(int v) {
  if (batteryPowered_) powerPollSuspended_ = v;
}

void CQuilletUSBDevice::SetPowerIndicator(PowerIndicator* indicator) {
  powerIndicator_ = indicator;
  // The indicator is given the current battery state at once, before any poll.
  if (powerIndicator_) powerIndicator_->SetBatteryPowered(batteryPowered_ != 0);
}

void CQuilletUSBDevice::SetCatalogueRecord(const DeviceSlot& record) {
  record_ = record;
  kind_ = record.kind;
  subKind_ = record.role;
}

void CQuilletUSBDevice::SetStreamingEnabled(int flag) {
  // Any non-zero flag is stored as 1.
  streamingEnabled_ = flag ? 1 : 0;
  // The reply may take a wireless time-out: never on the caller's (UI) thread.
  if (flag && kind_ == kKindKeyboard) PostIo([this] { commandChannel_.LightControlOn(); });
  FrameDemandChanged();
}

void CQuilletUSBDevice::SetPreviewEnabled(int flag) {
  previewEnabled_ = flag ? 1 : 0;
  FrameDemandChanged();
}

void CQuilletUSBDevice::SetPageVisible(bool visible) {
  pageVisible_ = visible;
  FrameDemandChanged();
}

void CQuilletUSBDevice::SetFrameDemandListener(std::function<void()> listener) {
  std::lock_guard lock(demandLock_);
  demandListener_ = std::move(listener);
  // A new listener is called at the next demand check that finds frames wanted, even if they were
  // already wanted.
  framesWantedSeen_ = false;
}

// The light thread is woken on every call. The listener fires only on a change from not wanted to
// wanted, and it runs while demandLock_ is held.
void CQuilletUSBDevice::FrameDemandChanged() {
  WakeLightThread();
  std::lock_guard lock(demandLock_);
  const bool wanted = FramesWanted();
  if (wanted && !framesWantedSeen_ && demandListener_) demandListener_();
  framesWantedSeen_ = wanted;
}

LightSetting CQuilletUSBDevice::GetLightSetting() const {
  std::lock_guard lock(lightSettingLock_);
  return lightSetting_;
}

void CQuilletUSBDevice::SetLightSetting(const LightSetting& setting) {
  {
    std::lock_guard lock(lightSettingLock_);
    lightSetting_ = setting;
  }
  FrameDemandChanged();  // a mode may need streamed frames
}

void CQuilletUSBDevice::SetAudioLightSetting(const AudioLightSetting& setting) {
  audioLight_ = setting;
}

// --- Page binding ----------------------------------------------------------------------------

void CQuilletUSBDevice::BindPage() {
  // Without a model name, the counts, maps, LEDs and light list are emptied and nothing is bound.
  if (modelName_.empty()) {
    keyCount_ = 0;
    ledCount_ = 0;
    keyButtons_.clear();
    lightButtons_.clear();
    std::scoped_lock lock(ledLock_, lightListLock_);
    leds_.clear();
    lightList_.clear();
    return;
  }
  // This is reset first, so a page without a key panel leaves none bound.
  keyPanel_ = -1;
  if (!view_) return;
  // The first container child of class SelectPanel is the key panel.
  const std::vector<PageControl> children = view_->ContainerChildren();
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i].className == "SelectPanel") {
      keyPanel_ = static_cast<int>(i);
      break;
    }
  }
  if (keyPanel_ < 0) return;
  const std::vector<PageControl> buttons = view_->PanelChildren(keyPanel_);
  // Each binding stores the button's index among all of the panel's children.
  for (size_t i = 0; i < buttons.size(); ++i) {
    const PageControl& c = buttons[i];
    if (c.className != "DeviceKeyButton") continue;
    const int child = static_cast<int>(i);
    // A name of the form key_n binds key n, and user data of the form light_n binds LED n.
    // Prefixes are compared without regard to case, and an index at or past the count is dropped.
    // One button may carry both bindings.
    if (const auto key = SplitNameIndex(c.name);
        key && EqualsIgnoringCase(key->prefix, "key_") && key->index < keyCount_) {
      keyButtons_[static_cast<size_t>(key->index)] = child;
    }
    if (const auto light = SplitNameIndex(c.userData);
        light && EqualsIgnoringCase(light->prefix, "light_") && light->index < ledCount_) {
      lightButtons_[static_cast<size_t>(light->index)] = child;
      view_->SetLightColour(child, kWhite, 255, true);
    }
  }
}

// --- LED buffer ---------------------------------------------------------------------------------

void CQuilletUSBDevice::SetLedColour(int index, uint32_t value) {
  std::lock_guard lock(ledLock_);
  // An out-of-range index is ignored, and GetLedColour gives 0 for one.
  if (index < 0 || index >= static_cast<int>(leds_.size())) return;
  leds_[static_cast<size_t>(index)] = UnpackLedColour(value);
}

void CQuilletUSBDevice::FillLeds(const LedColour& colour) {
  std::lock_guard lock(ledLock_);
  std::fill(leds_.begin(), leds_.end(), colour);
}

uint32_t CQuilletUSBDevice::GetLedColour(int index) const {
  std::lock_guard lock(ledLock_);
  if (index < 0 || index >= static_cast<int>(leds_.size())) return 0;
  return PackLedColour(leds_[static_cast<size_t>(index)]);
}

void CQuilletUSBDevice::StreamFrame() {
  // Streamed frames reach the page only while streaming is on.
  if (streamingEnabled_) PaintPreviews(false);
}

void CQuilletUSBDevice::PaintPreviews(bool functionPageRule) {
  // Nobody sees the buttons while the page is hidden: no UI work then.
  if (!view_ || !PreviewVisible()) return;
  // The LEDs are copied under ledLock_ and painted after the lock is released, so UI calls never
  // hold up the light thread.
  std::array<LedColour, kMaxLeds> frame;
  size_t count;
  {
    std::lock_guard lock(ledLock_);
    count = std::min(leds_.size(), frame.size());
    std::copy_n(leds_.begin(), count, frame.begin());
  }
  // Normally, hidden buttons are skipped. Under the function-page rule, a button is blacked out
  // unless it is visible and function page 1 is shown.
  for (size_t i = 0; i < lightButtons_.size() && i < count; ++i) {
    const int child = lightButtons_[i];
    if (child < 0) continue;
    const bool visible = view_->IsPanelChildVisible(child);
    if (!functionPageRule && !visible) continue;
    if (functionPageRule && !(visible && functionPage_ == 1)) {
      view_->SetLightColour(child, 0, 0, true);
      continue;
    }
    const LedColour& c = frame[i];
    // Red takes the low byte, blue the middle and green the high byte. For example, red 0x10,
    // green 0x20 and blue 0x30 give 0x203010.
    const uint32_t tint = uint32_t{c.red} | uint32_t{c.blue} << 8 | uint32_t{c.green} << 16;
    view_->SetLightColour(child, tint, c.brightness, true);
  }
}

void CQuilletUSBDevice::SetFramePositions(std::span<const uint8_t> positions) {
  std::lock_guard lock(ledLock_);
  // With 3 positions given, every later LED reads as having no position. Positions past the array
  // are dropped.
  framePositions_.fill(kNoFramePosition);
  std::copy_n(positions.begin(), std::min(positions.size(), framePositions_.size()),
              framePositions_.begin());
}

uint8_t CQuilletUSBDevice::FramePosition(int led) const {
  std::lock_guard lock(ledLock_);
  if (led < 0 || led >= static_cast<int>(framePositions_.size())) return kNoFramePosition;
  return framePositions_[static_cast<size_t>(led)];
}

void CQuilletUSBDevice::SetDeviceInfo(const std::array<uint8_t, link::kDeviceInfoSize>& info) {
  deviceInfo_ = info;
  // Byte 5 is published to other threads with release ordering.
  frameLeds_.store(info[5], std::memory_order_release);
}

// --- Function tabs -------------------------------------------------------------------------------

FunctionTabs FunctionTabsFor(int page, int kind) {
  // Page 4 is the only page whose tabs depend on the device kind. Unknown pages get {0, 0}.
  const bool keyboardOrMouse = kind == kKindKeyboard || kind == kKindMouse;
  switch (page) {
    case 1:
      return {0, 0};
    case 2:
      return {0, 1};
    case 3:
      return {1, -1};
    case 4:
      return keyboardOrMouse ? FunctionTabs{3, -1} : FunctionTabs{0, 2};
    case 5:
      return {2, -1};
    case 6:
      return {0, 1};
    case 7:
      return {0, 2};
    case 8:
      return {1, -1};
    default:
      return {0, 0};
  }
}

void CQuilletUSBDevice::ShowFunctionPage(int page) {
  // The page is stored even without a view, because PaintPreviews' function-page rule reads it.
  functionPage_ = page;
  if (!view_) return;
  const FunctionTabs tabs = FunctionTabsFor(page, kind_);
  view_->SelectFunctionTabs(tabs.outer, tabs.inner);
}

// --- Libraries -------------------------------------------------------------------------------

void CQuilletUSBDevice::SetLightPageView(LightPageView* view) {
  lightView_ = view;
  RefreshLightPage();
}

void CQuilletUSBDevice::RefreshLightPage() {
  if (!lightView_) return;
  lightView_->SetPageDeviceKind(kind_);
  lightView_->SetLightLibraries(libraries_.defaultLightNames, libraries_.defaultLightVisible,
                                LightLevelMax(kind_), kLightSpeedMax);
  lightView_->ShowLightSetting(GetLightSetting());
  lightView_->ShowAudioLightSetting(audioLight_);
}

void CQuilletUSBDevice::LoadLibraries() {
  // Keyboards and mice read their own macro file, and every other kind reads
  // kTavikMacroConfigFile.
  const bool ownMacroFile = kind_ == kKindKeyboard || kind_ == kKindMouse;
  tr527::LoadLibraries(libraries_, GetUserFolder(deviceFolder_), GetDefaultDataFolder(),
                       defaultLightIndex_, ownMacroFile ? kMacroConfigFile : kTavikMacroConfigFile);
}

// --- Effects ---------------------------------------------------------------------------------

void CQuilletUSBDevice::EffectBreathing() {
  // These wrappers are called from DispatchEffect while RunLightPass holds ledLock_, so they write
  // LedSpan() without locking again.
  tr527::EffectBreathing(EffectSetting(), effects_, LedSpan());
}
void CQuilletUSBDevice::EffectBreathingFourColours() {
  tr527::EffectBreathingFourColours(EffectSetting(), effects_, LedSpan());
}
void CQuilletUSBDevice::EffectStatic() { tr527::EffectStatic(EffectSetting(), LedSpan()); }
void CQuilletUSBDevice::EffectSpectrum() {
  tr527::EffectSpectrum(EffectSetting(), effects_, LedSpan());
}
void CQuilletUSBDevice::EffectFlash() {
  tr527::EffectFlash(EffectSetting(), effects_, LedSpan(), Now());
}
void CQuilletUSBDevice::EffectFlashFourColours() {
  tr527::EffectFlashFourColours(EffectSetting(), effects_, LedSpan(), Now());
}
void CQuilletUSBDevice::EffectOff() { tr527::EffectOff(LedSpan()); }
void CQuilletUSBDevice::DecayLedLevel(int led, int style) {
  tr527::DecayLedLevel(effects_, led, style);
}
void CQuilletUSBDevice::IgniteRingLeds() { tr527::IgniteRingLeds(effects_, kBaseIgnitePositions); }
void CQuilletUSBDevice::RotateRing(int direction) {
  // Any non-zero direction becomes 1.
  tr527::RotateRing(effects_, static_cast<uint8_t>(direction != 0));
}
void CQuilletUSBDevice::ClearEffectState() { tr527::ClearEffectState(effects_); }

void CQuilletUSBDevice::SetLightList(std::vector<LightAreaEntry> list) {
  {
    std::scoped_lock lock(ledLock_, lightListLock_);
    // The list is cut or padded to the LED count and restarted from the current time before the
    // thread is woken.
    list.resize(leds_.size());
    lightList_ = std::move(list);
    ResetLightList(lightList_, lightListState_, LedSpan(), Now());
  }
  WakeLightThread();
}

void CQuilletUSBDevice::SetEffectSteps(std::vector<LedEffectStep> steps) {
  ReplaceEffectSteps(effectSteps_, std::move(steps));
  WakeLightThread();
}

std::vector<LedEffectStep> CQuilletUSBDevice::CustomEffectSteps() {
  std::lock_guard lock(effectSteps_.lock);
  // Returns a copy taken under the steps' own lock.
  return effectSteps_.steps;
}

// The effect comes from the family's dispatch table for the current mode. RunWhenDue decides
// whether it runs now, and its result is the wait, in ticks, that RunLightPass uses. Effects not
// named here go to RunOwnEffect.
int CQuilletUSBDevice::DispatchEffect(uint32_t nowMs) {
  const LightSetting setting = EffectSetting();
  const LightFamily family = DispatchFamily();
  const LightEffect effect = DispatchFor(family, setting.SelectItem).effect;
  // The counter is the family's, not the mode's: a mode change does not reset it.
  return RunWhenDue(PeriodFor(family, setting.SelectItem, setting.Speed), [&] {
    switch (effect) {
      case LightEffect::kSpectrum:
        return EffectSpectrum();
      case LightEffect::kBreathing:
        return EffectBreathing();
      case LightEffect::kStatic:
        return EffectStatic();
      case LightEffect::kFlash:
        return EffectFlash();
      case LightEffect::kBreathingFourColours:
        return EffectBreathingFourColours();
      case LightEffect::kFlashFourColours:
        return EffectFlashFourColours();
      case LightEffect::kOff:
        return EffectOff();
      case LightEffect::kCustom:
        return PlayCustomEffect(effectSteps_, player_, setting, LedSpan(), nowMs);
      default:
        return RunOwnEffect(effect, setting);
    }
  });
}

// Counts whole ticks since the last pass and advances the base by whole ticks only. For example,
// 2.5 ticks elapsed give 2, and the half tick carries over to the next pass.
int CQuilletUSBDevice::RunLightPass(uint32_t nowMs) {
  int ticks = 1;
  // The first pass after a start or an idle spell counts one tick and sets the base.
  if (!lastPassValid_) {
    lastPassMs_ = nowMs;
  } else {
    // The unsigned subtraction still gives the right gap after the millisecond counter wraps.
    ticks = static_cast<int>((nowMs - lastPassMs_) / kLightTickMs);
    if (ticks > kLightMaxCatchUp) {
      ticks = kLightMaxCatchUp;  // a long pause is not made up for
      lastPassMs_ = nowMs;
    } else {
      lastPassMs_ += static_cast<uint32_t>(ticks * kLightTickMs);
    }
  }
  lastPassValid_ = true;
  stepCounter_ += ticks;
  // Both locks are held through the effect and the list run, so PaintPreviews never copies a
  // half-drawn frame.
  std::lock_guard ledLock(ledLock_);
  int wait = DispatchEffect(nowMs);
  std::lock_guard lock(lightListLock_);
  // An animated per-LED list steps once per tick, like the main effect's every-pass modes.
  const bool animates = LightListAnimates(lightList_);
  // An animated list runs once per elapsed tick, and at least once. A static list runs once.
  const int listRuns = animates ? std::max(ticks, 1) : 1;
  for (int i = 0; i < listRuns; ++i)
    RunLightList(lightList_, lightListState_, LedSpan(), nowMs, false);
  // An animated list asks for the next pass one tick later. No wait is ever below
  // kLightMinWaitTicks.
  if (animates) wait = 1;
  return std::max(wait, kLightMinWaitTicks);
}

// --- Workers ---------------------------------------------------------------------------------

void CQuilletUSBDevice::StartLightThread() {
  // Any running thread is stopped first, so a restart never leaves two. The counters are reset so
  // that the first pass sets the base.
  StopLightThread();
  if (Stopping()) return;
  stepCounter_ = 0;
  lastPassValid_ = false;
  lightThread_ = std::jthread([this](std::stop_token stop) { LightLoop(stop); });
}

void CQuilletUSBDevice::StopLightThread() {
  // This does nothing when no thread runs.
  if (!lightThread_.joinable()) return;
  lightThread_.request_stop();
  lightThread_.join();
  DebugOutput("线程退出：：对象处于激发状态\n");
}

void CQuilletUSBDevice::LightLoop(std::stop_token stop) {
  while (!stop.stop_requested()) {
    // This counts every loop turn, whether idle or rendering.
    lightWakeups_.fetch_add(1, std::memory_order_relaxed);
    if (!commandChannel_.IsOpen() || commandChannel_.SyncLightingMember()) {
      // Idle while closed; the synchronised-lighting thread drives a member's LEDs, and a
      // device that leaves it takes up its own effect within kIdleWaitMs.
      const int waitMs = commandChannel_.IsOpen() ? kIdleWaitMs : kParkedWaitMs;
      // A false return means a stop was requested.
      if (!lightWait_.WaitFor(stop, std::chrono::milliseconds(waitMs))) break;
      // Clearing this stops time spent idle from being caught up as ticks.
      lastPassValid_ = false;
      continue;
    }
    if (!FramesWanted()) {
      // Nobody looks and the device shows its own lighting: sleep until a flag or the
      // light setting changes. The effect resumes where it stood, without catching up.
      if (!lightWait_.Wait(stop)) break;
      lastPassValid_ = false;
      continue;
    }
    const int ticks = RunLightPass(Now());
    if (!lightWait_.WaitFor(stop, std::chrono::milliseconds(ticks * kLightTickMs))) break;
  }
  DebugOutput(LightThreadExitText());
}

uint16_t CQuilletUSBDevice::NotificationCode(const link::HidDeviceLink& link) {
  // Picked under the link's lock: Close from another thread may free the tables meanwhile.
  return link.FirstInputUsage();
}

void CQuilletUSBDevice::StartNotifyThread(int slot, link::HidDeviceLink& link) {
  // Only slots 0 and 1 exist. A slot's previous thread is stopped before the new one starts, and
  // nothing starts once stopping.
  if (slot < 0 || slot > 1) return;
  StopNotifyThread(slot);
  if (Stopping()) return;
  NotifyWorker& w = notifyWorkers_[static_cast<size_t>(slot)];
  // The link is kept so that StopNotifyThread can close it.
  w.link = &link;
  w.thread =
      std::jthread([this, slot, l = &link](std::stop_token stop) { NotifyLoop(stop, slot, l); });
}

void CQuilletUSBDevice::StopNotifyThread(int slot) {
  if (slot < 0 || slot > 1) return;
  NotifyWorker& w = notifyWorkers_[static_cast<size_t>(slot)];
  if (!w.thread.joinable()) return;
  w.thread.request_stop();
  // A read without time-out only returns when its link is closed.
  if (w.link) w.link->Close();
  w.thread.join();
  w.link = nullptr;
  DebugOutput("线程退出：：对象处于激发状态\n");
}

void CQuilletUSBDevice::NotifyLoop(std::stop_token stop, int slot, link::HidDeviceLink* link) {
  NotifyWorker& w = notifyWorkers_[static_cast<size_t>(slot)];
  std::array<uint8_t, 256> report{};
  while (!stop.stop_requested()) {
    if (!link->IsOpen()) {
      // A closed link is checked again every kIdleWaitMs.
      if (!w.wait.WaitFor(stop, std::chrono::milliseconds(kIdleWaitMs))) break;
      continue;
    }
    // The report length comes from the link's capabilities, clamped to 1 to 256 bytes. For
    // example, 0 gives 1 and 300 gives 256.
    const size_t length =
        std::min<size_t>(std::max<size_t>(link->Caps().inputReportByteLength, 1), report.size());
    size_t got = 0;
    if (!link->ReadReport(report.data(), length, &got, -1) || got == 0) {
      // A link that fails at once (gone, or closed under us) must not spin.
      if (!w.wait.WaitFor(stop, std::chrono::milliseconds(10))) break;
      continue;
    }
    // A report that arrives while stopping is not passed on.
    if (stop.stop_requested()) break;
    link->DecodeInputReport(report.data(), got);
    const uint16_t code = NotificationCode(*link);
    DebugOutput("接收到自动添加设备的同步信息要求  TEST");
    OnLinkNotification(slot, code);
  }
  DebugOutput(NotifyThreadExitText());
}

int CQuilletUSBDevice::SyncDelayMs() const {
  // Mousepads and headsets get 500 ms, and every other kind gets 50 ms.
  return (kind_ == kKindMousePad || kind_ == kKindHeadset) ? 500 : 50;
}

void CQuilletUSBDevice::OnNotification(uint16_t code) {
  // Every code except 0x401 is ignored.
  if (code != 0x401) return;
  DebugOutput("接收到自动添加设备的同步信息要求");
  const int delay = SyncDelayMs();
  PostToUi([this, delay] {
    // The timer is armed on the UI thread, and only when an entry is set.
    if (entry_) entry_->ArmTimer(1002, delay);
  });
}

void CQuilletUSBDevice::StartDevice(std::function<void()> started) {
  // If the task is dropped because there is no executor or the device is stopping, neither
  // CompleteStart nor `started` runs.
  PostIo([this, started = std::move(started)]() mutable {
    ReadDeviceState();
    PostToUi([this, started = std::move(started)] {
      // A stop that began during the read skips completion and `started`.
      if (Stopping()) return;
      CompleteStart();
      if (started) started();
    });
  });
}

void CQuilletUSBDevice::PostIo(std::function<void()> task) {
  std::lock_guard lock(ioLock_);
  // Without an executor, or once stopping, the task is silently dropped.
  if (io_ && !Stopping()) io_->Post(std::move(task));
}

void CQuilletUSBDevice::DrainIo() {
  SerialExecutor* io;
  {
    std::lock_guard lock(ioLock_);
    io = io_.get();
  }
  // Only StopWorkers frees the worker, and it runs on the same (UI) thread as this.
  if (io) io->Drain();
}

size_t CQuilletUSBDevice::PendingIo() const {
  std::lock_guard lock(ioLock_);
  // Gives 0 without an executor.
  return io_ ? io_->Pending() : 0;
}

void CQuilletUSBDevice::PostToUi(std::function<void()> fn) {
  std::function<void()> guarded = lifetime_.Guard(std::move(fn));
  // Without a UI poster, the guarded function runs at once on the calling thread, which may be the
  // I/O worker.
  if (postToUi_)
    postToUi_(std::move(guarded));
  else
    guarded();
}

}  // namespace tr527
