#include "app/device_bar.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>

#include "app/main_wnd.h"
#include "base/environment_paths.h"
#include "ui/notify_pump.h"
#include "ui/text_catalogue.h"

namespace tr527 {

DeviceEntryButton::DeviceEntryButton(int index, QWidget* parent)
    : QPushButton(parent), index_(index) {
  setObjectName("device_select");
  setProperty("entryIndex", index);
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setMinimumSize(168, 64);
  setMaximumSize(200, 64);
  setIconSize(QSize(36, 36));
}

DeviceEntryButton::~DeviceEntryButton() {
  for (QTimer* t : std::as_const(timers_)) t->stop();
}

void DeviceEntryButton::ArmTimer(int id, int periodMs) {
  QTimer* t = timers_.value(id);
  if (!t) {
    t = new QTimer(this);
    t->setSingleShot(true);
    timers_.insert(id, t);
    connect(t, &QTimer::timeout, this, [this, id] {
      if (protocol_) protocol_->OnTimer(id);
    });
  }
  t->start(std::max(periodMs, 0));
}

void DeviceEntryButton::KillTimer(int id) {
  if (QTimer* t = timers_.value(id)) t->stop();
}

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
  if (CQuilletFamilyDevice* d = devices_[index])
    d->SetPageVisible(windowShown_ && selected_[index]);
}

void DeviceBar::Shutdown() {
  QObject::disconnect(shownConnection_);
  devices_.fill(nullptr);
  for (auto* e : entries_) {
    if (!e) continue;
    e->SetProtocol(nullptr);
    for (int id : {1000, 1001, 1002, 1005, 1007}) e->KillTimer(id);
  }
  for (auto& p : protocols_) p.reset();
}

DeviceEntryButton* DeviceBar::Entry(int index) const {
  return index >= 0 && index < static_cast<int>(entries_.size())
             ? entries_[static_cast<size_t>(index)]
             : nullptr;
}

DeviceBarEntry* DeviceBar::CreateEntry(int index, CQuilletFamilyDevice& device) {
  QWidget* list = window_.FindControl("device_list");
  auto* box = list ? qobject_cast<QBoxLayout*>(list->layout()) : nullptr;
  if (!box || index < 0 || index >= static_cast<int>(entries_.size())) return nullptr;
  auto* button = new DeviceEntryButton(index, list);
  const QString folder = QString::fromStdString(device.GetDeviceFolder()).toLower();
  button->setIcon(QIcon(QString::fromStdString(SkinFolder()) + "icons/device_" + folder + ".svg"));
  ui::TextCatalogue::SetTextId(button, "device_name_" + folder);
  // Entries stay in definition order, before the trailing spacer.
  box->insertWidget(std::min(index, box->count() - 1), button);
  button->hide();
  window_.Pump().Attach(button);
  auto protocol = std::make_unique<DeviceTimerProtocol>(
      device, *button, index, [w = &window_](std::function<void()> fn) {
        QMetaObject::invokeMethod(w, std::move(fn), Qt::QueuedConnection);
      });
  button->SetProtocol(protocol.get());
  protocols_[static_cast<size_t>(index)] = std::move(protocol);
  entries_[static_cast<size_t>(index)] = button;
  devices_[static_cast<size_t>(index)] = &device;
  selected_[static_cast<size_t>(index)] = false;
  UpdatePageVisible(static_cast<size_t>(index));
  return button;
}

void DeviceBar::SetEntryShown(int index, bool visible, bool selected) {
  DeviceEntryButton* e = Entry(index);
  if (!e) return;
  e->setVisible(visible);
  const QSignalBlocker block(e);
  e->setChecked(visible && selected);
  selected_[static_cast<size_t>(index)] = visible && selected;
  UpdatePageVisible(static_cast<size_t>(index));
}

void DeviceBar::ShowNoDeviceHint(bool) { window_.UpdateNoDeviceHint(); }

void DeviceBar::CloseChildWindows() { window_.CloseChildWindows(); }

void DeviceBar::ReportProblem(const std::string& detail) {
  if (auto* label = window_.FindControl<QLabel>("device_problem_label")) {
    ui::TextCatalogue::SetTextId(label, "device_problem_text");
    label->setToolTip(QString::fromStdString(detail));
    label->show();
  }
}

void DeviceBar::ClearProblem() {
  if (auto* label = window_.FindControl<QLabel>("device_problem_label")) label->hide();
}

}  // namespace tr527
