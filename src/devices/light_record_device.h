#pragma once
// Mousepad and headset: the device lights its ring from a 21-byte record per profile slot.
// The host writes the record after a lighting change and reads it back when the device
// reports a change; the preview (and the headset's streamed frames) run the record's mode
// at its speed.

#include <array>
#include <atomic>
#include <mutex>
#include <optional>

#include "devices/family_devices.h"

namespace tr527 {

inline constexpr size_t kPadRecordSize = 21;
inline constexpr size_t kPadReadSize = 34;
// Reads and writes address a slot's record differently.
inline constexpr uint32_t kPadReadStride = 33;
inline constexpr uint32_t kPadWriteStride = 64;
using PadRecord = std::array<uint8_t, kPadRecordSize>;

class CQuilletLightRecordDevice : public CQuilletRingDevice {
 public:
  ~CQuilletLightRecordDevice() override { StopWorkers(); }

  // --- Device I/O (I/O worker) -------------------------------------------------------------
  struct PadReading {
    uint8_t slot = 0;
    std::array<uint8_t, kPadReadSize> block{};
  };
  // Nothing when the channel is closed or a read fails.
  std::optional<PadReading> ReadDeviceSettings();
  // Begin (while open), the record at slot × 64, end; false when the write failed.
  bool SendRecord(const PadRecord& block, int slot);
  // The record read back; the owner window hears of the slot.
  void OnDeviceSync() override;

  // --- UI thread ---------------------------------------------------------------------------
  void AdoptReading(const PadReading& reading);
  // The record as the device stores it (mode as its code, speed inverted), sent on the I/O
  // worker; 1 when queued, the outcome in LastWriteResult.
  int WriteSettingsBlock(int slot, int value) override;
  PadRecord BuildBlock() const;
  int LastWriteResult() const override { return lastWrite_.load(); }

  PadRecord Record() const;
  LightSetting EffectSetting() const override;

 protected:
  using CQuilletRingDevice::CQuilletRingDevice;
  // The record takes the lighting the host shows (ApplyProfile, game lights); its
  // direction and the bytes the host does not interpret stay.
  void OnLightSettingShown(const LightSetting& setting) override;
  // Debug text of a failed record write.
  virtual const char* RecordWriteFailedText() const = 0;

 private:
  mutable std::mutex recordLock_;  // the light thread reads the record's mode and speed
  PadRecord record_{};
  std::atomic<int> lastWrite_{-1};
};

}  // namespace tr527
