/*
 * Keeps each device object's command link matched to the slots the scan has claimed, and keeps its
 * device-bar entry in step. UI-thread arrivals and removals map a slot to a device index through
 * its cable command row, then queue at most one link pass per device on the serial link worker. A
 * pass reads the wanted link from slots_ under slotsLock_ and compares it with the channel's
 * current link. If they differ, it closes both links and opens the wanted one under the channel's
 * I/O lock. UI work and the arrivals' callbacks return through postToUi_, wrapped in lifetime_.
 * Shutdown stops, closes, joins and ends in that order.
 */
#include "devices/connection_manager.h"
#include "devices/headset_device.h"
#include "devices/mouse_device.h"
#include "devices/mousepad_device.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/debug_channel.h"

namespace tr527 {
namespace {

// Maps a definition's kind to its device class; any other kind gives nullptr, which CreateDevices
// skips.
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

// The row whose device object serves `slot`: a command row itself, or the cable row of a
// receiver; for a notification row, the command row of the same device.
DeviceSlot IdentityRow(int slot) {
  // Only the fixed catalogue columns are read, so a fresh copy serves and slotsLock_ is not taken.
  const SlotTable catalogue = DeviceCatalogue();
  const DeviceSlot& row = catalogue[static_cast<size_t>(slot)];
  if (row.role == kRoleCommand) {
    return (IsReceiverKind(row.kind) && row.hasPartner) ? catalogue[row.partnerIndex] : row;
  }
  // For a notification row, such as slot 3, this finds the command row with the same vendor,
  // product and kind (row 2). If IsReceiverKind holds, that row's partner (row 0) is returned
  // instead.
  for (const DeviceSlot& c : catalogue) {
    if (c.vendorId == row.vendorId && c.productId == row.productId && c.kind == row.kind &&
        c.role == kRoleCommand) {
      return (IsReceiverKind(c.kind) && c.hasPartner) ? catalogue[c.partnerIndex] : c;
    }
  }
  // With no matching command row, the row itself is returned, and DeviceIndexOf matches it against
  // device records.
  return row;
}

// Closing ends a transfer that waits for a reply, so the I/O lock is free soon after.
void CloseCommandLinks(link::CommandChannel& ch) {
  // Marking the channel closed first makes CurrentLink report no link even before both HID links
  // are closed.
  ch.SetOpen(false);
  ch.WiredLink().Close();
  ch.WirelessLink().Close();
}

}  // namespace

ConnectionManager::ConnectionManager(DeviceBarView* view, UiPoster postToUi)
    : view_(view), postToUi_(std::move(postToUi)), slots_(DeviceCatalogue()) {
  // Without a poster, UI work runs inline on whichever thread finishes the pass, the link worker
  // included.
  if (!postToUi_) postToUi_ = [](std::function<void()> fn) { fn(); };
  // -1 means no command row; CreateDevices fills each pair from the catalogue.
  commandRows_.fill({-1, -1});
}

ConnectionManager::~ConnectionManager() { Shutdown(); }

void ConnectionManager::Shutdown() {
  linkStop_.request_stop();  // ends the receiver polls and makes queued passes return
  // Closing the links ends a transfer a pass may be waiting on under the I/O lock, so the join
  // below is not held up by a silent device.
  for (auto& d : devices_)
    if (d) CloseCommandLinks(d->CommandChannel());
  // The link worker is gone before lifetime_ ends, and device workers stop last, once no pass can
  // post I/O to them.
  linkWorker_.reset();
  lifetime_.End();
  for (auto& d : devices_)
    if (d) d->StopWorkers();
}

void ConnectionManager::WaitForLinkWork() {
  // linkWorker_ is null after Shutdown, so this then returns at once.
  if (linkWorker_) linkWorker_->Drain();
}

void ConnectionManager::CreateDevices() {
  const SlotTable catalogue = DeviceCatalogue();
  const auto& defs = DeviceDefinitions();
  for (size_t i = 0; i < defs.size(); ++i) {
    // Definitions that already have a device are skipped, so a repeated call only fills gaps.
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
    device->SetPowerIndicator(view_ ? view_->CreatePowerIndicator(static_cast<int>(i), def.kind)
                                    : nullptr);
    // Takes the first command row with the definition's vendor, product and kind. Its partner
    // becomes the receiver row: the mouse definition (0x221C) matches row 4, partner 6, giving {4,
    // 6}. The keyboard gets {0, 2}, and the mousepad {8, -1}.
    for (size_t r = 0; r < catalogue.size(); ++r) {
      const DeviceSlot& row = catalogue[r];
      if (row.vendorId == def.vendorId && row.productId == def.productId && row.kind == def.kind &&
          row.role == kRoleCommand) {
        device->SetCatalogueRecord(row);
        commandRows_[i] = {static_cast<int>(r), row.hasPartner ? row.partnerIndex : -1};
        break;
      }
    }
    device->SetDefaultLightIndex(def.defaultLightIndex);
    device->SetConfigurationName(def.lightConfigurationName);
    device->BindPage();
    entries_[i] = view_ ? view_->CreateEntry(static_cast<int>(i), *device) : nullptr;
    device->SetDeviceBarEntry(entries_[i]);
    devices_[i] = std::move(device);
    // New entries start hidden; a successful link pass shows them.
    visible_[i] = false;
    if (view_) view_->SetEntryShown(static_cast<int>(i), false, false);
  }
  UpdateHint();
}

DeviceSlot ConnectionManager::SlotCopy(int slot) const {
  std::lock_guard lock(slotsLock_);
  return slots_[static_cast<size_t>(slot)];
}

int ConnectionManager::DeviceIndexOf(int slot) const {
  // Every row resolves to the cable command row, which is what each device's record holds, so all
  // rows of one family find the same device.
  const DeviceSlot identity = IdentityRow(slot);
  for (size_t i = 0; i < devices_.size(); ++i)
    if (devices_[i] && devices_[i]->GetCatalogueRecord().SameIdentity(identity))
      return static_cast<int>(i);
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

void ConnectionManager::OnDeviceArrived(int slot, ArrivalDone done) {
  // Out-of-range slots and arrivals after Shutdown are reported as opened, so the scan does not
  // retry them.
  if (slot < 0 || slot >= static_cast<int>(kCatalogueSize) || !linkWorker_) {
    if (done) done(true);
    return;
  }
  // Devices are created on first need; the second lookup sees the new objects.
  if (DeviceIndexOf(slot) < 0) CreateDevices();
  const int index = DeviceIndexOf(slot);
  // Notification rows need no link pass. Their link is opened here, and the arrival counts as
  // opened even when that open fails.
  if (index < 0 || DeviceCatalogue()[static_cast<size_t>(slot)].role != kRoleCommand) {
    if (index >= 0) ConnectNotifyRow(slot);
    if (done) done(true);
    return;
  }
  QueueLinkPass(static_cast<size_t>(index), slot, std::move(done));
}

void ConnectionManager::ConnectNotifyRow(int slot) {
  const DeviceSlot row = SlotCopy(slot);
  // An index of -1 converts to a huge size_t, which Device turns into nullptr.
  CQuilletFamilyDevice* device = Device(static_cast<size_t>(DeviceIndexOf(slot)));
  if (device && !device->ConnectNotifyLink(row.path, row.kind))
    DebugPrintf("notification link %s cannot be opened", row.path.c_str());
}

void ConnectionManager::OnDeviceRemoved(int slot) {
  if (slot < 0 || slot >= static_cast<int>(kCatalogueSize) || !linkWorker_) return;
  const DeviceSlot catalogueRow = DeviceCatalogue()[static_cast<size_t>(slot)];
  const int index = DeviceIndexOf(slot);
  CQuilletFamilyDevice* device = Device(static_cast<size_t>(index));
  if (!device) return;
  if (catalogueRow.role == kRoleNotify) {
    if (device->NotifyLinkOpen(catalogueRow.kind)) device->DisconnectNotifyLink(catalogueRow.kind);
    return;
  }
  // Forgetting the failure lets the same reason be reported again after a later arrival fails.
  ForgetOpenFailure(slot);
  const int family = WiredKindOf(catalogueRow.kind);
  if (family == kKindKeyboard) DebugOutput("键盘设备丢失");
  if (family == kKindMouse) DebugOutput("鼠标设备丢失");
  // Slot -1 with no callback: the pass only recomputes the wanted link, for instance falling back
  // from cable to receiver or closing.
  QueueLinkPass(static_cast<size_t>(index), -1, nullptr);
}

// --- Link passes ---------------------------------------------------------------------------------

void ConnectionManager::QueueLinkPass(size_t index, int slot, ArrivalDone done) {
  std::lock_guard lock(pendingLock_);
  Pending& p = pending_[index];
  // The arrival is recorded even when a pass is already queued, so that pass answers it.
  if (done) p.arrivals.emplace_back(slot, std::move(done));
  if (p.queued) return;
  p.queued = true;
  // The token is taken now, so a pass queued before Shutdown still sees the stop.
  linkWorker_->Post([this, index, stop = linkStop_.get_token()] { LinkPass(index, stop); });
}

ConnectionManager::Target ConnectionManager::WantedLink(size_t index) const {
  const auto [cableRow, receiverRow] = commandRows_[index];
  std::lock_guard lock(slotsLock_);
  // The cable has priority; the receiver serves while the cable is out.
  for (const auto& [row, link] :
       {std::pair{cableRow, Link::kWired}, std::pair{receiverRow, Link::kWireless}}) {
    if (row < 0) continue;
    const DeviceSlot& s = slots_[static_cast<size_t>(row)];
    // For the mouse {4, 6}: a connected row 4 with a path gives kWired; otherwise a connected row
    // 6 gives kWireless; neither gives kNone.
    if (s.connected && !s.path.empty()) return {link, s.path, row};
  }
  return {};
}

ConnectionManager::Target ConnectionManager::CurrentLink(CQuilletFamilyDevice& device) const {
  link::CommandChannel& ch = device.CommandChannel();
  if (!ch.IsOpen()) return {};
  return ch.IsWireless() ? Target{Link::kWireless, ch.WirelessLink().Path()}
                         : Target{Link::kWired, ch.WiredLink().Path()};
}

void ConnectionManager::LinkPass(size_t index, std::stop_token stop) {
  std::vector<std::pair<int, ArrivalDone>> arrivals;
  {
    std::lock_guard lock(pendingLock_);
    // Arrivals and the queued flag are taken under one lock, so any event after this point queues
    // a new pass instead of being lost.
    arrivals = std::exchange(pending_[index].arrivals, {});
    pending_[index].queued = false;
  }
  if (stop.stop_requested()) return;
  CQuilletFamilyDevice& device = *devices_[index];
  link::CommandChannel& ch = device.CommandChannel();
  // Decided now, from the slots as they are: events that came meanwhile are all seen.
  const Target want = WantedLink(index);
  const Target have = CurrentLink(device);
  // Targets compare by link and path only; the slot is ignored.
  if (want == have) {
    FinishPass(-1, std::move(arrivals), nullptr);
    return;
  }
  CloseCommandLinks(ch);
  if (want.link == Link::kNone) {
    // With nothing wanted, every arrival is told opened (failedSlot -1) and the entry is hidden.
    FinishPass(-1, std::move(arrivals),
               [this, index] { HideDeviceEntry(static_cast<int>(index)); });
    return;
  }
  const bool wireless = want.link == Link::kWireless;
  const bool twoLinks = commandRows_[index].second >= 0;
  bool opened;
  std::string reason;
  {
    // Holding the I/O lock keeps device workers off the channel while it opens. stop is checked
    // again because taking the lock may have waited.
    std::lock_guard lock(ch.IoLock());
    if (stop.stop_requested()) return;
    link::HidDeviceLink& l = wireless ? ch.WirelessLink() : ch.WiredLink();
    // errno is cleared so that a failure which sets none gets the fixed text instead of a stale
    // code.
    errno = 0;
    opened = l.Open(want.path, true, true);
    if (!opened) reason = errno ? std::strerror(errno) : "the interface could not be described";
    if (opened) {
      ch.SetOpen(true);
      // Mode 2 for the receiver and 1 for the cable, set only on devices that have both rows.
      if (twoLinks) ch.SetWirelessMode(wireless ? 2 : 1);
    }
  }
  if (!opened) {
    DebugPrintf("cannot open %s", want.path.c_str());
    // Only arrivals for the failed slot are told false; the others in the batch are told true.
    FinishPass(want.slot, std::move(arrivals),
               [this, index, path = want.path, slot = want.slot, reason] {
                 ReportOpenFailure(path, slot, reason);
                 HideDeviceEntry(static_cast<int>(index));
               });
    return;
  }
  DeviceBarEntry* entry = entries_[index];
  const bool battery = device.GetBatteryPowered() != 0;
  // Equal links here mean only the path changed, which is handled like a fresh connection.
  if (have.link == Link::kNone || have.link == want.link) {
    // A device that was not connected: the cable (or only) link shows its entry at once,
    // the receiver once the device answers (timer 1001).
    FinishPass(-1, std::move(arrivals), [this, index, wireless, slot = want.slot, entry] {
      ForgetOpenFailure(slot);
      if (!wireless) ShowDeviceEntry(static_cast<int>(index), true, !AnyDeviceVisible());
      if (entry) entry->ArmTimer(1001, 500);
    });
  } else if (wireless) {
    // Switching from cable to receiver: a battery device is polled until the receiver answers, and
    // then its power is queued for reading.
    if (battery) {
      WaitForReceiver(device, stop);
      device.PostIo([d = &device] { d->PollPower(); });
    }
    if (entry) device.PostIo([d = &device] { d->CommandChannel().ConfigBegin(); });
    FinishPass(-1, std::move(arrivals), [this, entry] {
      if (entry) entry->ArmTimer(1001, 2000);
      if (view_) view_->CloseChildWindows();
    });
  } else {
    // Switching from receiver to cable shows the entry, selecting it only if none was visible.
    FinishPass(-1, std::move(arrivals), [this, index, entry] {
      if (entry) entry->ArmTimer(1001, 500);
      ShowHideEntry(static_cast<int>(index), 1);
      if (view_) view_->CloseChildWindows();
    });
    if (battery) device.PostIo([d = &device] { d->PollPower(); });
  }
}

bool ConnectionManager::WaitForReceiver(CQuilletFamilyDevice& device, std::stop_token stop) {
  bool online = false;
  // At most wirelessPolls queries with pauses after failures (26 × 50 ms, about 1.3 s by default).
  // A stop request or an interrupted wait ends the loop early.
  for (int i = 0; i < wirelessPolls && !online && !stop.stop_requested(); ++i) {
    online = device.CommandChannel().QueryWireless();
    if (!online) {
      DebugOutput("获取2.4G模式失败");
      if (!linkWait_.WaitFor(stop, std::chrono::milliseconds(wirelessPollPauseMs))) break;
    }
  }
  DebugOutput("获取2");
  return online;
}

void ConnectionManager::FinishPass(int failedSlot,
                                   std::vector<std::pair<int, ArrivalDone>> arrivals,
                                   std::function<void()> ui) {
  // Nothing is posted when there is neither UI work nor an arrival.
  if (!ui && arrivals.empty()) return;
  postToUi_(lifetime_.Guard([ui = std::move(ui), arrivals = std::move(arrivals), failedSlot] {
    if (ui) ui();
    // For arrivals {(4, a), (6, b)} with failedSlot 6, a(true) and b(false) run after ui.
    for (const auto& [slot, done] : arrivals) done(slot != failedSlot);
  }));
}

void ConnectionManager::ReportOpenFailure(const std::string& path, int slot,
                                          const std::string& reason) {
  const auto it = reportedFailures_.find(slot);
  // A slot is reported once per reason; a different reason replaces the stored one and is shown.
  if (it != reportedFailures_.end() && it->second == reason) return;
  reportedFailures_[slot] = reason;
  const std::string detail = "cannot open " + path + ": " + reason;
  DebugOutput(detail + ". Install the udev rule (70-tr527.rules) and replug the device.");
  if (view_) view_->ReportProblem(detail);
}

void ConnectionManager::ForgetOpenFailure(int slot) {
  // The view's problem is cleared only when the last slot with a failure is forgotten.
  if (reportedFailures_.erase(slot) && reportedFailures_.empty() && view_) view_->ClearProblem();
}

// --- Device bar ------------------------------------------------------------------------------

void ConnectionManager::ShowDeviceEntry(int index, bool visible, bool select) {
  if (index < 0 || index >= static_cast<int>(kDefinitionCount)) return;
  visible_[static_cast<size_t>(index)] = visible;
  // current_ moves only when a visible entry is selected; showing hidden or unselected leaves it
  // as it was.
  if (select && visible) current_ = index;
  if (view_) {
    // Every entry is refreshed, so the selection mark moves off the old entry.
    for (size_t i = 0; i < visible_.size(); ++i)
      view_->SetEntryShown(static_cast<int>(i), visible_[i], static_cast<int>(i) == current_);
  }
  UpdateHint();
}

void ConnectionManager::HideDeviceEntry(int index) {
  if (index < 0 || index >= static_cast<int>(kDefinitionCount)) return;
  // Child windows close only when the entry being hidden was visible and current.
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
  // When the current entry went and another is visible, the first visible one is selected. That
  // call also refreshes the hidden entry, so the final call is not needed.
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
  // lParam 0 hides the entry. Any other value shows an entry not yet visible, selecting it only if
  // no entry was visible.
  if (lParam == 0) {
    HideDeviceEntry(entryIndex);
  } else if (!EntryVisible(entryIndex)) {
    ShowDeviceEntry(entryIndex, true, !AnyDeviceVisible());
  }
}

void ConnectionManager::UpdateHint() {
  int count = 0;
  for (bool v : visible_) count += v ? 1 : 0;
  // Synchronised lighting needs two devices to keep in step.
  if (count <= 1) {
    // With one or no visible device, every channel is taken out of synchronised lighting.
    for (auto& d : devices_)
      if (d) d->CommandChannel().SetSyncLightingMember(false);
  }
  if (!view_) return;
  view_->ShowNoDeviceHint(count == 0);
  view_->SetSeveralVisible(count > 1);
}

}  // namespace tr527
