#include "devices/connection_manager.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include "base/debug_channel.h"

namespace tr527 {
namespace {

std::unique_ptr<CQuilletFamilyDevice> MakeDevice(uint16_t kind) {
  switch (kind) {
    case kKindKeyboard:
      return std::make_unique<CQuilletKeyboardDevice>();
    case kKindMouse:
      return std::make_unique<CQuilletMouseDevice>();
    case kKindMousePad:
      return std::make_unique<CQuilletMousePadDevice>();
    case kKindHeadset:
      return std::make_unique<CQuilletHS6533Device>();
    default:
      return nullptr;
  }
}

// How many light modes each family has (positions in its default light list).
int ModeCountOf(int kind) {
  switch (kind) {
    case kKindKeyboard:
      return 31;
    case kKindMouse:
      return 11;
    default:
      return 9;
  }
}

}  // namespace

ConnectionManager::ConnectionManager(DeviceBarView* view, UiPoster postToUi)
    : view_(view), postToUi_(std::move(postToUi)), slots_(DeviceCatalogue()) {
  if (!postToUi_) postToUi_ = [](std::function<void()> fn) { fn(); };
}

ConnectionManager::~ConnectionManager() {
  linkWorker_.Drain();
  for (auto& d : devices_)
    if (d) d->StopWorkers();
}

void ConnectionManager::CreateDevices() {
  const SlotTable catalogue = DeviceCatalogue();
  const auto& defs = DeviceDefinitions();
  for (size_t i = 0; i < defs.size(); ++i) {
    if (devices_[i]) continue;
    const DeviceDefinition& def = defs[i];
    auto device = MakeDevice(def.kind);
    if (!device) continue;
    device->SetUiPoster(postToUi_);
    device->SetModelName(def.pageLayout);
    device->SetOwnerWindow(this);
    device->SetKeyCount(def.keyCount);
    device->SetLedCount(def.ledCount);
    device->SetCatalogueIndex(static_cast<int>(i));
    device->SetBatteryPowered(def.batteryPowered);
    device->SetProfileId("");
    device->SetDeviceFolder(def.folderName);
    for (const DeviceSlot& row : catalogue) {
      if (row.vendorId == def.vendorId && row.productId == def.productId && row.kind == def.kind &&
          row.role == kRoleCommand) {
        device->SetCatalogueRecord(row);
        break;
      }
    }
    device->SetDefaultLightIndex(def.defaultLightIndex);
    device->SetConfigurationName(def.lightConfigurationName);
    device->BindPage();
    entries_[i] = view_ ? view_->CreateEntry(static_cast<int>(i), *device) : nullptr;
    device->SetDeviceBarEntry(entries_[i]);
    devices_[i] = std::move(device);
    visible_[i] = false;
    if (view_) view_->SetEntryShown(static_cast<int>(i), false, false);
  }
  UpdateHint();
}

DeviceSlot ConnectionManager::SlotCopy(int slot) const {
  std::lock_guard lock(slotsLock_);
  return slots_[static_cast<size_t>(slot)];
}

DeviceSlot ConnectionManager::IdentityRow(int slot) const {
  const SlotTable catalogue = DeviceCatalogue();
  const DeviceSlot& row = catalogue[static_cast<size_t>(slot)];
  if (row.role == kRoleCommand) {
    return (IsReceiverKind(row.kind) && row.hasPartner) ? catalogue[row.partnerIndex] : row;
  }
  for (const DeviceSlot& c : catalogue) {
    if (c.vendorId == row.vendorId && c.productId == row.productId && c.kind == row.kind &&
        c.role == kRoleCommand) {
      return (IsReceiverKind(c.kind) && c.hasPartner) ? catalogue[c.partnerIndex] : c;
    }
  }
  return row;
}

CQuilletFamilyDevice* ConnectionManager::DeviceFor(const DeviceSlot& identity) {
  for (auto& d : devices_)
    if (d && d->GetCatalogueRecord().SameIdentity(identity)) return d.get();
  return nullptr;
}

int ConnectionManager::EntryOf(const CQuilletUSBDevice& device) const {
  for (size_t i = 0; i < devices_.size(); ++i)
    if (devices_[i].get() == &device) return static_cast<int>(i);
  return -1;
}

bool ConnectionManager::EntryVisible(int index) const {
  return index >= 0 && index < static_cast<int>(visible_.size()) &&
         visible_[static_cast<size_t>(index)];
}

bool ConnectionManager::AnyDeviceVisible() const {
  for (bool v : visible_)
    if (v) return true;
  return false;
}

// --- Arrival and removal ------------------------------------------------------------------------

bool ConnectionManager::OnDeviceArrived(int slot) {
  if (slot < 0 || slot >= static_cast<int>(kCatalogueSize)) return true;
  const DeviceSlot identity = IdentityRow(slot);
  if (!DeviceFor(identity)) CreateDevices();
  const DeviceSlot row = SlotCopy(slot);
  return row.role == kRoleCommand ? ConnectCommandRow(slot) : ConnectNotifyRow(slot);
}

bool ConnectionManager::ConnectCommandRow(int slot) {
  const DeviceSlot row = SlotCopy(slot);
  if (row.hasPartner) {
    const DeviceSlot partner = SlotCopy(row.partnerIndex);
    if (partner.connected && !partner.path.empty() && partner.hasPartner &&
        partner.partnerIndex == slot) {
      // Already connected through the other link: the cable takes over, the receiver waits.
      if (!IsReceiverKind(row.kind)) SwitchLink(slot);
      return true;
    }
  }
  const DeviceSlot identity = IdentityRow(slot);
  CQuilletFamilyDevice* device = DeviceFor(identity);
  if (!device || device->CommandChannel().IsOpen()) return true;
  link::CommandChannel& ch = device->CommandChannel();
  const bool receiver = IsReceiverKind(row.kind);
  bool opened = false;
  std::string reason;
  {
    std::lock_guard lock(ch.IoLock());
    link::HidDeviceLink& l = receiver ? ch.WirelessLink() : ch.WiredLink();
    errno = 0;
    opened = l.Open(row.path, true, true);
    if (!opened) reason = errno ? std::strerror(errno) : "the interface could not be described";
    if (opened) {
      ch.SetOpen(true);
      if (row.kind != kKindMousePad && row.kind != kKindHeadset)
        ch.SetWirelessMode(receiver ? 2 : 1);
      device->SetCatalogueRecord(identity);
    }
  }
  if (!opened) {
    ReportOpenFailure(slot, reason);
    return false;
  }
  ForgetOpenFailure(slot);
  const int entry = EntryOf(*device);
  if (!receiver) ShowDeviceEntry(entry, true, !AnyDeviceVisible());
  if (DeviceBarEntry* e = entries_[static_cast<size_t>(entry)]) e->ArmTimer(1001, 500);
  return true;
}

void ConnectionManager::ReportOpenFailure(int slot, const std::string& reason) {
  const auto it = reportedFailures_.find(slot);
  if (it != reportedFailures_.end() && it->second == reason) return;
  reportedFailures_[slot] = reason;
  const std::string detail = "cannot open " + SlotCopy(slot).path + ": " + reason;
  DebugOutput(detail + ". Install the udev rule (70-tr527.rules) and replug the device.");
  if (view_) view_->ReportProblem(detail);
}

void ConnectionManager::ForgetOpenFailure(int slot) {
  if (reportedFailures_.erase(slot) && reportedFailures_.empty() && view_) view_->ClearProblem();
}

bool ConnectionManager::ConnectNotifyRow(int slot) {
  const DeviceSlot row = SlotCopy(slot);
  CQuilletFamilyDevice* device = DeviceFor(IdentityRow(slot));
  if (!device) return true;
  if (!device->ConnectNotifyLink(row.path, row.kind))
    DebugPrintf("notification link %s cannot be opened", row.path.c_str());
  return true;
}

void ConnectionManager::OnDeviceRemoved(int slot) {
  if (slot < 0 || slot >= static_cast<int>(kCatalogueSize)) return;
  const DeviceSlot catalogueRow = DeviceCatalogue()[static_cast<size_t>(slot)];
  CQuilletFamilyDevice* device = DeviceFor(IdentityRow(slot));
  if (catalogueRow.role == kRoleNotify) {
    if (device && device->NotifyLinkOpen(catalogueRow.kind))
      device->DisconnectNotifyLink(catalogueRow.kind);
    return;
  }
  ForgetOpenFailure(slot);
  const int family = WiredKindOf(catalogueRow.kind);
  if (family == kKindKeyboard) DebugOutput("键盘设备丢失");
  if (family == kKindMouse) DebugOutput("鼠标设备丢失");
  if (catalogueRow.hasPartner) {
    const DeviceSlot partner = SlotCopy(catalogueRow.partnerIndex);
    if (partner.connected && !partner.path.empty() && partner.partnerIndex == slot) {
      if (!IsReceiverKind(catalogueRow.kind)) SwitchLink(slot);
      return;
    }
  }
  if (!device) return;
  link::CommandChannel& ch = device->CommandChannel();
  {
    std::lock_guard lock(ch.IoLock());
    ch.SetOpen(false);
    ch.WiredLink().Close();
    ch.WirelessLink().Close();
  }
  HideDeviceEntry(EntryOf(*device));
}

// --- Cable and receiver ------------------------------------------------------------------------

void ConnectionManager::SwitchLink(int slot) {
  const DeviceSlot row = SlotCopy(slot);
  CQuilletFamilyDevice* device = DeviceFor(IdentityRow(slot));
  if (!device || !row.hasPartner) return;
  const DeviceSlot partner = SlotCopy(row.partnerIndex);
  const bool wasWireless = device->CommandChannel().IsWireless();
  const std::string target = wasWireless ? row.path : partner.path;
  const int entry = EntryOf(*device);
  // Polling the receiver takes up to 26 × 50 ms: never on the UI thread.
  linkWorker_.Post([this, device, target, wasWireless, entry] {
    link::CommandChannel& ch = device->CommandChannel();
    bool opened;
    {
      std::lock_guard lock(ch.IoLock());
      ch.SetOpen(false);
      if (wasWireless) {
        ch.WirelessLink().Close();
        opened = ch.WiredLink().Open(target, true, true);
      } else {
        ch.WiredLink().Close();
        opened = ch.WirelessLink().Open(target, true, true);
      }
      if (opened) {
        ch.SetOpen(true);
        ch.SetWirelessMode(wasWireless ? 1 : 2);
      }
    }
    if (!opened) {
      DebugPrintf("switching to %s failed", target.c_str());
      return;
    }
    if (!wasWireless) {
      if (device->GetBatteryPowered()) {
        bool online = false;
        for (int i = 0; i < wirelessPolls && !online; ++i) {
          online = ch.QueryWireless();
          if (!online) {
            DebugOutput("获取2.4G模式失败");
            std::this_thread::sleep_for(std::chrono::milliseconds(wirelessPollPauseMs));
          }
        }
        DebugOutput("获取2");
        device->PollPower();
      }
      ch.ConfigBegin();
      postToUi_([this, entry] {
        if (DeviceBarEntry* e = entries_[static_cast<size_t>(entry)]) e->ArmTimer(1001, 2000);
        if (view_) view_->CloseChildWindows();
      });
    } else {
      postToUi_([this, entry] {
        if (DeviceBarEntry* e = entries_[static_cast<size_t>(entry)]) e->ArmTimer(1001, 500);
        ShowHideEntry(entry, 1);
        if (view_) view_->CloseChildWindows();
      });
      if (device->GetBatteryPowered()) device->PollPower();
    }
  });
}

// --- Device bar ------------------------------------------------------------------------------

void ConnectionManager::ShowDeviceEntry(int index, bool visible, bool select) {
  if (index < 0 || index >= static_cast<int>(kDefinitionCount)) return;
  visible_[static_cast<size_t>(index)] = visible;
  if (select && visible) current_ = index;
  if (view_) {
    for (size_t i = 0; i < visible_.size(); ++i)
      view_->SetEntryShown(static_cast<int>(i), visible_[i], static_cast<int>(i) == current_);
  }
  UpdateHint();
}

void ConnectionManager::HideDeviceEntry(int index) {
  if (index < 0 || index >= static_cast<int>(kDefinitionCount)) return;
  const bool wasCurrent = visible_[static_cast<size_t>(index)] && current_ == index;
  if (wasCurrent && view_) view_->CloseChildWindows();
  visible_[static_cast<size_t>(index)] = false;
  if (wasCurrent) current_ = -1;
  int next = -1;
  for (size_t i = 0; i < visible_.size(); ++i) {
    if (visible_[i]) {
      next = static_cast<int>(i);
      break;
    }
  }
  if (current_ < 0 && next >= 0) {
    ShowDeviceEntry(next, true, true);
    return;
  }
  ShowDeviceEntry(index, false, false);
}

void ConnectionManager::SelectEntry(int index) {
  if (EntryVisible(index)) ShowDeviceEntry(index, true, true);
}

void ConnectionManager::ShowHideEntry(int entryIndex, int lParam) {
  if (lParam == 0) {
    HideDeviceEntry(entryIndex);
  } else if (!EntryVisible(entryIndex)) {
    ShowDeviceEntry(entryIndex, true, !AnyDeviceVisible());
  }
}

void ConnectionManager::UpdateHint() {
  if (!view_) return;
  int count = 0;
  for (bool v : visible_) count += v ? 1 : 0;
  view_->ShowNoDeviceHint(count == 0);
  view_->SetSeveralVisible(count > 1);
}

// --- Every device ------------------------------------------------------------------------------

void ConnectionManager::SetStreamingEnabled(bool on) {
  for (auto& d : devices_)
    if (d && d->GetKind() != kKindHeadset) d->SetStreamingEnabled(on);
}

void ConnectionManager::SetPreviewEnabled(bool on) {
  for (auto& d : devices_)
    if (d && d->GetKind() != kKindHeadset) d->SetPreviewEnabled(on);
}

void ConnectionManager::SetPowerPollPaused(bool paused) {
  for (auto& d : devices_)
    if (d && (d->GetKind() == kKindMouse || d->GetKind() == kKindKeyboard))
      d->SetPowerPollSuspended(paused ? 1 : 0);
}

void ConnectionManager::ShowFunctionPage(int page) {
  if (CQuilletFamilyDevice* d = Device(static_cast<size_t>(current_))) d->ShowFunctionPage(page);
}

bool ConnectionManager::ApplyTemporaryLightMode(int mode) {
  CQuilletFamilyDevice* d = Device(static_cast<size_t>(current_));
  if (!d || mode < 0 || mode >= ModeCountOf(d->GetKind())) return false;
  d->CommandChannel().SetSyncLightingMember(false);
  LightSetting s = d->GetLightSetting();
  if (gameDevice_ != current_) {
    RestoreOwnLightMode();
    gameSaved_ = s;
    gameDevice_ = current_;
  }
  s.SelectItem = static_cast<uint8_t>(mode);
  d->SetLightSetting(s);
  return true;
}

void ConnectionManager::RestoreOwnLightMode() {
  CQuilletFamilyDevice* d = gameDevice_ >= 0 ? Device(static_cast<size_t>(gameDevice_)) : nullptr;
  gameDevice_ = -1;
  if (d) d->SetLightSetting(gameSaved_);
}

void ConnectionManager::FeedBandLevels(const int* levels, int count) {
  for (auto& d : devices_)
    if (d && d->GetKind() == kKindKeyboard) d->FeedBandLevels(levels, count);
}

}  // namespace tr527
