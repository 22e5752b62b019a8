#include "devices/device_timer_protocol.h"

namespace tr527 {

DeviceTimerProtocol::DeviceTimerProtocol(CQuilletUSBDevice& device, DeviceBarEntry& timers,
                                         int entryIndex, UiPoster postToUi)
    : device_(device),
      timers_(timers),
      entry_(entryIndex),
      postToUi_(std::move(postToUi)),
      alive_(std::make_shared<bool>(true)),
      io_(std::make_unique<SerialExecutor>()) {
  if (!postToUi_) postToUi_ = [](std::function<void()> fn) { fn(); };
}

DeviceTimerProtocol::~DeviceTimerProtocol() {
  *alive_ = false;
  io_.reset();  // the task in progress finishes, the rest is dropped
}

void DeviceTimerProtocol::Post(std::function<void()> fn) {
  // Results of device work reach the UI only while this protocol still exists.
  postToUi_([alive = alive_, fn = std::move(fn)] {
    if (*alive) fn();
  });
}

void DeviceTimerProtocol::OnTimer(int id) {
  link::CommandChannel& ch = device_.CommandChannel();
  DeviceOwner* owner = device_.GetOwnerWindow();
  switch (id) {
    case kTimerConnect:
      if (ch.IsWireless() && ch.IsOpen()) {
        io_->Post([this, owner] {
          const bool online = device_.IsWirelessOnline() != 0;
          Post([this, owner, online] {
            // A device behind its receiver shows once it answers, and hides while it does not.
            if (owner) owner->ShowHideEntry(entry_, online ? 1 : 0);
            if (!online) {
              timers_.ArmTimer(kTimerConnect, 3000);
            } else {
              StartUse();
            }
          });
        });
      } else {
        StartUse();
      }
      break;
    case kTimerFrame:
      device_.StreamFrame();
      if (ch.IsOpen()) timers_.ArmTimer(kTimerFrame, ch.IsWireless() ? 50 : 10);
      break;
    case kTimerSync:
      io_->Post([this] { device_.OnDeviceSync(); });
      break;
    case kTimerPower:
      if (!device_.GetBatteryPowered()) break;
      if (!device_.GetPowerPollSuspended()) io_->Post([this] { device_.PollPower(); });
      timers_.ArmTimer(kTimerPower, 5000);
      break;
    case kTimerWireless:
      if (!ch.IsWireless()) break;
      io_->Post([this, owner] {
        const bool online = device_.IsWirelessOnline() != 0;
        if (online && device_.GetBatteryPowered()) device_.PollPower();
        Post([this, owner, online] {
          if (owner) owner->ShowHideEntry(entry_, online ? 1 : 0);
        });
      });
      timers_.ArmTimer(kTimerWireless, 3000);
      break;
    default:
      break;
  }
}

void DeviceTimerProtocol::StartUse() {
  io_->Post([this] {
    device_.StartDevice();
    Post([this] {
      link::CommandChannel& ch = device_.CommandChannel();
      timers_.ArmTimer(kTimerFrame, 5);
      if (device_.GetBatteryPowered() && ch.IsOpen()) timers_.ArmTimer(kTimerPower, 50);
      if (ch.IsWireless()) timers_.ArmTimer(kTimerWireless, 2000);
    });
  });
}

}  // namespace tr527
