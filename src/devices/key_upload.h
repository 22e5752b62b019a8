#pragma once
// Writing a keyboard's or mouse's macros and key table over its command channel: the macro
// image first, then the key table that points keys at those macros.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "link/command_channel.h"
#include "macros/macro_file.h"
#include "profiles/key_record.h"

namespace tr527 {

struct KeyUploadInput {
  // The macros keys use, in device macro-number order.
  std::vector<std::vector<macros::MacroEvent>> macroBlocks;
  // Slot and assignment of each key that has a slot (device macro numbers already in).
  std::vector<std::pair<int, KeyAssignment>> assigned;
  // The key table as read at the start; slots no key maps to keep these bytes.
  std::vector<uint8_t> baseTable;
  // The information block of the start, used when it cannot be read again.
  std::array<uint8_t, link::kDeviceInfoSize> info{};
  // The mouse asks its receiver whether the mouse is there before each step.
  bool mouse = false;
};

struct KeyUploadResult {
  // WriteMacros: 0 written or nothing to write, -1 failed, > 0 the area is too small (steps
  // too many plus one; nothing was sent).
  int macros = 0;
  // WriteKeyTable: 1 written, 0 not (also when the macros failed: keys would name macros the
  // device does not hold).
  int keyTable = 0;
  bool keyTableTried = false;
  std::vector<uint8_t> table;  // what was written
};

// Runs on the device's I/O worker.
KeyUploadResult UploadKeysOnChannel(link::CommandChannel& channel, const KeyUploadInput& in);

}  // namespace tr527
