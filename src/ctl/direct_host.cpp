/*
 * Opens the devices without the app: the constructor wires a scanner whose arrivals are handled
 * synchronously on the calling thread, and Open runs one scan, then probes, starts and polls the
 * found devices in phases. Each phase posts work to every device's I/O worker and pumps the
 * UiQueue until all answers are in or the one shared deadline passes. Answers come back through
 * shared_ptr state, so a reply arriving after a phase gave up still writes to live memory.
 * Devices, Profiles and SwitchProfile then read the started_ flags and lists_ that Open filled.
 */
#include "ctl/direct_host.h"

#include "base/debug_channel.h"
#include "devices/profile_switch.h"
#include "profiles/profile_paths.h"

namespace tr527::ctl {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {
// A silent wireless device waits out its channel's time-outs; this bounds one arrival.
constexpr auto kArrivalLimit = 6s;
}  // namespace

DirectHost::DirectHost() {
  manager_ = std::make_unique<ConnectionManager>(nullptr, queue_.Poster());
  manager_->CreateDevices();
  DeviceScanner::Callbacks callbacks;
  // The scan runs on this thread: each arrival waits for its link pass.
  callbacks.deliver = [this](bool arrived, int slot) {
    if (!arrived) {
      manager_->OnDeviceRemoved(slot);
      return SlotEventResult::kHandled;
    }
    // Shared: a pass that answers after the wait gave up must not reach this frame.
    auto answer = std::make_shared<std::optional<bool>>();
    manager_->OnDeviceArrived(slot, [answer](bool opened) { *answer = opened; });
    if (!Wait([&] { return answer->has_value(); }, kArrivalLimit))
      return SlotEventResult::kAbandoned;
    return **answer ? SlotEventResult::kHandled : SlotEventResult::kRetryLater;
  };
  scanner_ = std::make_unique<DeviceScanner>(manager_->Slots(), manager_->SlotsLock(), callbacks);
}

// The scanner goes first: it was built from the manager's slots and their lock.
DirectHost::~DirectHost() {
  scanner_.reset();
  manager_->Shutdown();
}

void DirectHost::Open(std::chrono::milliseconds timeout) {
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + timeout;
  auto ms = [start] {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  };
  // All phases share one deadline, so a slow phase shortens the later ones; RunUntil's result is
  // ignored, and a phase that runs out leaves its unanswered devices out of the next.
  auto until = [this, deadline](auto done) { return queue_.RunUntil(done, deadline); };
  // Scan, then let the link work and the calls it posted finish before checking which command
  // channels are open.
  scanner_->RunCycle();
  manager_->WaitForLinkWork();
  queue_.RunPending();
  DebugPrintf("tr527ctl: scan done after %ld ms", ms());

  // Each device works on its own I/O worker: every step runs on all of them at once.
  std::vector<size_t> open;
  for (size_t i = 0; i < kDefinitionCount; ++i) {
    CQuilletFamilyDevice* d = manager_->Device(i);
    if (d && d->CommandChannel().IsOpen()) open.push_back(i);
  }
  // Behind its receiver a device may be off.
  auto answers = std::make_shared<std::array<std::optional<bool>, kDefinitionCount>>();
  for (size_t i : open) {
    CQuilletFamilyDevice* d = manager_->Device(i);
    // Wired devices count as online at once; wireless ones ask on their I/O worker and post the
    // answer back, so `answers` is written only on this thread.
    if (!d->CommandChannel().IsWireless()) {
      (*answers)[i] = true;
      continue;
    }
    d->PostIo([d, i, answers, post = queue_.Poster()] {
      const bool online = d->IsWirelessOnline() != 0;
      post([i, answers, online] { (*answers)[i] = online; });
    });
  }
  until([&] {
    for (size_t i : open)
      if (!(*answers)[i]) return false;
    return true;
  });

  auto started = std::make_shared<std::array<bool, kDefinitionCount>>();
  std::vector<size_t> starting;
  for (size_t i : open) {
    if (!(*answers)[i].value_or(false)) continue;
    CQuilletFamilyDevice* d = manager_->Device(i);
    d->SetPageVisible(false);  // nobody looks at previews here
    // The list is loaded and its selected id set before StartDevice, so the device starts on the
    // stored selection.
    auto list =
        std::make_unique<ProfileList>(GetUserFolder(d->GetDeviceFolder()),
                                      GetFactoryProfilePath(d->GetDeviceFolder()), d->GetKind());
    list->Load();
    d->SetProfileId(list->SelectedId());
    lists_[i] = std::move(list);
    d->StartDevice([started, i] { (*started)[i] = true; });
    starting.push_back(i);
  }
  until([&] {
    for (size_t i : starting)
      if (!(*started)[i]) return false;
    return true;
  });
  DebugPrintf("tr527ctl: %zu of %zu devices started after %ld ms", starting.size(), open.size(),
              ms());

  // Battery devices get one power poll, and AfterIo queues behind it, so `polled` counts finished
  // polls; devices not started or not battery powered add nothing to `polls`, and with none the
  // predicate holds from the start.
  auto polled = std::make_shared<size_t>(0);
  size_t polls = 0;
  for (size_t i : starting) {
    CQuilletFamilyDevice* d = manager_->Device(i);
    if (!(*started)[i] || !d->GetBatteryPowered()) continue;
    d->PostIo([d] { d->PollPower(); });
    AfterIo(*d, [polled] { ++*polled; });
    ++polls;
  }
  until([&] { return *polled == polls; });
  // Only devices whose start completed before the deadline become visible to Devices.
  for (size_t i : starting) started_[i] = (*started)[i];
  DebugPrintf("tr527ctl: power read after %ld ms", ms());
}

std::vector<CQuilletFamilyDevice*> DirectHost::Devices() {
  std::vector<CQuilletFamilyDevice*> out;
  for (size_t i = 0; i < kDefinitionCount; ++i) {
    CQuilletFamilyDevice* d = manager_->Device(i);
    if (d && started_[i] && d->CommandChannel().IsOpen()) out.push_back(d);
  }
  return out;
}

// A catalogue index below zero or past kDefinitionCount gets no list.
const ProfileList* DirectHost::Profiles(CQuilletFamilyDevice& device) {
  const int i = device.GetCatalogueIndex();
  return i >= 0 && i < static_cast<int>(kDefinitionCount) ? lists_[static_cast<size_t>(i)].get()
                                                          : nullptr;
}

void DirectHost::SwitchProfile(CQuilletFamilyDevice& device, int index,
                               std::function<void(bool ok)> done) {
  const int i = device.GetCatalogueIndex();
  ProfileList* list = i >= 0 && i < static_cast<int>(kDefinitionCount)
                          ? lists_[static_cast<size_t>(i)].get()
                          : nullptr;
  // Fails without any device I/O when there is no list or the list refuses the selection.
  if (!list || list->Select(index) != ProfileResult::kDone) return done(false);
  device.SetProfileId(list->SelectedId());
  // `keys` stays empty unless the switch reports a key upload; then only the channel and the last
  // write decide.
  auto keys = std::make_shared<std::optional<KeyUploadResult>>();
  if (!SwitchDeviceProfile(device, [keys](const KeyUploadResult& r) { *keys = r; }))
    return done(false);
  // The key upload reports before this: its I/O was queued first.
  AfterIo(device, [&device, keys, done] {
    // Success needs the channel still open, a nonzero last write result and, when keys were
    // uploaded, a nonnegative macro result and a key table result of 1.
    bool ok = device.CommandChannel().IsOpen();
    ok = ok && device.LastWriteResult() != 0;
    if (*keys) ok = ok && (*keys)->macros >= 0 && (*keys)->keyTable == 1;
    done(ok);
  });
}

// The posted task runs after all I/O queued before it on the device's worker, then hands `done` to
// the UI queue so it runs on this thread.
void DirectHost::AfterIo(CQuilletFamilyDevice& device, std::function<void()> done) {
  device.PostIo([post = queue_.Poster(), done = std::move(done)] { post(done); });
}

}  // namespace tr527::ctl
