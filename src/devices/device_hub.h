#pragma once
// What the main window asks of the device objects as a whole (DeviceHubImpl implements
// it): flags for every device, the current device's page and lighting, and
// the arrival and removal of catalogue slots.

#include <functional>

namespace tr527 {

class DeviceHub {
 public:
  virtual ~DeviceHub() = default;

  // Every mouse, mousepad and keyboard.
  virtual void SetStreamingEnabled(bool on) = 0;
  virtual void SetPreviewEnabled(bool on) = 0;
  // Every battery-powered mouse and keyboard.
  virtual void SetPowerPollPaused(bool paused) = 0;

  // The current device.
  virtual void ShowFunctionPage(int page) = 0;
  // Takes the current device out of synchronised lighting and lights it in `mode`;
  // false (and nothing changes) when there is no current device or the mode is not one
  // of its family's modes.
  virtual bool ApplyTemporaryLightMode(int mode) = 0;
  virtual void RestoreOwnLightMode() = 0;
  virtual void FeedBandLevels(const int* levels, int count) = 0;
  // Music input: the connected slot rows of keyboard kind (wired or receiver), and the
  // spectrum values for the keyboard whose device-bar entry is selected (none otherwise).
  virtual int ConnectedKeyboardRows() { return 0; }
  virtual void FeedSpectrumToSelectedKeyboard(const int* /*values*/, int /*count*/) {}

  virtual bool AnyDeviceVisible() const = 0;

  // Slot index of the catalogue. Arrival tells `done` later, on the UI thread, false when
  // the device's command link could not be opened (the scan frees the slot and tries
  // again later). `done` is not called when the devices shut down first.
  virtual void OnDeviceArrived(int slot, std::function<void(bool opened)> done) = 0;
  virtual void OnDeviceRemoved(int slot) = 0;
};

}  // namespace tr527
