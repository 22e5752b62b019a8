#pragma once
// The main window's view of all devices together: flags for every family, the current
// device's page and game lighting, and the slots the scan reports, handed to the
// connection manager.

#include "devices/connection_manager.h"
#include "devices/device_hub.h"
#include "devices/game_light.h"

namespace tr527 {

class DeviceHubImpl : public DeviceHub {
 public:
  explicit DeviceHubImpl(ConnectionManager& manager) : manager_(manager) {}

  void SetStreamingEnabled(bool on) override;
  void SetPreviewEnabled(bool on) override;
  void SetPowerPollPaused(bool paused) override;
  void ShowFunctionPage(int page) override;
  bool ApplyTemporaryLightMode(int mode) override;
  void RestoreOwnLightMode() override;
  void FeedBandLevels(const int* levels, int count) override;
  int ConnectedKeyboardRows() override;
  void FeedSpectrumToSelectedKeyboard(const int* values, int count) override;
  bool AnyDeviceVisible() const override { return manager_.AnyDeviceVisible(); }
  void OnDeviceArrived(int slot, std::function<void(bool opened)> done) override {
    manager_.OnDeviceArrived(slot, std::move(done));
  }
  void OnDeviceRemoved(int slot) override { manager_.OnDeviceRemoved(slot); }

 private:
  template <typename Fn>
  void ForEach(Fn&& fn) {
    for (size_t i = 0; i < kDefinitionCount; ++i)
      if (CQuilletFamilyDevice* d = manager_.Device(i)) fn(*d);
  }
  CQuilletFamilyDevice* Current() {
    return manager_.Device(static_cast<size_t>(manager_.CurrentEntry()));
  }

  ConnectionManager& manager_;
  GameLight gameLight_;
};

}  // namespace tr527
