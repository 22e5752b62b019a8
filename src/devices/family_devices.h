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
  // Opens the notification channel's wired link (wired kind) or wireless link (receiver
  // kind) for reading and starts its reader. False when the link cannot be opened.
  virtual bool ConnectNotifyLink(const std::string& path, int kind);
  virtual void DisconnectNotifyLink(int kind);
  bool NotifyLinkOpen(int kind);

  // The shapes every family shares; the families' own reads, writes and pages build on them.
  // Reads the information block, loads the profile, refreshes the lists, starts the light.
  void StartDevice() override;
  void ResolveProfilePaths() override;
  // Loads the active profile (the factory profile while no profile is chosen) and applies it.
  int ReloadProfile() override;
  // Lighting of the document into the device state; resets the effect state on a new mode.
  int ApplyProfile() override;
  void ResetToFactoryProfile() override;
  void RefreshPages() override { LoadLibraries(); }
  void SaveProfile() override;
  std::string GetProfileName() const override { return document_->GetProfilePath(); }
  void SetLightSetting(const LightSetting& setting) override;
  CBasicProfiledata& Document() { return *document_; }
  const std::array<uint8_t, link::kDeviceInfoSize>& DeviceInfo() const { return deviceInfo_; }

 protected:
  explicit CQuilletFamilyDevice(std::unique_ptr<CBasicProfiledata> document);
  virtual void OnModeChanged() { ClearEffectState(); }

  std::unique_ptr<CBasicProfiledata> document_;
};

// Mousepad and headset: their LEDs run the ring effects in modes 0, 6 and 7.
class CQuilletRingDevice : public CQuilletFamilyDevice {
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
  // Modes 29 and 30 are drawn by the host: the keyboard shows the frames it is sent.
  bool NeedsStreamedFrames() const override;

 protected:
  const char* LightThreadExitText() const override { return "KB灯光线程设定退出"; }
};

class CQuilletMouseDevice : public CQuilletFamilyDevice {
 public:
  CQuilletMouseDevice();
};

class CQuilletMousePadDevice : public CQuilletRingDevice {
 public:
  CQuilletMousePadDevice();

 protected:
  const char* NotifyThreadExitText() const override { return "MS设备同步线程设定退出"; }
};

class CQuilletHS6533Device : public CQuilletRingDevice {
 public:
  CQuilletHS6533Device();

 protected:
  const char* NotifyThreadExitText() const override { return "MS设备同步线程设定退出"; }
};

}  // namespace tr527
