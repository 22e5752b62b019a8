/*
 * Shows one device-bar entry whose child buttons and label come from its layout, are found on
 * first use and cached. Kind and role pick four image names and a name text id; ApplyImages gives
 * the select option the plain or synchro pair. Selection changes restyle the entry and its label
 * through a "selected" property. Timers are kept by id, single-shot, and each timeout goes to the
 * handler set with SetTimerHandler.
 */
#include "ui/controls/device_option_ui.h"

#include <QAbstractButton>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

#include "devices/device_option_look.h"
#include "devices/quillet_usb_device.h"
#include "ui/notify_pump.h"
#include "ui/skin_resources.h"
#include "ui/text_catalogue.h"

namespace tr527::ui {

CDeviceOptionUI::CDeviceOptionUI(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground);
  setAttribute(Qt::WA_Hover);  // the card lights up under the pointer
  setCursor(Qt::PointingHandCursor);
  // A new entry shows the unknown device until it is told its kind.
  const std::string stem = kUnknownDeviceLook.stem;
  images_[0] = QString::fromStdString(DeviceOptionImage(stem, "normal"));
  images_[1] = QString::fromStdString(DeviceOptionImage(stem, "selected"));
  images_[2] = QString::fromStdString(DeviceOptionImage(stem, "synchro_normal"));
  images_[3] = QString::fromStdString(DeviceOptionImage(stem, "synchro_selected"));
  nameTextId_ = QString::fromLatin1(kUnknownDeviceLook.nameTextId);
}

CDeviceOptionUI::~CDeviceOptionUI() {
  // Stopping first keeps a pending timeout from reaching onTimer_ during destruction; the timers
  // are children and are deleted with the entry.
  for (QTimer* t : std::as_const(timers_)) t->stop();
}

QAbstractButton* CDeviceOptionUI::SelectOption() const {
  // The QPointer turns null if the button is destroyed, so a later call looks it up again; toggled
  // is connected once per button found.
  if (!select_) {
    select_ = findChild<QAbstractButton*>(QStringLiteral("device_select"));
    if (select_) {
      auto* self = const_cast<CDeviceOptionUI*>(this);
      connect(select_, &QAbstractButton::toggled, self, [self] { self->UpdateSelectedLook(); });
    }
  }
  return select_;
}

QAbstractButton* CDeviceOptionUI::SynchroOption() const {
  if (!synchro_) synchro_ = findChild<QAbstractButton*>(QStringLiteral("synchro_device_select"));
  return synchro_;
}

QLabel* CDeviceOptionUI::NameLabel() const {
  if (!name_) name_ = findChild<QLabel*>(QStringLiteral("device_select_name"));
  return name_;
}

void CDeviceOptionUI::SetKindAndRole(int kind, int role) {
  kind_ = kind;
  role_ = role;
  const DeviceOptionLook* look = DeviceOptionLookFor(kind, role);
  // A kind and role with no look keep the previous images and name text id, yet the tooltip and
  // images are reapplied.
  if (look) {
    images_[0] = QString::fromStdString(DeviceOptionImage(look->stem, "normal"));
    images_[1] = QString::fromStdString(DeviceOptionImage(look->stem, "selected"));
    images_[2] = QString::fromStdString(DeviceOptionImage(look->stem, "synchro_normal"));
    images_[3] = QString::fromStdString(DeviceOptionImage(look->stem, "synchro_selected"));
    nameTextId_ = QString::fromLatin1(look->nameTextId);
  }
  if (QAbstractButton* option = SelectOption()) TextCatalogue::SetToolTipId(option, nameTextId_);
  ApplyImages();
}

void CDeviceOptionUI::SetName(const QString& textId) {
  if (QLabel* label = NameLabel()) TextCatalogue::SetTextId(label, textId);
}

void CDeviceOptionUI::SetDevice(CQuilletUSBDevice* device) {
  device_ = device;
  if (device_) device_->SetDeviceBarEntry(this);
}

void CDeviceOptionUI::BindTab(const QString& tabLayout, int index) {
  tabLayout_ = tabLayout;
  tabIndex_ = index;
}

void CDeviceOptionUI::SetPowerPage(const QString& name, int index) {
  powerPageName_ = name;
  if (index >= 0) powerPageIndex_ = index;
}

