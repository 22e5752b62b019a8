/*
 * Passes the main window's device requests to the devices the connection manager holds. The flag
 * setters walk every definition index and choose devices by kind. Page, light-mode and spectrum
 * calls reach only the device of the manager's current entry. Temporary game lighting remembers
 * its entry, so an apply on another entry first gives that device its own mode back.
 */
#include "devices/device_hub_impl.h"

namespace tr527 {

void DeviceHubImpl::SetStreamingEnabled(bool on) {
  ForEach([on](CQuilletFamilyDevice& d) {
    // Headsets never receive the streaming flag; every other present kind does.
    if (d.GetKind() != kKindHeadset) d.SetStreamingEnabled(on);
  });
}

void DeviceHubImpl::SetPreviewEnabled(bool on) {
  ForEach([on](CQuilletFamilyDevice& d) {
    if (d.GetKind() != kKindHeadset) d.SetPreviewEnabled(on);
  });
}

void DeviceHubImpl::SetPowerPollPaused(bool paused) {
  ForEach([paused](CQuilletFamilyDevice& d) {
    if (d.GetKind() == kKindMouse || d.GetKind() == kKindKeyboard)
      d.SetPowerPollSuspended(paused ? 1 : 0);
  });
}

void DeviceHubImpl::ShowFunctionPage(int page) {
  if (CQuilletFamilyDevice* d = Current()) d->ShowFunctionPage(page);
}

bool DeviceHubImpl::ApplyTemporaryLightMode(int mode) {
  CQuilletFamilyDevice* d = Current();
  // Fails without a current device, or for a mode outside 0 to ModeCount-1 of its kind.
  if (!d || mode < 0 || mode >= GameLight::ModeCount(d->GetKind())) return false;
  // An event on another device first gives the previous one its own mode back.
  const int previous = gameLight_.Entry();
  if (previous >= 0 && previous != manager_.CurrentEntry()) RestoreOwnLightMode();
  return gameLight_.Apply(*d, manager_.CurrentEntry(), mode);
}

void DeviceHubImpl::RestoreOwnLightMode() {
  const int entry = gameLight_.Entry();
  if (CQuilletFamilyDevice* d = entry >= 0 ? manager_.Device(static_cast<size_t>(entry)) : nullptr)
    gameLight_.Restore(*d);
}

void DeviceHubImpl::FeedBandLevels(const int* levels, int count) {
  ForEach([levels, count](CQuilletFamilyDevice& d) {
    if (d.GetKind() == kKindKeyboard) d.FeedBandLevels(levels, count);
  });
}

int DeviceHubImpl::ConnectedKeyboardRows() {
  std::lock_guard lock(manager_.SlotsLock());
  int rows = 0;
  for (const DeviceSlot& slot : manager_.Slots()) {
    // Counts connected slots of kind 1 or 9 under the slots lock, so the scan thread cannot change
    // them during the count.
    if (slot.connected == 1 && (slot.kind == 1 || slot.kind == 9)) ++rows;
  }
  return rows;
}

void DeviceHubImpl::FeedSpectrumToSelectedKeyboard(const int* values, int count) {
  CQuilletFamilyDevice* d = Current();
  if (d && d->GetKind() == kKindKeyboard) d->FeedSpectrum(values, count);
}

}  // namespace tr527
