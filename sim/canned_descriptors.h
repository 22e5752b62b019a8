#pragma once
// Report descriptors of the interfaces the device family presents, for tests and the
// device simulator.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tr527::sim {

// Vendor interface (USB interface 1) of keyboard, mouse, mousepad and receivers. Four
// top-level collections:
//   1  keyboard 0x01/0x06,   report 1: modifiers + 120-key bitmap (17 bytes with the id)
//   2  system   0x01/0x80,   report 2: power/sleep/wake bits (2 bytes)
//   3  consumer 0x0C/0x01,   report 3: one 16-bit usage 0..0x1FFF (3 bytes); notifications
//   4  vendor   0xFF1C/0x92, report 4: 64-byte input and output; the command protocol
std::span<const uint8_t> KeyboardInterfaceDescriptor();

// Headset (USB interface 3): one consumer collection 0x0C/0x01 with report 1 (16-bit
// consumer usage input), report 4 (64-byte vendor input and output) and report 0xFF
// (17-byte vendor output for the lights).
std::span<const uint8_t> HeadsetInterfaceDescriptor();

inline constexpr uint8_t kCommandReportId = 4;
inline constexpr uint8_t kConsumerReportId = 3;
inline constexpr uint8_t kHeadsetConsumerReportId = 1;
inline constexpr uint8_t kHeadsetLightReportId = 0xFF;

}  // namespace tr527::sim