void CDeviceOptionUI::Select(bool selected, bool notify) {
  QAbstractButton* option = SelectOption();
  if (!option) return;
  {
    // A null blocker blocks nothing: with notify the toggled handler runs, and the call below
    // returns early because the property already matches.
    const QSignalBlocker quiet(notify ? nullptr : option);
    option->setChecked(selected);
  }
  UpdateSelectedLook();  // a quiet change did not tell the toggled handler
}

bool CDeviceOptionUI::IsSelected() const {
  QAbstractButton* option = SelectOption();
  return option && option->isChecked();
}

void CDeviceOptionUI::SetVisible(bool visible) {
  // Kept apart from QWidget visibility, which also depends on the parent being shown.
  visible_ = visible;
  setVisible(visible);
}

void CDeviceOptionUI::ShowSynchro(bool show) {
  if (QAbstractButton* synchro = SynchroOption()) synchro->setVisible(show);
  ApplyImages();
}

void CDeviceOptionUI::SetSynchro(bool on) {
  if (QAbstractButton* synchro = SynchroOption()) synchro->setChecked(on);
  ApplyImages();
}

bool CDeviceOptionUI::IsSynchro() const {
  QAbstractButton* synchro = SynchroOption();
  return synchro && synchro->isChecked();
}

bool CDeviceOptionUI::IsSynchroShown() const {
  QAbstractButton* synchro = SynchroOption();
  return synchro && !synchro->isHidden();
}

void CDeviceOptionUI::ApplyImages() {
  QAbstractButton* option = SelectOption();
  if (!option) return;
  const bool synchro = IsSynchro();
  // The synchro pair is used while the synchro option is checked; Off shows the normal image, On
  // the selected one.
  const QString normal = ImageName(synchro ? Image::kSynchroNormal : Image::kNormal);
  const QString selected = ImageName(synchro ? Image::kSynchroSelected : Image::kSelected);
  option->setProperty("normalimage", normal);
  option->setProperty("selectedimage", selected);
  QIcon icon;
  icon.addFile(SkinResources::ImageFile(normal), QSize(), QIcon::Normal, QIcon::Off);
  icon.addFile(SkinResources::ImageFile(selected), QSize(), QIcon::Normal, QIcon::On);
  option->setIcon(icon);
}

void CDeviceOptionUI::UpdateSelectedLook() {
  const bool selected = IsSelected();
  // A changed dynamic property does not restyle by itself, so unpolish and polish re-run the
  // stylesheet selectors; an unchanged value skips them.
  if (property("selected").toBool() == selected) return;
  setProperty("selected", selected);
  style()->unpolish(this);
  style()->polish(this);
  if (QLabel* label = NameLabel()) {
    label->setProperty("selected", selected);
    label->style()->unpolish(label);
    label->style()->polish(label);
  }
}

void CDeviceOptionUI::StartPresenceTimer(int ms) {
  // With no device or a closed channel nothing is armed, and an already armed 1007 timer keeps
  // running.
  if (device_ && device_->CommandChannel().IsOpen()) ArmTimer(1007, ms);
}

void CDeviceOptionUI::ArmTimer(int id, int periodMs) {
  QTimer* t = timers_.value(id);
  if (!t) {
    t = new QTimer(this);
    // One timer per id, made on first use; start restarts a pending timer, so re-arming postpones
    // it.
    t->setSingleShot(true);
    timers_.insert(id, t);
    connect(t, &QTimer::timeout, this, [this, id] {
      // The handler is read when the timer fires, so one set after arming is used; with none the
      // timeout is dropped.
      if (onTimer_) onTimer_(id);
    });
  }
  t->start(std::max(periodMs, 0));
}

void CDeviceOptionUI::KillTimer(int id) {
  if (QTimer* t = timers_.value(id)) t->stop();
}

bool CDeviceOptionUI::IsTimerArmed(int id) const {
  const QTimer* t = timers_.value(id);
  return t && t->isActive();
}

void CDeviceOptionUI::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  QAbstractButton* option = SelectOption();
  // Only a left release inside the entry selects it, and only while unselected, so a click never
  // deselects; click() sends the option's signals as a user click would.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && option &&
      !option->isChecked())
    option->click();
}

}  // namespace tr527::ui
