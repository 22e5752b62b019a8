/*
 * Keeps a 21-byte lighting record per device and converts it between host form and device form.
 * Host form holds the mode item and a speed where larger is faster; device form holds the mode
 * code and the inverted speed. Readings taken on the I/O worker are copied into UI-thread closures
 * and adopted there. Writes are built on the caller's thread and sent on the worker. recordLock_
 * guards the record and ledLock_ guards the effect state, and no method holds both at once.
 */
#include "devices/light_record_device.h"

#include <algorithm>

#include "base/debug_channel.h"
#include "devices/mouse_settings_block.h"
#include "lighting/ring_effects.h"

namespace tr527 {

namespace {
constexpr size_t kModeByte = 1;
constexpr size_t kSpeedByte = 3;
constexpr uint8_t kSlowest = 4;
// Inverts the speed between host and device form and saturates at kSlowest. For example 1 becomes
// 3 and 0 becomes 4, while 7 is clamped to 4 and becomes 0. Within 0..4 applying it twice gives
// the value back, so AdoptReading and BuildBlock can share it.
uint8_t InvertSpeed(uint8_t v) { return static_cast<uint8_t>(kSlowest - std::min(v, kSlowest)); }
}  // namespace

std::optional<CQuilletLightRecordDevice::PadReading>
CQuilletLightRecordDevice::ReadDeviceSettings() {
  link::CommandChannel& ch = commandChannel_;
  // Runs before the open check, so the device leaves synchronised lighting even when nothing can
  // be read.
  ch.SetSyncLightingMember(false);
  if (!ch.IsOpen()) return std::nullopt;
  PadReading r;
  // The byte at address 0 is the active slot, and it sets the address of the second read. For
  // example, slot 2 reads 34 bytes from address 66.
  if (ch.ReadSettings(&r.slot, 1, 0) != link::kCommandOk) return std::nullopt;
  if (ch.ReadSettings(r.block.data(), r.block.size(), r.slot * kPadReadStride) != link::kCommandOk)
    return std::nullopt;
  return r;
}

bool CQuilletLightRecordDevice::SendRecord(const PadRecord& block, int slot) {
  link::CommandChannel& ch = commandChannel_;
  // ConfigEnd runs even when begin was skipped on a closed channel. A slot is clamped into 0..255
  // before scaling, so slot 2 writes at 128 and slot 300 writes at 16320.
  if (ch.IsOpen()) ch.ConfigBegin();
  const uint32_t address = static_cast<uint32_t>(std::clamp(slot, 0, 255)) * kPadWriteStride;
  const int written = ch.WriteSettings(block.data(), block.size(), address);
  ch.ConfigEnd();
  return written == link::kCommandOk;
}

void CQuilletLightRecordDevice::OnDeviceSync() {
  const std::optional<PadReading> reading = ReadDeviceSettings();
  if (!reading) return;
  // The reading is captured by value so it outlives this worker call. Adopting it and notifying
  // the owner both happen on the UI thread.
  PostToUi([this, r = *reading] {
    AdoptReading(r);
    if (owner_) owner_->OnPadSynced(r.slot);
  });
}

void CQuilletLightRecordDevice::AdoptReading(const PadReading& r) {
  PadRecord next;
  // Only the first 21 of the 34 read bytes form the record. Byte 0 is then replaced by the slot
  // the first read returned.
  std::copy_n(r.block.begin(), next.size(), next.begin());
  next[0] = r.slot;
  next[kModeByte] = ModeForDeviceCode(next[kModeByte], libraries_.defaultLightValues);
  next[kSpeedByte] = InvertSpeed(next[kSpeedByte]);
  bool newMode;
  {
    std::lock_guard lock(recordLock_);
    // The mode change is decided under recordLock_, and the effect is restarted after that lock is
    // released.
    newMode = record_[kModeByte] != next[kModeByte];
    record_ = next;
  }
  if (newMode) {
    std::lock_guard lock(ledLock_);
    StartRingEffect(effects_);
  }
  // Wakes the light thread so it picks up the adopted mode and speed without waiting.
  WakeLightThread();
}

void CQuilletLightRecordDevice::OnLightSettingShown(const LightSetting& s) {
  bool newMode;
  {
    std::lock_guard lock(recordLock_);
    newMode = record_[kModeByte] != s.SelectItem;
    record_[kModeByte] = s.SelectItem;
    // Only bytes 1 to 3 and 5 to 8 are overwritten, so byte 0, byte 4 and bytes 9 to 20 keep
    // whatever the last reading left.
    record_[2] = s.Light;
    record_[kSpeedByte] = s.Speed;
    record_[5] = s.MultiColor;
    record_[6] = s.Red;
    record_[7] = s.Green;
    record_[8] = s.Blue;
  }
  if (newMode) {
    std::lock_guard lock(ledLock_);
    StartRingEffect(effects_);
  }
}

PadRecord CQuilletLightRecordDevice::Record() const {
  std::lock_guard lock(recordLock_);
  return record_;
}

LightSetting CQuilletLightRecordDevice::EffectSetting() const {
  LightSetting s = GetLightSetting();
  const PadRecord r = Record();  // mode and speed of one state, never of two
  s.SelectItem = r[kModeByte];
  s.Speed = r[kSpeedByte];
  return s;
}

PadRecord CQuilletLightRecordDevice::BuildBlock() const {
  PadRecord b = Record();
  // Works on a copy, so record_ keeps the host form while the returned block carries the device
  // form.
  b[kModeByte] = DeviceCodeForMode(b[kModeByte], libraries_.defaultLightValues);
  b[kSpeedByte] = InvertSpeed(b[kSpeedByte]);
  return b;
}

int CQuilletLightRecordDevice::WriteSettingsBlock(int slot, int /*value*/) {
  const PadRecord block = BuildBlock();
  // The block is built before posting, so the worker sends the state at call time even if the
  // record changes meanwhile. The value argument is not used, and the return is 1 whether or not
  // the send later succeeds.
  PostIo([this, block, slot] {
    const bool ok = SendRecord(block, slot);
    if (!ok) DebugOutput(RecordWriteFailedText());
    lastWrite_ = ok ? 1 : 0;
  });
  return 1;
}

}  // namespace tr527
