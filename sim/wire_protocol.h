#pragma once
// The command frames as the device firmware reads and answers them, written from the
// protocol's own tables: the simulator never takes these from the host's headers, so a
// wrong value on the host side meets a device that disagrees.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tr527::sim::wire {

inline constexpr size_t kFrameSize = 64;
inline constexpr uint8_t kReportId = 0x04;

// Byte positions in request and reply frames.
inline constexpr size_t kChecksumLow = 1;
inline constexpr size_t kChecksumHigh = 2;
inline constexpr size_t kCommand = 3;
inline constexpr size_t kLength = 4;
inline constexpr size_t kAddressLow = 5;
inline constexpr size_t kAddressHigh = 6;
inline constexpr size_t kStatus = 7;
inline constexpr size_t kPayload = 8;
inline constexpr size_t kChecksumFirst = 3;  // the sum runs over bytes 3..63

inline constexpr uint8_t kMaxChunk = 56;          // payload bytes after offset 8
inline constexpr uint8_t kMaxReceiverChunk = 24;  // what the receiver forwards per frame

inline constexpr uint8_t kStatusOk = 0x00;
inline constexpr uint8_t kStatusRejected = 0xFF;
inline constexpr uint8_t kStatusBusy = 0xFE;
// In the command byte of a reply: the receiver answers, its device is not there.
inline constexpr uint8_t kReceiverAnswer = 0xAA;

// The command catalogue.
inline constexpr uint8_t kConfigBegin = 0x01;
inline constexpr uint8_t kConfigEnd = 0x02;
inline constexpr uint8_t kReadDeviceInfo = 0x03;
inline constexpr uint8_t kReadSettings = 0x05;
inline constexpr uint8_t kWriteSettings = 0x06;
inline constexpr uint8_t kReadKeyTable = 0x07;
inline constexpr uint8_t kWriteKeyTable = 0x09;
inline constexpr uint8_t kReadKeyColours = 0x0A;
inline constexpr uint8_t kWriteKeyColours = 0x0B;
inline constexpr uint8_t kLightFrame = 0x12;
inline constexpr uint8_t kWriteMacros = 0x15;
inline constexpr uint8_t kWriteShoot = 0x17;
inline constexpr uint8_t kReadPower = 0x1A;
inline constexpr uint8_t kReadKeyTableB = 0x1B;
inline constexpr uint8_t kLightControlOn = 0x1C;
inline constexpr uint8_t kWriteKeyTableB = 0x27;
inline constexpr uint8_t kQueryWireless = 0xAA;

inline constexpr size_t kDeviceInfoSize = 34;

struct CommandRow {
  const char* name;
  uint8_t id;
};
// Every command of the catalogue with its name, in id order.
std::span<const CommandRow> CommandCatalogue();

// Sum of bytes 3..63, as the frame carries it in bytes 1 (low) and 2 (high).
uint16_t FrameChecksum(const uint8_t* frame);
void StoreChecksum(uint8_t* frame);

// Whether a request's chunk fits the link: chunks on a receiver link carry at most 24
// bytes, except the shooting patterns, which always go in chunks of 56.
bool ChunkFits(uint8_t command, uint8_t length, bool receiverLink);

}  // namespace tr527::sim::wire
