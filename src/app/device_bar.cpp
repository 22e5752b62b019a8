/*
 * Manages the device list's entries, the power indicators and each device's timer protocol in
 * arrays indexed by device-definition index. CreatePowerIndicator has to come before CreateEntry
 * for the same index, since the entry looks up its power page there. A device's page counts as
 * visible only while the window shows its pages and the device's entry is selected, and both
 * changes recompute this. Shutdown disconnects from the window, forgets the devices, detaches and
 * stops the entries' timers and destroys the protocols, and the destructor calls it.
 */
#include "app/device_bar.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStackedWidget>

#include "app/create_control.h"
#include "app/main_wnd.h"
#include "base/debug_channel.h"
#include "ui/controls/device_option_ui.h"
#include "ui/controls/device_power_ui.h"
#include "ui/notify_pump.h"
#include "ui/skin_loader.h"
#include "ui/skin_resources.h"
#include "ui/text_catalogue.h"

namespace tr527 {
namespace {

// Builds a control of class T from a layout named as the device definitions name them.
template <typename T>
T* BuildControl(const char* layout, QWidget* parent) {
  // A root of the wrong class is logged and deleted. A missing layout or a wrong class gives
  // nullptr.
  ui::SkinLoader loader;
  loader.SetCreateControl(CreateMainControl);
  QWidget* root =
      loader.LoadLayout(ui::SkinResources::Instance().LayoutFile(QLatin1String(layout)), parent);
  auto* control = qobject_cast<T*>(root);
  if (root && !control) {
    DebugPrintf("layout %s does not build a %s", layout, T::staticMetaObject.className());
    delete root;
  }
  return control;
}

}  // namespace

// Starts from the window's current state, then follows pagesShownChanged.
DeviceBar::DeviceBar(CMainWnd& window) : window_(window), windowShown_(window.PagesShown()) {
  shownConnection_ = QObject::connect(&window, &CMainWnd::pagesShownChanged, &window,
                                      [this](bool shown) { SetWindowShown(shown); });
}

DeviceBar::~DeviceBar() { Shutdown(); }

void DeviceBar::SetWindowShown(bool shown) {
  windowShown_ = shown;
  for (size_t i = 0; i < devices_.size(); ++i) UpdatePageVisible(i);
}

void DeviceBar::UpdatePageVisible(size_t index) {
  // Empty slots are skipped.
  if (CQuilletFamilyDevice* d = devices_[index])
    d->SetPageVisible(windowShown_ && selected_[index]);
}

void DeviceBar::Shutdown() {
  QObject::disconnect(shownConnection_);
  // With the device slots cleared, later UpdatePageVisible calls touch no device.
  devices_.fill(nullptr);
  for (auto* e : entries_) {
    if (!e) continue;
    // The handler is cleared before the protocols are reset, so a late timer cannot reach a
    // destroyed protocol.
    e->SetTimerHandler(nullptr);
    // Each listed timer id is killed on every entry.
    for (int id : {1000, 1001, 1002, 1005, 1007}) e->KillTimer(id);
  }
  for (auto& p : protocols_) p.reset();
}

ui::CDeviceOptionUI* DeviceBar::Entry(int index) const {
  // An index out of range, negative or too high, gives nullptr.
  return index >= 0 && index < static_cast<int>(entries_.size())
             ? entries_[static_cast<size_t>(index)]
             : nullptr;
}

ui::CMpDevicePowerUI* DeviceBar::Power(int index) const {
  return index >= 0 && index < static_cast<int>(powers_.size())
             ? powers_[static_cast<size_t>(index)]
             : nullptr;
}

PowerIndicator* DeviceBar::CreatePowerIndicator(int index, int kind) {
  auto* container = window_.FindControl<QStackedWidget>(kPowerContainer);
  // A missing container or a bad index gives nullptr and records nothing.
  if (!container || index < 0 || index >= static_cast<int>(powers_.size())) return nullptr;
  auto* power =
      BuildControl<ui::CMpDevicePowerUI>("XML/CustomControlXML/MpDevicePower.xml", container);
  if (!power) return nullptr;
  container->addWidget(power);
  power->SetKind(kind, 0);
  window_.Pump().Attach(power);
  powers_[static_cast<size_t>(index)] = power;
  return power;
}

DeviceBarEntry* DeviceBar::CreateEntry(int index, CQuilletFamilyDevice& device) {
  QWidget* list = window_.FindControl(kEntryContainer);
  auto* box = list ? qobject_cast<QBoxLayout*>(list->layout()) : nullptr;
  if (!box || index < 0 || index >= static_cast<int>(entries_.size())) return nullptr;
  const DeviceDefinition& def = DeviceDefinitions()[static_cast<size_t>(index)];
  auto* entry = BuildControl<ui::CDeviceOptionUI>(def.optionLayout, list);
  if (!entry) return nullptr;
  entry->setProperty("entryIndex", index);
  // Entries stay in definition order, before the trailing spacer.
  box->insertWidget(std::min(index, box->count() - 1), entry);
  entry->SetGroup(QString::fromLatin1(kEntryContainer));
  entry->Select(false, false);
  entry->SetName("device_name_" + QString::fromStdString(device.GetDeviceFolder()).toLower());
  if (auto* tabs = window_.FindControl<QStackedWidget>("device_switch"))
    entry->BindTab(QStringLiteral("device_switch"), tabs->count() - 1);
  auto* powers = window_.FindControl<QStackedWidget>(kPowerContainer);
  ui::CMpDevicePowerUI* power = Power(index);
  entry->SetPowerPage(QString::fromLatin1(def.powerContainer),
                      powers && power ? powers->indexOf(power) : -1);
  entry->SetKindAndRole(def.kind, def.role);
  // A new entry starts hidden and unselected, and SetEntryShown reveals it.
  entry->SetVisible(false);
  entry->ShowSynchro(false);
  entry->SetDevice(&device);
  window_.Pump().Attach(entry);
  auto protocol = std::make_unique<DeviceTimerProtocol>(
      device, *entry, index, [w = &window_](std::function<void()> fn) {
        QMetaObject::invokeMethod(w, std::move(fn), Qt::QueuedConnection);
      });
  // The handler holds a raw pointer into the protocol, which stays valid while protocols_ owns it.
  // Shutdown clears the handler before the reset.
  entry->SetTimerHandler([p = protocol.get()](int id) { p->OnTimer(id); });
  protocols_[static_cast<size_t>(index)] = std::move(protocol);
  entries_[static_cast<size_t>(index)] = entry;
  devices_[static_cast<size_t>(index)] = &device;
  selected_[static_cast<size_t>(index)] = false;
  UpdatePageVisible(static_cast<size_t>(index));
  return entry;
}

void DeviceBar::SetEntryShown(int index, bool visible, bool selected) {
  ui::CDeviceOptionUI* e = Entry(index);
  if (!e) return;
  e->SetVisible(visible);
  e->Select(visible && selected, false);
  // A hidden entry is never recorded as selected.
  selected_[static_cast<size_t>(index)] = visible && selected;
  if (visible && selected) ShowPowerPage(*e);
  UpdatePageVisible(static_cast<size_t>(index));
}

void DeviceBar::ShowPowerPage(ui::CDeviceOptionUI& entry) {
  if (entry.GetTabIndex() >= 0) {
    if (auto* tabs = window_.FindControl<QStackedWidget>(entry.GetTabLayout()))
      tabs->setCurrentIndex(entry.GetTabIndex());
  }
  auto* container = window_.FindControl<QStackedWidget>(kPowerContainer);
  if (!container) return;
  const int page = entry.GetPowerPageIndex();
  // With no valid power page for the entry, the whole container is hidden.
  if (page < 0 || page >= container->count()) {
    container->hide();
    return;
  }
  container->setCurrentIndex(page);
  container->show();
}

void DeviceBar::ShowNoDeviceHint(bool show) {
  if (show) {
    if (auto* powers = window_.FindControl<QStackedWidget>(kPowerContainer)) powers->hide();
  }
  window_.UpdateNoDeviceHint();
}

void DeviceBar::SetSeveralVisible(bool several) {
  for (ui::CDeviceOptionUI* e : entries_) {
    if (!e) continue;
    // With a single device shown, synchronisation is switched off as well as hidden.
    if (!several && e->IsSynchro()) e->SetSynchro(false);
    e->ShowSynchro(several);
  }
  CheckSynchroChoice();
}

void DeviceBar::ShowSynchroMember(const CQuilletFamilyDevice& device, bool member) {
  for (size_t i = 0; i < devices_.size(); ++i) {
    ui::CDeviceOptionUI* e = entries_[i];
    // An entry is changed only when its state differs from `member`.
    if (devices_[i] == &device && e && e->IsSynchro() != member) e->SetSynchro(member);
  }
}

void DeviceBar::CheckSynchroChoice() {
  int chosen = 0;
  for (ui::CDeviceOptionUI* e : entries_)
    if (e && e->IsVisible() && e->IsSynchro()) ++chosen;
  // Synchronising needs two chosen visible entries. With one or none, the choice is cleared on
  // every entry, hidden ones included.
  if (chosen > 1) return;
  for (ui::CDeviceOptionUI* e : entries_)
    if (e && e->IsSynchro()) e->SetSynchro(false);
}

void DeviceBar::CloseChildWindows() { window_.CloseChildWindows(); }

void DeviceBar::ReportProblem(const std::string& detail) {
  if (auto* label = window_.FindControl<QLabel>("device_problem_label")) {
    ui::TextCatalogue::SetTextId(label, "device_problem_text");
    // The catalogue text is shown, with the detail available as its tooltip.
    label->setToolTip(QString::fromStdString(detail));
    label->show();
  }
}

void DeviceBar::ClearProblem() {
  if (auto* label = window_.FindControl<QLabel>("device_problem_label")) label->hide();
}

}  // namespace tr527
