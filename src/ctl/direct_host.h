#pragma once
// The tool's own way to the devices while the app does not run: one scan of the HID
// interfaces (or the virtual bus), the same connection manager and device models the app
// uses, started the way the app starts them, and each family's profile list.

#include <array>
#include <chrono>
#include <memory>
#include <string>

#include "ctl/ctl_host.h"
#include "ctl/ui_queue.h"
#include "devices/connection_manager.h"
#include "devices/device_scanner.h"

namespace tr527::ctl {

class DirectHost : public Host {
 public:
  DirectHost();
  ~DirectHost() override;

  // Scans once and starts every device found, within `timeout`. Devices that do not answer
  // in time are left out.
  void Open(std::chrono::milliseconds timeout);
  // Runs posted calls until `done()` holds or the time is up.
  template <typename Pred>
  bool Wait(Pred done, std::chrono::milliseconds timeout) {
    return queue_.RunUntil(done, std::chrono::steady_clock::now() + timeout);
  }

  std::vector<CQuilletFamilyDevice*> Devices() override;
  const ProfileList* Profiles(CQuilletFamilyDevice& device) override;
  void SwitchProfile(CQuilletFamilyDevice& device, int index,
                     std::function<void(bool ok)> done) override;
  void AfterIo(CQuilletFamilyDevice& device, std::function<void()> done) override;

 private:
  UiQueue queue_;
  std::unique_ptr<ConnectionManager> manager_;
  std::unique_ptr<DeviceScanner> scanner_;
  std::array<std::unique_ptr<ProfileList>, kDefinitionCount> lists_;
  std::array<bool, kDefinitionCount> started_{};
};

}  // namespace tr527::ctl
