#pragma once
// Writing the image of the four recoil patterns to the mouse over its command channel.

#include <array>
#include <cstdint>
#include <vector>

#include "link/command_channel.h"

namespace tr527 {

enum ShootUploadResult : int {
  kShootWritten = 1,
  kShootNotSent = 0,    // channel closed, or the mouse behind its receiver is off
  kShootFailed = -1,    // the write was refused or broke off
  kShootTooLarge = -2,  // more than the mouse's area holds; nothing was sent
};

// Runs on the device's I/O worker. `startInfo` is the information block of the start, used
// when it cannot be read again; its byte 6 gives the area in units of 128 bytes.
int UploadShootOnChannel(link::CommandChannel& channel, const std::vector<uint8_t>& image,
                         const std::array<uint8_t, link::kDeviceInfoSize>& startInfo);

}  // namespace tr527
