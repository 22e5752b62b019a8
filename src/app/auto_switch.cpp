/*
 * Switches each device's profile from the set of programs that count as present. That set is
 * either the executable of the X11 active window or, failing that, the bound programs found
 * running by a scan every kScanPeriodMs. OnPresent hands the set to the rules and re-arms a
 * single-shot timer for the rules' next due time. When the timer fires, ApplyDue takes the due
 * switches and applies each one through ProfileBars. The scan timer runs only after Start, in
 * running-programs mode, with some bindings and while not paused, so UpdateScan must follow any
 * change to one of these.
 */
#include "app/auto_switch.h"

#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "app/active_window_x11.h"
#include "app/profile_bars.h"
#include "base/debug_channel.h"
#include "base/process_scan.h"
#include "devices/family_devices.h"
#include "profiles/profile_paths.h"

namespace tr527 {

AutoSwitch::AutoSwitch(ProfileBars& bars, QObject* parent) : QObject(parent), bars_(bars) {
  // One timer serves every due time: Schedule stops it or restarts it for the earliest one each
  // time the rules change.
  due_.setSingleShot(true);
  due_.setTimerType(Qt::PreciseTimer);
  connect(&due_, &QTimer::timeout, this, [this] { ApplyDue(); });
  scan_.setInterval(kScanPeriodMs);
  connect(&scan_, &QTimer::timeout, this, [this] { Scan(); });
}

AutoSwitch::~AutoSwitch() = default;

void AutoSwitch::AddDevice(CQuilletFamilyDevice& device) {
  const std::string& key = device.GetDeviceFolder();
  devices_[key] = &device;
  rules_.SetBindings(key, LoadAutoBindings(GetUserFolder(key)), AutoSwitchRules::Clock::now());
  // Before Start the scan is left to Start; afterwards this device may be the first one with
  // bindings, so the scan may have to begin now.
  if (started_) UpdateScan();
}

void AutoSwitch::Start() {
  started_ = true;
  // A session counts as Wayland when WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland". The
  // X11 source is tried only outside Wayland with DISPLAY set.
  const bool wayland =
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
  if (!wayland && !qEnvironmentVariableIsEmpty("DISPLAY")) {
    x11_ = std::make_unique<ActiveWindowX11>();
    // When the X connection does not work, the object is dropped and the running-programs scan
    // takes over.
    if (x11_->Works()) {
      mode_ = Mode::kActiveWindow;
      // This app in front changes nothing: the user is editing the profiles.
      const std::string self = ExecutableOfProcess(getpid());
      connect(x11_.get(), &ActiveWindowX11::frontChanged, this, [this, self](const QString& exe) {
        // An empty executable reaches OnPresent and is erased there, so a window with no known
        // program leaves nothing present.
        if (exe.toStdString() != self) OnPresent({exe.toStdString()});
      });
      connect(x11_.get(), &ActiveWindowX11::lost, this, [this] { FallBackToScan(); });
      DebugOutput("automatic profiles: following the active window");
      // Seeds the present set with the window already in front, so no focus change is needed
      // before the first switch.
      OnPresent({x11_->FrontExecutable().toStdString()});
      // Returning here keeps the scan timer off, since mode_ is no longer kRunningPrograms.
      return;
    }
    x11_.reset();
  }
  FallBackToScan();
}

void AutoSwitch::FallBackToScan() {
  // Not from inside the source's own signal.
  if (x11_) x11_.release()->deleteLater();
  mode_ = Mode::kRunningPrograms;
  DebugOutput("automatic profiles: the active window is unknown, checking running programs");
  UpdateScan();
  emit stateChanged();
}

void AutoSwitch::UpdateScan() {
  const bool wanted =
      mode_ == Mode::kRunningPrograms && started_ && rules_.AnyBindings() && !rules_.Paused();
  if (wanted && !scan_.isActive()) {
    scan_.start();
    // A QTimer first fires only after its interval, so this scans once now instead of waiting 2 s.
    Scan();
  } else if (!wanted && scan_.isActive()) {
    scan_.stop();
  }
}

void AutoSwitch::Scan() {
  // Only the bound programs matter; the rest of /proc is not kept.
  std::vector<std::string> present;
  // An executable is kept when at least one device's bindings give it a profile. The break stops
  // one program bound on two devices from being listed twice.
  for (const std::string& exe : RunningExecutables()) {
    for (const auto& [key, device] : devices_) {
      const AutoBindings* b = rules_.BindingsOf(key);
      if (b && !b->ProfileForAny({exe}).empty()) {
        present.push_back(exe);
        break;
      }
    }
  }
  // Only a changed list goes on, so an unchanged scan neither resets the rules' present set nor
  // reschedules.
  if (present != rules_.Present()) OnPresent(std::move(present));
}

void AutoSwitch::OnPresent(std::vector<std::string> programs) {
  std::erase(programs, std::string());
  rules_.SetPresent(std::move(programs), AutoSwitchRules::Clock::now());
  // The next due time depends on the new present set, so the timer is re-armed only after
  // SetPresent.
  Schedule();
  emit stateChanged();
}

void AutoSwitch::Schedule() {
  const auto next = rules_.NextDue();
  if (!next) {
    due_.stop();
    return;
  }
  // Rounding up keeps the timer from firing before the due instant: 1.2 ms left waits 2 ms. A time
  // already past gives a negative wait, clamped to 0.
  const auto wait =
      std::chrono::ceil<std::chrono::milliseconds>(*next - AutoSwitchRules::Clock::now());
  due_.start(static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, wait.count())));
}

