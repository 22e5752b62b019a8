#pragma once
// What the commands of tr527ctl act on: the connected devices and their profile lists.
// The running app serves them from its own objects (asked over D-Bus), the tool from
// devices it opens itself. Everything here runs on the host's UI thread.

#include <json/value.h>

#include <functional>
#include <optional>
#include <vector>

#include "devices/family_devices.h"
#include "profiles/profile_list.h"

namespace tr527::ctl {

class Host {
 public:
  virtual ~Host() = default;
  // Connected devices whose start has completed, in definition order.
  virtual std::vector<CQuilletFamilyDevice*> Devices() = 0;
  // The device's profile list (nullptr when it has none).
  virtual const ProfileList* Profiles(CQuilletFamilyDevice& device) = 0;
  // Selects entry `index` and puts the device on that profile; `done` runs once the
  // device's writes have run, with false when the device did not take them.
  virtual void SwitchProfile(CQuilletFamilyDevice& device, int index,
                             std::function<void(bool ok)> done) = 0;
  // Runs `done` on the UI thread once the I/O queued on the device so far has run.
  virtual void AfterIo(CQuilletFamilyDevice& device, std::function<void()> done) = 0;
  // The page shows the device's new light setting (the app's lighting page; nothing here).
  virtual void LightShown(CQuilletFamilyDevice& /*device*/) {}
  // Automatic profile switching lives in the running app only: its state ("enabled",
  // "mode", "programs", "devices"), or nothing where there is none.
  virtual std::optional<Json::Value> AutoSwitchState() { return std::nullopt; }
  // Resumes (true) or pauses it; false where there is none.
  virtual bool SetAutoSwitch(bool /*on*/) { return false; }
};

}  // namespace tr527::ctl
