#pragma once
// The power block every family reads the same way: 6 bytes from address 0, byte 3 replaced
// by the host's wireless mark before anyone sees it.

#include <array>
#include <cstdint>
#include <optional>

#include "devices/device_views.h"
#include "link/command_channel.h"

namespace tr527 {

using PowerBlock = std::array<uint8_t, kPowerBlockSize>;

// Reads the block on an open channel; with `askWireless` only when CMD_QUERY_WIRELESS says
// the device answers. Nothing when the channel is closed, the device silent or the read
// failed. Blocks for the channel's time-outs: I/O worker only.
std::optional<PowerBlock> ReadPowerBlock(link::CommandChannel& channel, bool askWireless);

}  // namespace tr527
