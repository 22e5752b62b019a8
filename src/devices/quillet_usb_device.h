#pragma once
// The device object base: the model of one attached peripheral. Its command and
// notification channels, its identity from the catalogue, its lighting state and LED
// buffer, its light and notification workers, and the operations the main window, the
// pages and the device-bar timers call. The family classes extend it.

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "devices/device_catalogue.h"
#include "devices/device_views.h"
#include "devices/frame_uploader.h"
#include "devices/lifetime_guard.h"
#include "devices/light_page_view.h"
#include "devices/serial_executor.h"
#include "devices/stoppable_wait.h"
#include "lighting/custom_effect_player.h"
#include "lighting/effect_clock.h"
#include "lighting/effect_state.h"
#include "lighting/effect_tables.h"
#include "lighting/led_colour.h"
#include "lighting/light_dispatch.h"
#include "link/command_channel.h"
#include "profiles/device_libraries.h"
#include "profiles/light_records.h"

namespace tr527 {

// Receives what a device sends its owner window (show or hide a device-bar entry).
class DeviceOwner {
 public:
  virtual ~DeviceOwner() = default;
  // lParam 0: hide entry; 1: show it if hidden.
  virtual void ShowHideEntry(int entryIndex, int lParam) = 0;
  // A power poll's report byte (byte 4 of the block); the window takes no action on it.
  virtual void OnPowerReport(int /*wParam*/) {}
  // The mousepad or headset read its record after a sync event (the slot it reports); the window
  // takes no action on it.
  virtual void OnPadSynced(int /*slot*/) {}
};

// The step counter advances one tick for every 2 ms that pass. The light thread wakes at
// most every kLightMinWaitTicks and then catches up the steps that fell due meanwhile, so
// the pace the user sees is that of a 2 ms loop without its wake-ups.
inline constexpr int kLightTickMs = 2;
inline constexpr int kLightMinWaitTicks = 4;
inline constexpr int kLightMaxCatchUp = 8;
inline constexpr int kIdleWaitMs = 100;
// While its channel is closed the light thread looks again this often (the channel wakes
// nobody; a reopened channel restarts the thread through StartDevice anyway).
inline constexpr int kParkedWaitMs = 1000;

class CQuilletUSBDevice {
 public:
  CQuilletUSBDevice();
  // Stops the workers (cancel + join) before anything they use is freed. The families'
  // destructors stop them first, while their own part still exists.
  virtual ~CQuilletUSBDevice();
  CQuilletUSBDevice(const CQuilletUSBDevice&) = delete;
  CQuilletUSBDevice& operator=(const CQuilletUSBDevice&) = delete;

  // --- Attach ------------------------------------------------------------------------------
  void SetModelName(const std::string& name) { modelName_ = name; }
  void SetOwnerWindow(DeviceOwner* owner) { owner_ = owner; }
  void SetKeyCount(int n);
  void SetLedCount(int n);
  void SetCatalogueIndex(int i) { catalogueIndex_ = i; }
  void SetBatteryPowered(int flag);
  void SetPowerPollSuspended(int v);
  void SetPowerIndicator(PowerIndicator* indicator);
  void SetDeviceBarEntry(DeviceBarEntry* entry) { entry_ = entry; }
  void SetCatalogueRecord(const DeviceSlot& record);
  void SetProfileId(const std::string& id) { profileId_ = id; }
  void SetConfigurationName(const std::string& name) { configurationName_ = name; }
  void SetDeviceFolder(const std::string& folder) { deviceFolder_ = folder; }
  void SetStreamingEnabled(int flag);
  void SetPreviewEnabled(int flag);
  // Whether the device's page, with its LED previews, is on screen (the window is shown and
  // the device is the selected one). True until the device bar says otherwise.
  void SetPageVisible(bool visible);
  void SetPageView(DevicePageView* view) { view_ = view; }
  // The lighting page; it gets the device's kind, mode list and settings at once.
  void SetLightPageView(LightPageView* view);
  LightPageView* GetLightPageView() const { return lightView_; }
  // Shows the mode list, the light setting and the music light setting on the lighting page.
  void RefreshLightPage();

