/*
 * Writes a keyboard's or mouse's macro image and then its key table over an open command channel,
 * and reports each step in KeyUploadResult. A freshly read information block replaces the start's
 * copy when it can be read. Byte 6 of that block goes into the macro overflow check and byte 5
 * gives the key slot count. Each write sits between ConfigBegin and ConfigEnd, and for a mouse
 * behind a receiver the link is checked before every step.
 */
#include "devices/key_upload.h"

#include "base/debug_channel.h"
#include "macros/device_images.h"

namespace tr527 {

namespace {
// Each slot takes three table bytes, so this is the most slots a table of kMaxTableSize bytes can
// hold.
constexpr int kMaxSlots = link::kMaxTableSize / 3;
}

KeyUploadResult UploadKeysOnChannel(link::CommandChannel& ch, const KeyUploadInput& in) {
  KeyUploadResult r;
  if (!ch.IsOpen()) return r;
  // A mouse behind its receiver may be switched off: then nothing is written.
  auto gone = [&] { return in.mouse && ch.IsWireless() && !ch.QueryWireless(); };
  if (gone()) return r;

  std::array<uint8_t, link::kDeviceInfoSize> info = in.info;
  std::array<uint8_t, link::kDeviceInfoSize> fresh{};
  const bool infoRead = ch.ReadDeviceInfo(fresh.data()) == link::kCommandOk;
  if (infoRead) info = fresh;

  if (!in.macroBlocks.empty()) {
    const size_t length = macros::MacroImageLength(in.macroBlocks);
    // When the image would not fit, nothing is sent and the result carries MacroOverflow's
    // positive value.
    if (const int over = macros::MacroOverflow(length, info[6]); over > 0) {
      r.macros = over;
      return r;
    }
    const std::vector<uint8_t> image = macros::BuildMacroImage(in.macroBlocks);
    if (image.empty() || gone()) {
      r.macros = -1;
      return r;
    }
    ch.ConfigBegin();
    const int written =
        gone() ? link::ERR_WIRELESS_OFFLINE : ch.WriteMacros(image.data(), image.size());
    // ConfigEnd follows ConfigBegin even when the link vanished or the write failed.
    ch.ConfigEnd();
    if (written != link::kCommandOk) {
      DebugPrintf("macro write failed: %d", written);
      r.macros = -1;
      return r;
    }
  }

  // This is reached only after the macros succeeded or were empty, so a failed macro step leaves
  // the key table untried.
  r.keyTableTried = true;
  // The mouse does not write a key table it could not size from a fresh block.
  if (in.mouse && !infoRead) return r;
  const int slots = info[5];
  // The channel must answer exactly 1. For example, 100 slots asks for a 300-byte table.
  if (slots > kMaxSlots || ch.SetTableSize(static_cast<uint16_t>(3 * slots)) != 1) {
    DebugPrintf("key table of %d slots refused", slots);
    return r;
  }
  std::vector<uint8_t> table = macros::BuildKeyTable(in.baseTable, slots, in.assigned);
  if (gone()) return r;
  ch.ConfigBegin();
  const int written = gone() ? link::ERR_WIRELESS_OFFLINE : ch.WriteKeyTable(table.data(), 0);
  ch.ConfigEnd();
  if (written != link::kCommandOk) {
    DebugPrintf("key table write failed: %d", written);
    return r;
  }
  r.keyTable = 1;
  r.table = std::move(table);
  return r;
}

}  // namespace tr527
