#pragma once
// The four device families. Each sets its kind and opens and closes its notification
// link; their own settings, effects and pages extend these classes.

#include <memory>
#include <string>

#include "devices/quillet_usb_device.h"
#include "lighting/ring_effects.h"
#include "profiles/basic_profiledata.h"

namespace tr527 {

class CQuilletFamilyDevice : public CQuilletUSBDevice {
 public:
  ~CQuilletFamilyDevice() override { StopWorkers(); }
  // Opens the notification channel's wired link (wired kind) or wireless link (receiver
  // kind) for reading and starts its reader. False when the link cannot be opened.
  virtual bool ConnectNotifyLink(const std::string& path, int kind);
  virtual void DisconnectNotifyLink(int kind);
  bool NotifyLinkOpen(int kind);

  // The shapes every family shares; the families' own reads, writes and pages build on them.
  // Reads the information block (I/O worker); its copy reaches the UI thread before
  // CompleteStart loads the profile, refreshes the lists and starts the light.
  void ReadDeviceState() override;
  void CompleteStart() override;
  void ResolveProfilePaths() override;
  // Loads the active profile (the factory profile while no profile is chosen) and applies it.
  int ReloadProfile() override;
  // Lighting of the document into the device state (the configuration file and the custom
  // effect it names included); resets the effect state on a new mode.
  int ApplyProfile() override;
  void ResetToFactoryProfile() override;
  void RefreshPages() override { LoadLibraries(); }
  void SaveProfile() override;
  std::string GetProfileName() const override { return document_->GetProfilePath(); }
  // The user's choice: into the document (saved with it) and into the device state.
  void SetLightSetting(const LightSetting& setting) override;
  // Into the device state only, for lighting that is not the user's (game events).
  void ShowLightSetting(const LightSetting& setting);
  // The document and the libraries belong to the UI thread.
  CBasicProfiledata& Document() { return *document_; }
  const std::array<uint8_t, link::kDeviceInfoSize>& DeviceInfo() const { return deviceInfo_; }

 protected:
  explicit CQuilletFamilyDevice(std::unique_ptr<CBasicProfiledata> document);
  virtual void OnModeChanged() { ClearEffectState(); }

  std::unique_ptr<CBasicProfiledata> document_;
};

// Mousepad and headset: their LEDs run the ring effects in modes 0, 6 and 7.
class CQuilletRingDevice : public CQuilletFamilyDevice {
 public:
  ~CQuilletRingDevice() override { StopWorkers(); }

 protected:
  CQuilletRingDevice(std::unique_ptr<CBasicProfiledata> document, RingFamily ring);
  int DispatchEffect(uint32_t nowMs) override;
  void IgniteRingLeds() override;
  void OnModeChanged() override { StartRingEffect(effects_); }

 private:
  RingFamily ring_;
};

class CQuilletKeyboardDevice : public CQuilletFamilyDevice {
 public:
  CQuilletKeyboardDevice();
  ~CQuilletKeyboardDevice() override { StopWorkers(); }
  // Modes 29 and 30 are drawn by the host: the keyboard shows the frames it is sent.
  bool NeedsStreamedFrames() const override;

 protected:
  const char* LightThreadExitText() const override { return "KB灯光线程设定退出"; }
};

class CQuilletMouseDevice : public CQuilletFamilyDevice {
 public:
  CQuilletMouseDevice();
  ~CQuilletMouseDevice() override { StopWorkers(); }
};

class CQuilletMousePadDevice : public CQuilletRingDevice {
 public:
  CQuilletMousePadDevice();
  ~CQuilletMousePadDevice() override { StopWorkers(); }

 protected:
  const char* NotifyThreadExitText() const override { return "MS设备同步线程设定退出"; }
};

class CQuilletHS6533Device : public CQuilletRingDevice {
 public:
  CQuilletHS6533Device();
  ~CQuilletHS6533Device() override { StopWorkers(); }

 protected:
  const char* NotifyThreadExitText() const override { return "MS设备同步线程设定退出"; }
};

}  // namespace tr527