  // --- Getters -----------------------------------------------------------------------------
  int GetKeyPanel() const { return keyPanel_; }
  DeviceBarEntry* GetDeviceBarEntry() const { return entry_; }
  PowerIndicator* GetPowerIndicator() const { return powerIndicator_; }
  DeviceOwner* GetOwnerWindow() const { return owner_; }
  int GetKind() const { return kind_; }
  int GetSubKind() const { return subKind_; }
  int GetKeyCount() const { return keyCount_; }
  int GetLedCount() const { return ledCount_; }
  int GetCatalogueIndex() const { return catalogueIndex_; }
  int GetStreamingEnabled() const { return streamingEnabled_; }
  int GetPreviewEnabled() const { return previewEnabled_; }
  bool GetPageVisible() const { return pageVisible_; }
  // Previews are painted and repainted only while enabled and on screen.
  bool PreviewVisible() const { return previewEnabled_ && pageVisible_; }
  // Whether the LED buffer has a consumer: a visible preview, or a device that shows the
  // host's frames. Without one, neither the light thread nor the frame timer runs.
  bool FramesWanted() const {
    return streamingEnabled_ && (PreviewVisible() || NeedsStreamedFrames());
  }
  // Called (on the thread that made the change) when FramesWanted turns true, so the owner
  // of the frame timer can start it again. Cleared with an empty function.
  void SetFrameDemandListener(std::function<void()> listener);
  // Repaints the device picture on the page (the frame timer, while the preview is visible).
  void RepaintKeyPanel() {
    if (view_) view_->RepaintKeyPanel();
  }
  int GetBatteryPowered() const { return batteryPowered_; }
  int GetPowerPollSuspended() const { return powerPollSuspended_; }
  const DeviceSlot& GetCatalogueRecord() const { return record_; }
  const std::string& GetModelName() const { return modelName_; }
  const std::string& GetDeviceFolder() const { return deviceFolder_; }
  const std::string& GetProfileId() const { return profileId_; }
  link::CommandChannel& CommandChannel() { return commandChannel_; }
  link::CommandChannel& NotifyChannel() { return notifyChannel_; }
  const DeviceLibraries& Libraries() const { return libraries_; }
  // Key and light button bindings: key-panel child index, -1 when unbound.
  const std::vector<int>& KeyButtons() const { return keyButtons_; }
  const std::vector<int>& LightButtons() const { return lightButtons_; }

