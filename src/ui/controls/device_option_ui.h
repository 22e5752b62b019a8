#pragma once
// CDeviceOptionUI ("DeviceOption"): one entry of the device bar, built from its own layout
// with the children "device_select" (the family picture, selectable), "device_select_name"
// and "synchro_device_select". The entry owns its device's timers; what they do is the
// device-bar controller's (SetTimerHandler).

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "devices/device_views.h"

class QAbstractButton;
class QLabel;
class QTimer;

namespace tr527 {
class CQuilletUSBDevice;
}

namespace tr527::ui {

class CDeviceOptionUI : public QWidget, public DeviceBarEntry {
  Q_OBJECT
 public:
  enum class Image { kNormal, kSelected, kSynchroNormal, kSynchroSelected };

  explicit CDeviceOptionUI(QWidget* parent = nullptr);
  ~CDeviceOptionUI() override;

  // Images and name text id by kind and role (a mousepad of an unknown role keeps its own).
  void SetKindAndRole(int kind, int role);
  int Kind() const { return kind_; }
  int Role() const { return role_; }
  QString ImageName(Image which) const { return images_[static_cast<int>(which)]; }
  QString NameTextId() const { return nameTextId_; }
  // The name shown beside the picture, as a text id.
  void SetName(const QString& textId);

  // Setting the device also makes the device know its entry.
  void SetDevice(CQuilletUSBDevice* device);
  CQuilletUSBDevice* GetDevice() const { return device_; }
  void SetDevicePage(QWidget* page) { devicePage_ = page; }
  QWidget* GetDevicePage() const { return devicePage_; }
  // The tab layout (by name) and page the select option switches to.
  void BindTab(const QString& tabLayout, int index);
  QString GetTabLayout() const { return tabLayout_; }
  int GetTabIndex() const { return tabLayout_.isEmpty() ? -1 : tabIndex_; }
  // A negative index leaves the stored one.
  void SetPowerPage(const QString& name, int index);
  QString GetPowerPageName() const { return powerPageName_; }
  int GetPowerPageIndex() const { return powerPageIndex_; }
  void SetGroup(const QString& group) { group_ = group; }
  QString GetGroup() const { return group_; }

  // Selects the select option; with `notify` it raises "selectchanged" as a click would.
  void Select(bool selected, bool notify = true);
  bool IsSelected() const override;
  void SetVisible(bool visible);
  bool IsVisible() const override { return visible_; }
  // Shows or hides the synchro option; the picture shows the synchro pair while selected.
  void ShowSynchro(bool show);
  // Selects or deselects the synchro option (raising its "selectchanged").
  void SetSynchro(bool on);
  bool IsSynchro() const;
  bool IsSynchroShown() const;

  // Timer 1001 in 500 ms.
  void StartConnectTimer() { ArmTimer(1001, 500); }
  // Timer 1007 in `ms` if the device's command channel is open.
  void StartPresenceTimer(int ms);

  // DeviceBarEntry: one-shot timers delivered to the timer handler.
  void ArmTimer(int id, int periodMs) override;
  void KillTimer(int id) override;
  bool IsTimerArmed(int id) const;
  void SetTimerHandler(std::function<void(int id)> onTimer) { onTimer_ = std::move(onTimer); }

 protected:
  // Activating the entry anywhere selects it.
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Children are looked up on first use (the layout adds them after the entry exists).
  QAbstractButton* SelectOption() const;
  QAbstractButton* SynchroOption() const;
  QLabel* NameLabel() const;
  void ApplyImages();
  void UpdateSelectedLook();

  mutable QPointer<QAbstractButton> select_;
  mutable QPointer<QAbstractButton> synchro_;
  mutable QPointer<QLabel> name_;
  CQuilletUSBDevice* device_ = nullptr;
  QPointer<QWidget> devicePage_;
  int kind_ = 0;
  int role_ = 0;
  QString images_[4];
  QString nameTextId_;
  QString tabLayout_;
  int tabIndex_ = -1;
  QString powerPageName_;
  int powerPageIndex_ = -1;
  QString group_;
  bool visible_ = true;
  QHash<int, QTimer*> timers_;
  std::function<void(int)> onTimer_;
};

}  // namespace tr527::ui
