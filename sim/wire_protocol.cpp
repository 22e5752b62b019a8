/*
 * Holds the simulator's own command table and the frame arithmetic: a checksum summed over bytes
 * 3..63 and stored low byte first in bytes 1 and 2, and the per-link chunk-size rule.
 */
#include "sim/wire_protocol.h"

namespace tr527::sim::wire {

namespace {

constexpr CommandRow kCatalogue[] = {
    {"CMD_CONFIG_BEGIN", kConfigBegin},
    {"CMD_CONFIG_END", kConfigEnd},
    {"CMD_READ_DEVICE_INFO", kReadDeviceInfo},
    {"CMD_READ_SETTINGS", kReadSettings},
    {"CMD_WRITE_SETTINGS", kWriteSettings},
    {"CMD_READ_KEY_TABLE", kReadKeyTable},
    {"CMD_WRITE_KEY_TABLE", kWriteKeyTable},
    {"CMD_READ_KEY_COLOURS", kReadKeyColours},
    {"CMD_WRITE_KEY_COLOURS", kWriteKeyColours},
    {"CMD_LIGHT_FRAME", kLightFrame},
    {"CMD_WRITE_MACROS", kWriteMacros},
    {"CMD_WRITE_SHOOT", kWriteShoot},
    {"CMD_READ_POWER", kReadPower},
    {"CMD_READ_KEY_TABLE_B", kReadKeyTableB},
    {"CMD_LIGHT_CONTROL_ON", kLightControlOn},
    {"CMD_WRITE_KEY_TABLE_B", kWriteKeyTableB},
    {"CMD_QUERY_WIRELESS", kQueryWireless},
};

}  // namespace

std::span<const CommandRow> CommandCatalogue() { return kCatalogue; }

uint16_t FrameChecksum(const uint8_t* frame) {
  unsigned sum = 0;
  // At most 61 bytes of 255 each give 15555, so the sum never exceeds 16 bits and the mask drops
  // nothing.
  for (size_t i = kChecksumFirst; i < kFrameSize; ++i) sum += frame[i];
  return static_cast<uint16_t>(sum & 0xFFFF);
}

void StoreChecksum(uint8_t* frame) {
  const uint16_t sum = FrameChecksum(frame);
  frame[kChecksumLow] = static_cast<uint8_t>(sum & 0xFF);
  frame[kChecksumHigh] = static_cast<uint8_t>(sum >> 8);
}

bool ChunkFits(uint8_t command, uint8_t length, bool receiverLink) {
  if (length > kMaxChunk) return false;
  // Over 56 fails on any link; a cable link accepts the rest, while on a receiver link only
  // kWriteShoot may exceed 24, so a 40-byte key table chunk fails there.
  return !receiverLink || command == kWriteShoot || length <= kMaxReceiverChunk;
}

}  // namespace tr527::sim::wire