  // --- Device interface, in slot order ----------------------------------------------------
  virtual void BindPage();
  virtual int ApplyProfile() { return 0; }
  virtual void EffectBreathing();
  virtual void EffectBreathingFourColours();
  virtual void EffectStatic();
  virtual void EffectSpectrum();
  virtual void EffectFlash();
  virtual void EffectFlashFourColours();
  virtual void EffectOff();
  virtual void StreamFrame();
  virtual void SetLedColour(int index, uint32_t value);
  virtual uint32_t GetLedColour(int index) const;
  // Every LED in one colour (the synchronised-lighting thread paints its members so).
  void FillLeds(const LedColour& colour);
  // Start of use: ReadDeviceState on the device's I/O worker, then CompleteStart and
  // `started` on the UI thread (while the device lives). Call it on the UI thread.
  void StartDevice(std::function<void()> started = {});
  // The device reads that start its use (information block and the family's reads).
  virtual void ReadDeviceState() {}
  // The rest of the start, on the UI thread: profile, pages, light thread.
  virtual void CompleteStart() {}
  virtual void OnDeviceSync() {}
  // Power and presence polls talk to the device: call them on the I/O worker.
  virtual void PollPower() {}
  virtual int IsWirelessOnline() { return 1; }
  virtual int ReloadProfile() { return 0; }
  virtual void RefreshPages() {}
  virtual void RepairMacroAssignments() {}
  virtual void ResetToFactoryProfile() {}
  virtual int WriteSettingsBlock(int /*profileSlot*/, int /*value*/) { return 0; }
  // The outcome of the last settings write the worker ran: 1 written, 0 failed, -1 none yet.
  virtual int LastWriteResult() const { return -1; }
  virtual void LoadLibraries();
  virtual void DecayLedLevel(int led, int style);
  virtual void IgniteRingLeds();
  virtual void RotateRing(int direction);
  virtual void ClearEffectState();
  virtual void ShowFunctionPage(int page);
  virtual int GetFunctionPage() const { return functionPage_; }
  virtual void ResolveProfilePaths() {}
  virtual std::string GetProfileName() const { return {}; }
  virtual void SaveProfile() {}
  virtual void SetDefaultLightIndex(int i) { defaultLightIndex_ = i; }
  virtual int GetDefaultLightIndex() const { return defaultLightIndex_; }
  virtual void SetLightSetting(const LightSetting& setting);
  virtual void SetAudioLightSetting(const AudioLightSetting& setting);
  virtual AudioLightSetting GetAudioLightSetting(bool /*takeSample*/) { return audioLight_; }
  virtual void SelectKey(int i) { selectedKey_ = i; }
  virtual void SelectKeyB(int i) { selectedKeyB_ = i; }
  virtual void FeedSpectrum(const int* /*values*/, int /*count*/) {}
  virtual void FeedBandLevels(const int* /*values*/, int /*count*/) {}

  LightSetting GetLightSetting() const;
  // The setting the light thread's effects run with (the mousepad runs the mode and speed
  // its device reported).
  virtual LightSetting EffectSetting() const { return GetLightSetting(); }
  // True while the device lights its LEDs from the host's frames, whether or not anybody
  // looks at the preview (the keyboard in its host-drawn modes, the headset while it
  // streams).
  virtual bool NeedsStreamedFrames() const { return false; }

  // --- Light stream ---------------------------------------------------------------------
  // The frame position of each LED (keyboard; 255 = not in the frame). Positions past the
  // given ones become 255.
  void SetFramePositions(std::span<const uint8_t> positions);
  uint8_t FramePosition(int led) const;
  // The information block read at the start; byte 5 is the LED count of a light frame.
  void SetDeviceInfo(const std::array<uint8_t, link::kDeviceInfoSize>& info);
  int FrameLedCount() const { return frameLeds_.load(std::memory_order_acquire); }
  // Frames asked for, sent and replaced by newer ones on this device's stream.
  FrameUploader::Counts StreamCounts() const { return uploader_.GetCounts(); }

  // --- Workers ----------------------------------------------------------------------------
  // Starts the light thread (a running one is stopped first).
  void StartLightThread();
  void StopLightThread();
  // Starts a notification reader on `link` (one of the notification channel's links).
  void StartNotifyThread(int slot, link::HidDeviceLink& link);
  // Cancels the reader's link so a read without time-out returns, then joins it.
  void StopNotifyThread(int slot);
  bool LightThreadRunning() const { return lightThread_.joinable(); }
  // Stops every worker, promptly: cancels the command link's waits (the links are closed),
  // joins the I/O worker, then the light and notification threads. A stopping device
  // starts nothing more. Call it on the UI thread; the families' destructors do.
  void StopWorkers();
  bool Stopping() const { return stopping_.load(std::memory_order_acquire); }
  // Ends the light thread's current sleep (the light setting or the lists changed).
  void WakeLightThread() { lightWait_.Wake(); }
  // Light-thread passes that ran an effect step (tests and measurements).
  uint64_t EffectSteps() const { return effectStepCount_.load(); }
  uint64_t LightWakeups() const { return lightWakeups_.load(); }

