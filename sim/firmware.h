#pragma once
// The emulated firmware of one device: its memories and how it answers the 64-byte command
// frames and the headset's light reports. Not thread-safe; the device serialises calls.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "sim/family_tables.h"
#include "sim/sim_types.h"
#include "sim/wire_protocol.h"

namespace tr527::sim {

using Frame = std::array<uint8_t, wire::kFrameSize>;

inline constexpr uint8_t kStatusRejectedByte = wire::kStatusRejected;
inline constexpr uint8_t kStatusBusyByte = wire::kStatusBusy;
inline constexpr uint8_t kHeadsetLightReportSize = 17;
// The headset's LEDs that light reports reach, and the largest colour value it takes.
inline constexpr size_t kHeadsetLightLeds = 13;
inline constexpr uint8_t kHeadsetMaxColourValue = 247;

struct LedRgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  friend bool operator==(const LedRgb&, const LedRgb&) = default;
};
// The colours of the headset's LEDs as the light reports of one bank (0x22 or 0x44) set them.
using HeadsetLeds = std::array<LedRgb, kHeadsetLightLeds>;

struct FirmwareCounters {
  uint32_t configBegin = 0;
  uint32_t configEnd = 0;
  uint32_t lightControlOn = 0;
  uint32_t frames = 0;           // complete light frames received
  uint32_t rejected = 0;         // requests answered with 0xFF
  uint32_t ignoredReports = 0;   // output reports the firmware does not take
  uint32_t headsetReports = 0;   // light reports taken
  uint32_t badLightReports = 0;  // headset light reports refused for their layout or values
};

class Firmware {
 public:
  explicit Firmware(Family family);

  Family family() const { return family_; }

  // Handles one report written by the host on the given link. Returns true with the reply
  // frame when the firmware answers (command frames always are; light reports never).
  bool Handle(LinkKind link, const uint8_t* report, size_t length, Frame* reply);

  // A reply frame echoing `request` (as far as it goes) with the status byte.
  static Frame MakeReply(const uint8_t* request, size_t length, uint8_t status);

  // The device's power switch; a receiver answers for a switched-off device with 0xAA.
  bool switchedOn() const { return switchedOn_; }
  void SetSwitchedOn(bool on) { switchedOn_ = on; }

  const std::vector<uint8_t>& Bytes(Memory memory) const {
    return memories_[static_cast<size_t>(memory)];
  }
  // Writes into a memory as the device itself would (buttons, charger); false when out of
  // range, and then nothing changes.
  bool Poke(Memory memory, size_t address, const uint8_t* data, size_t length);

  const FirmwareCounters& counters() const { return counters_; }
  // The last light report of each register, keyed by byte 1 << 8 | byte 2.
  const std::map<uint16_t, std::array<uint8_t, kHeadsetLightReportSize>>& headsetRegisters() const {
    return headsetRegisters_;
  }

  // LED colours of bank 0x22 (index 0) or 0x44 (index 1).
  const HeadsetLeds& headsetLeds(size_t bank) const { return headsetLeds_[bank != 0 ? 1 : 0]; }
  // Whether the host has taken control of the lighting (keyboard): frames are taken only
  // then.
  bool hostLighting() const { return hostLighting_; }

  // What a device-side slot change does to the memory (0x10xx / 0x11xx events).
  void ApplySlotEvent(uint16_t code);

 private:
  bool HandleLightReport(const uint8_t* report, size_t length);
  uint8_t Execute(const uint8_t* request, Frame& reply);
  uint8_t ReadInto(Memory memory, size_t address, size_t length, Frame& reply);
  uint8_t WriteFrom(Memory memory, size_t address, const uint8_t* data, size_t length);
  uint8_t LightFrameChunk(size_t address, const uint8_t* data, size_t length);

  Family family_;
  MemoryImage memories_;
  bool switchedOn_ = true;
  FirmwareCounters counters_;
  std::map<uint16_t, std::array<uint8_t, kHeadsetLightReportSize>> headsetRegisters_;
  std::array<HeadsetLeds, 2> headsetLeds_{};
  bool hostLighting_ = false;
  // Chunks of the light frame being received; committed to kFrame when complete.
  std::vector<uint8_t> pendingFrame_;
  size_t pendingNext_ = 0;
  bool pendingValid_ = false;
};

}  // namespace tr527::sim
