#pragma once
// The profile bars of the devices and the commands of their buttons: one bar per device,
// each showing its family's profiles, and the device kept on the profile its bar selects.
// The user's choices are asked and told with the message box; import and export use the
// platform's file dialogs.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <string>

#include "ui/controls/device_profile_ui.h"
#include "ui/notify.h"

class QStackedWidget;

namespace tr527 {

class CQuilletFamilyDevice;

// Builds the bar of `device` in `container` (added to its layout, or one made for it),
// loads or makes the family's profile list and puts the device on the selected profile.
// The bar follows the device's reloads (a profile change the device reports).
ui::CDeviceProfileUI* EmbedProfileBar(QWidget* container, CQuilletFamilyDevice& device);

class ProfileBars : public QObject {
  Q_OBJECT
 public:
  // `dialogParent` owns the message boxes and dialogs; `dpi` gives their scale.
  ProfileBars(QWidget* dialogParent, std::function<int()> dpi);
  ~ProfileBars() override;

  // A bar for `device` in `container` (see EmbedProfileBar), served by these commands.
  ui::CDeviceProfileUI* Add(QWidget* container, CQuilletFamilyDevice& device);
  ui::CDeviceProfileUI* BarOf(const CQuilletFamilyDevice* device) const;
  // A notification routed to the profile bars. `armSwitch` starts the 400 ms timer that
  // ends in SwitchPending (the window's timer 1055).
  void OnNotify(ui::TNotifyUI& msg, const std::function<void()>& armSwitch);
  // The timer fired: the device of the bar whose selector changed takes that profile.
  void SwitchPending();
  // Puts `device` on the profile its bar selects: loaded, applied, pages refreshed and its
  // settings block written.
  void SwitchDevice(ui::CDeviceProfileUI& bar, CQuilletFamilyDevice& device);
  // Selects profile `id` in the bar of `device` and switches to it as above; false when
  // the device has no bar or no such profile.
  bool SwitchToProfile(CQuilletFamilyDevice& device, const std::string& id);
  // Called after a profile was reset to its factory values (the music styles go back too).
  void SetResetListener(std::function<void()> listener) { resetListener_ = std::move(listener); }

 private:
  CQuilletFamilyDevice* DeviceOf(ui::CDeviceProfileUI* bar) const;
  int Ask(const char* textId);
  void Tell(const char* textId);
  // Limit and file errors are told; other results need no word.
  void TellResult(ProfileResult r);
  void Import(ui::CDeviceProfileUI& bar);
  void Export(ui::CDeviceProfileUI& bar);
  void Reset(ui::CDeviceProfileUI& bar, CQuilletFamilyDevice& device);

  QPointer<QWidget> parent_;
  std::function<int()> dpi_;
  QHash<ui::CDeviceProfileUI*, CQuilletFamilyDevice*> devices_;
  QPointer<ui::CDeviceProfileUI> pending_;
  std::function<void()> resetListener_;
};

}  // namespace tr527