  // Device I/O that must not block its caller runs here, in order, on the device's own
  // worker (no-op once the workers are stopped). The task must not outlive what it uses:
  // it may reach the device, whose StopWorkers joins the worker.
  void PostIo(std::function<void()> task);
  // Blocks until the I/O posted so far has run (tests).
  void DrainIo();
  // Tasks waiting on the I/O worker, not counting the one running.
  size_t PendingIo() const;

  void SetClock(MillisecondClock clock) { clock_ = std::move(clock); }
  // Where device work that must not block the caller reports back; runs inline by default.
  void SetUiPoster(std::function<void(std::function<void()>)> post) { postToUi_ = std::move(post); }

  // One light-thread pass: runs what is due and returns the ticks until the next pass.
  // Public for tests that drive the engine without a thread.
  int RunLightPass(uint32_t nowMs);

  // The light list and the custom effect steps, replaced by the families' ApplyProfile.
  void SetLightList(std::vector<LightAreaEntry> list);
  void SetEffectSteps(std::vector<LedEffectStep> steps);
  // A copy of the custom effect's steps.
  std::vector<LedEffectStep> CustomEffectSteps();
  std::span<const LedColour> Leds() const { return {leds_.data(), leds_.size()}; }
  const EffectState& Effects() const { return effects_; }
  EffectState& MutableEffects() { return effects_; }

  // Notification code of a report decoded on `link` (first usage of the first input
  // item), 0 when there is none.
  static uint16_t NotificationCode(const link::HidDeviceLink& link);

 protected:
  // One pass of the family's dispatch: runs the effect of the current mode when its speed
  // row says it is due; returns the ticks until it is due again.
  int DispatchEffect(uint32_t nowMs);
  // The dispatch table and speed rows the family's light thread follows (the base: the
  // mousepad's and headset's).
  virtual LightFamily DispatchFamily() const { return LightFamily::kRing; }
  // The family's own effects (first, second, third own effect; the keyboard's effect of
  // `mode`). The base has none.
  virtual void RunOwnEffect(LightEffect /*effect*/, const LightSetting& /*setting*/) {}
  // Paints the bound, visible light buttons with the LEDs (the frame timer, UI thread).
  // With `functionPageRule` (keyboard), they are lit only on function page 1 and dark
  // otherwise.
  void PaintPreviews(bool functionPageRule);
  // Asks the stream for a frame; the family's UploadFrame sends it on the stream's thread.
  void RequestFrameUpload() { uploader_.Request(); }
  // Builds the frame from the LED buffer of the moment and sends it, on the stream's
  // thread; false when the device did not take it (the stream then pauses).
  virtual bool UploadFrame() { return true; }
  // Runs `effect` once for every `row` ticks counted (every tick for row 0), at most
  // kLightMaxCatchUp times; returns the ticks until it is due again.
  template <typename Effect>
  int RunWhenDue(int row, Effect&& effect) {
    const int period = row > 0 ? row : 1;
    int runs = 0;
    while (stepCounter_ >= period && runs < kLightMaxCatchUp) {
      effect();
      stepCounter_ -= period;
      ++runs;
      effectStepCount_.fetch_add(1, std::memory_order_relaxed);
    }
    if (stepCounter_ >= period) stepCounter_ = 0;  // too far behind: drop the backlog
    return period - stepCounter_;
  }
  // The family's answer to a notification code (0x401 arms timer 1002).
  virtual void OnNotification(uint16_t code);
  // A notification of the reader `slot` (0 wired, 1 wireless); families that tell the two
  // apart override it.
  virtual void OnLinkNotification(int /*slot*/, uint16_t code) { OnNotification(code); }
  virtual int SyncDelayMs() const;  // delay of OnDeviceSync after 0x401
  virtual const char* LightThreadExitText() const { return "MS灯光线程设定退出"; }
  virtual const char* NotifyThreadExitText() const { return "MS 设备同步线程设定退出"; }

  std::span<LedColour> LedSpan() { return {leds_.data(), leds_.size()}; }
  // Wakes the light thread and tells the listener when frames became wanted.
  void FrameDemandChanged();