CQuilletFamilyDevice* AutoSwitch::DeviceNamed(const std::string& key) const {
  const auto it = devices_.find(key);
  return it == devices_.end() ? nullptr : it->second;
}

void AutoSwitch::ApplyDue() {
  // The rules get a lookup of each device's current profile id. A key with no device yields an
  // empty id.
  const auto due = rules_.TakeDue(AutoSwitchRules::Clock::now(), [this](const std::string& key) {
    CQuilletFamilyDevice* d = DeviceNamed(key);
    return d ? d->GetProfileId() : std::string();
  });
  for (const AutoSwitchRules::Switch& s : due) {
    CQuilletFamilyDevice* d = DeviceNamed(s.device);
    if (!d) continue;
    if (bars_.SwitchToProfile(*d, s.profileId))
      DebugPrintf("automatic profiles: %s to profile %s", s.device.c_str(), s.profileId.c_str());
    else
      DebugPrintf("automatic profiles: %s has no profile %s", s.device.c_str(),
                  s.profileId.c_str());
  }
  // Re-armed for whatever the rules still have pending after the switches taken here.
  Schedule();
  if (!due.empty()) emit stateChanged();
}

AutoBindings AutoSwitch::BindingsOf(const CQuilletFamilyDevice& device) const {
  const AutoBindings* b = rules_.BindingsOf(device.GetDeviceFolder());
  return b ? *b : AutoBindings{};
}

bool AutoSwitch::SetBindings(CQuilletFamilyDevice& device, const AutoBindings& bindings) {
  const std::string& key = device.GetDeviceFolder();
  // The file is written first; when writing fails, neither the map nor the rules change.
  if (!SaveAutoBindings(GetUserFolder(key), bindings)) return false;
  // Also registers a device that never went through AddDevice.
  devices_[key] = &device;
  rules_.SetBindings(key, bindings, AutoSwitchRules::Clock::now());
  // The new bindings may be the first or the last ones, which starts or stops the scan, and they
  // can change the due times.
  UpdateScan();
  Schedule();
  emit stateChanged();
  return true;
}

void AutoSwitch::SetPaused(bool paused) {
  // An unchanged state logs nothing and emits no stateChanged.
  if (paused == rules_.Paused()) return;
  rules_.SetPaused(paused);
  DebugPrintf("automatic profiles %s", paused ? "paused" : "resumed");
  UpdateScan();
  Schedule();
  emit stateChanged();
}

void AutoSwitch::SetGameEvent(bool active) {
  rules_.SetGameEvent(active);
  // Only the timer is re-armed here; no stateChanged is emitted.
  Schedule();
}

QString AutoSwitch::StatusJson() const {
  QJsonObject o;
  o["enabled"] = !rules_.Paused();
  o["mode"] = mode_ == Mode::kActiveWindow ? "active-window" : "running-programs";
  QJsonArray present;
  for (const std::string& p : rules_.Present()) present.append(QString::fromStdString(p));
  o["programs"] = present;
  QJsonArray devices;
  for (const auto& [key, device] : devices_) {
    QJsonObject d;
    d["device"] = QString::fromStdString(key);
    // Each device shows its current profile next to the target the rules hold for it, and its
    // bindings count, which is 0 when it has none.
    d["profile"] = QString::fromStdString(device->GetProfileId());
    d["target"] = QString::fromStdString(rules_.TargetOf(key));
    const AutoBindings* b = rules_.BindingsOf(key);
    d["bindings"] = b ? static_cast<int>(b->bindings.size()) : 0;
    devices.append(d);
  }
  o["devices"] = devices;
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

}  // namespace tr527
