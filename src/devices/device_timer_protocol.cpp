#include "devices/device_timer_protocol.h"

#include "base/debug_channel.h"

namespace tr527 {

DeviceTimerProtocol::DeviceTimerProtocol(CQuilletUSBDevice& device, DeviceBarEntry& timers,
                                         int entryIndex, UiPoster postToUi)
    : device_(device), timers_(timers), entry_(entryIndex), postToUi_(std::move(postToUi)) {
  if (!postToUi_) postToUi_ = [](std::function<void()> fn) { fn(); };
  // Any thread may make the device want frames again; the timer is armed on the UI thread.
  device_.SetFrameDemandListener([this, post = postToUi_, token = lifetime_.GetToken()] {
    post(token.Guard([this] { StartFrameTimer(0); }));
  });
}

DeviceTimerProtocol::~DeviceTimerProtocol() {
  device_.SetFrameDemandListener(nullptr);
  lifetime_.End();
}

void DeviceTimerProtocol::StartFrameTimer(int delayMs) {
  if (!started_ || frameTimerArmed_ || !device_.CommandChannel().IsOpen()) return;
  frameTimerArmed_ = true;
  timers_.ArmTimer(kTimerFrame, delayMs);
}

void DeviceTimerProtocol::IoThenUi(std::function<bool(CQuilletUSBDevice&)> io,
                                   std::function<void(bool)> ui,
                                   std::shared_ptr<std::atomic<bool>> inFlight) {
  if (inFlight && inFlight->exchange(true)) return;  // the previous one has not ended
  // The worker task holds no pointer to this protocol: only the device (which outlives its
  // worker) and copies of the poster, the flag and the guarded answer.
  device_.PostIo([device = &device_, post = postToUi_, token = lifetime_.GetToken(),
                  io = std::move(io), ui = std::move(ui), inFlight] {
    const bool answer = io(*device);
    if (inFlight) inFlight->store(false);
    post(token.Guard([ui, answer] { ui(answer); }));
  });
}

void DeviceTimerProtocol::OnTimer(int id) {
  link::CommandChannel& ch = device_.CommandChannel();
  switch (id) {
    case kTimerConnect:
      started_ = false;  // the frame timer waits for this start
      if (ch.IsWireless() && ch.IsOpen()) {
        IoThenUi([](CQuilletUSBDevice& d) { return d.IsWirelessOnline() != 0; },
                 [this](bool online) {
                   if (!online) {
                     // Not there behind its receiver: hidden until it answers.
                     timers_.CountPresenceMiss();
                     if (timers_.IsVisible()) ShowHideEntry(0);
                     timers_.ArmTimer(kTimerConnect, 3000);
                     return;
                   }
                   ShowHideEntry(1);
                   StartUse();
                 });
      } else {
        StartUse();
      }
      break;
    case kTimerFrame:
      frameTimerArmed_ = false;
      // Without a visible preview or a device that shows frames there is nothing to do:
      // the timer rests until the device wants frames again.
      if (!device_.FramesWanted()) break;
      device_.StreamFrame();
      if (device_.PreviewVisible() && timers_.IsSelected()) device_.RepaintKeyPanel();
      StartFrameTimer(ch.IsWireless() ? 50 : 10);
      break;
    case kTimerSync:
      device_.PostIo([d = &device_] { d->OnDeviceSync(); });
      break;
    case kTimerPower:
      // The keyboard and mouse skip while the window is in the tray; no task for that.
      if (!device_.GetPowerPollSuspended()) PollPowerOnWorker();
      if (device_.GetBatteryPowered()) timers_.ArmTimer(kTimerPower, 5000);
      break;
    case kTimerWireless:
      if (!ch.IsWireless()) {
        if (ch.IsOpen()) DebugOutput("2.4gcesvdfherhue  12312423");
        break;
      }
      IoThenUi([](CQuilletUSBDevice& d) { return d.IsWirelessOnline() != 0; },
               [this](bool online) {
                 if (online && !timers_.IsVisible()) {
                   ShowHideEntry(1);
                   if (device_.GetBatteryPowered()) PollPowerOnWorker();
                   DebugOutput("2.4gcesvdfherhue  12312423 123342341");
                 } else if (!online && timers_.IsVisible()) {
                   ShowHideEntry(0);
                   DebugOutput("2.4gcesvdfherhue");
                 }
               },
               onlineInFlight_);
      StartPresenceTimer(3000);
      break;
    default:
      break;
  }
}

void DeviceTimerProtocol::StartPresenceTimer(int delayMs) {
  if (device_.CommandChannel().IsOpen()) timers_.ArmTimer(kTimerWireless, delayMs);
}

void DeviceTimerProtocol::ShowHideEntry(int lParam) {
  if (DeviceOwner* owner = device_.GetOwnerWindow()) owner->ShowHideEntry(entry_, lParam);
}

void DeviceTimerProtocol::PollPowerOnWorker() {
  IoThenUi(
      [](CQuilletUSBDevice& d) {
        d.PollPower();
        return true;
      },
      [](bool) {}, powerInFlight_);
}

void DeviceTimerProtocol::StartUse() {
  timers_.ResetPresenceMisses();
  device_.StartDevice(lifetime_.Guard([this] {
    link::CommandChannel& ch = device_.CommandChannel();
    started_ = true;
    frameTimerArmed_ = false;
    StartFrameTimer(5);
    if (device_.GetBatteryPowered() && ch.IsOpen()) timers_.ArmTimer(kTimerPower, 50);
    if (ch.IsWireless()) StartPresenceTimer(2000);
  }));
}

}  // namespace tr527
