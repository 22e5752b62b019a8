#pragma once
// Automatic profiles: each device goes to the profile bound to the program in front (or,
// where the active window cannot be known, to a bound program that runs) and back to its
// desktop default, through the same switch as the profile bar.

#include <QObject>
#include <QString>
#include <QTimer>
#include <map>
#include <memory>
#include <string>

#include "profiles/auto_bindings.h"
#include "profiles/auto_switch_rules.h"

namespace tr527 {

class ActiveWindowX11;
class CQuilletFamilyDevice;
class ProfileBars;

class AutoSwitch : public QObject {
  Q_OBJECT
 public:
  enum class Mode {
    kActiveWindow,     // X11: the program of the active window
    kRunningPrograms,  // a bound program that runs, checked every 2 s
  };
  static constexpr int kScanPeriodMs = 2000;

  explicit AutoSwitch(ProfileBars& bars, QObject* parent = nullptr);
  ~AutoSwitch() override;

  // Reads the device's bindings file (one that does not parse is kept as a backup).
  void AddDevice(CQuilletFamilyDevice& device);
  // Picks the source: the X11 active window unless the session is Wayland or X says nothing.
  void Start();
  Mode CurrentMode() const { return mode_; }

  AutoBindings BindingsOf(const CQuilletFamilyDevice& device) const;
  // Stored in the device's file; false when it could not be written (nothing changes then).
  bool SetBindings(CQuilletFamilyDevice& device, const AutoBindings& bindings);

  void SetPaused(bool paused);
  bool Paused() const { return rules_.Paused(); }
  // While a game event's lighting lasts no profile is switched.
  void SetGameEvent(bool active);
  // Mode, pause, the program in front (or the running bound ones) and each device's
  // profile, as a JSON object.
  QString StatusJson() const;

 signals:
  // Mode, pause, bindings or a device's profile changed.
  void stateChanged();

 private:
  void OnPresent(std::vector<std::string> programs);
  void Schedule();
  void ApplyDue();
  void Scan();
  void UpdateScan();
  void FallBackToScan();
  CQuilletFamilyDevice* DeviceNamed(const std::string& key) const;

  ProfileBars& bars_;
  AutoSwitchRules rules_;
  std::map<std::string, CQuilletFamilyDevice*> devices_;
  std::unique_ptr<ActiveWindowX11> x11_;
  Mode mode_ = Mode::kRunningPrograms;
  bool started_ = false;
  QTimer due_;
  QTimer scan_;
};

}  // namespace tr527