  uint32_t Now() const { return clock_(); }
  // Runs `fn` on the UI thread, and only if the device still lives then.
  void PostToUi(std::function<void()> fn);

  // Fields.
  link::CommandChannel commandChannel_;
  link::CommandChannel notifyChannel_;
  std::array<uint8_t, link::kDeviceInfoSize> deviceInfo_{};
  DevicePageView* view_ = nullptr;
  LightPageView* lightView_ = nullptr;
  int keyPanel_ = -1;
  DeviceBarEntry* entry_ = nullptr;
  PowerIndicator* powerIndicator_ = nullptr;
  std::string modelName_;
  DeviceOwner* owner_ = nullptr;
  std::string profileId_;
  std::string configurationName_;
  std::string deviceFolder_;
  int kind_ = 0;
  int subKind_ = 0;
  int keyCount_ = 0;
  int ledCount_ = 0;
  int catalogueIndex_ = -1;
  int selectedKey_ = -1;
  int selectedKeyB_ = -1;
  int functionPage_ = 1;
  std::vector<int> keyButtons_;
  std::vector<int> lightButtons_;
  std::map<uint8_t, uint8_t> keyMap_;
  // Guards the LED buffer, the frame positions and the effect state: the light thread
  // steps effects into them while the UI thread previews the buffer and resets the state on
  // a mode change, and the stream builds frames from them.
  mutable std::mutex ledLock_;
  std::array<uint8_t, kMaxLeds> framePositions_;
  std::atomic<int> frameLeds_{0};
  std::vector<LedColour> leds_;
  // The light setting is replaced by the UI thread while the light thread reads it.
  mutable std::mutex lightSettingLock_;
  LightSetting lightSetting_;
  EffectStepList effectSteps_;  // the effect list lock is its own
  std::mutex lightListLock_;
  std::vector<LightAreaEntry> lightList_;
  std::atomic<int> streamingEnabled_{1};
  std::atomic<int> previewEnabled_{1};
  std::atomic<bool> pageVisible_{true};
  EffectState effects_;
  LightListState lightListState_;
  CustomPlayerState player_;
  DeviceLibraries libraries_;
  int batteryPowered_ = 0;
  std::atomic<int> powerPollSuspended_{0};
  DeviceSlot record_;
  int defaultLightIndex_ = 0;
  AudioLightSetting audioLight_;
  std::array<int, 25> spectrum_{};
  std::array<int, 6> bandLevels_{};

 private:
  void LightLoop(std::stop_token stop);
  void NotifyLoop(std::stop_token stop, int slot, link::HidDeviceLink* link);

  MillisecondClock clock_ = SteadyMilliseconds;
  std::function<void(std::function<void()>)> postToUi_;
  StoppableWait lightWait_;
  std::jthread lightThread_;
  int stepCounter_ = 0;
  uint32_t lastPassMs_ = 0;
  bool lastPassValid_ = false;
  std::atomic<uint64_t> effectStepCount_{0};
  std::atomic<uint64_t> lightWakeups_{0};
  std::mutex demandLock_;  // serialises demand changes and guards the listener
  std::function<void()> demandListener_;
  bool framesWantedSeen_ = false;
  struct NotifyWorker {
    link::HidDeviceLink* link = nullptr;
    StoppableWait wait;
    std::jthread thread;
  };
  std::array<NotifyWorker, 2> notifyWorkers_;
  std::atomic<bool> stopping_{false};
  LifetimeGuard lifetime_;
  // Guards the pointer only: the worker is joined outside it, so a task may still post.
  mutable std::mutex ioLock_;
  std::unique_ptr<SerialExecutor> io_ = std::make_unique<SerialExecutor>();
  FrameUploader uploader_{[this] { return UploadFrame(); }};
};

// The outer and inner function tab a page selects (-1: unchanged).
struct FunctionTabs {
  int outer;
  int inner;
};
FunctionTabs FunctionTabsFor(int page, int kind);

}  // namespace tr527
