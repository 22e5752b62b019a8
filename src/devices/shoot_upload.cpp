#include "devices/shoot_upload.h"

#include "base/debug_channel.h"
#include "macros/device_images.h"

namespace tr527 {

int UploadShootOnChannel(link::CommandChannel& ch, const std::vector<uint8_t>& image,
                         const std::array<uint8_t, link::kDeviceInfoSize>& startInfo) {
  if (!ch.IsOpen()) return kShootNotSent;
  // Behind the receiver the mouse may be switched off: asked before every step.
  auto gone = [&] { return ch.IsWireless() && !ch.QueryWireless(); };
  if (gone()) return kShootNotSent;
  std::array<uint8_t, link::kDeviceInfoSize> info = startInfo;
  std::array<uint8_t, link::kDeviceInfoSize> fresh{};
  if (ch.ReadDeviceInfo(fresh.data()) == link::kCommandOk) info = fresh;
  // A longer image would wrap its 16-bit lengths or run past the area.
  const size_t capacity = size_t{info[6]} * macros::kMacroAreaUnit;
  if (image.empty() || image.size() > capacity) {
    DebugPrintf("shooting image of %zu bytes refused: the mouse holds %zu", image.size(), capacity);
    return kShootTooLarge;
  }
  if (gone()) return kShootNotSent;
  ch.ConfigBegin();
  const int written =
      gone() ? link::ERR_WIRELESS_OFFLINE : ch.WriteShoot(image.data(), image.size());
  if (!ch.IsWireless() || !gone()) ch.ConfigEnd(1);
  if (written == link::ERR_WIRELESS_OFFLINE) return kShootNotSent;
  if (written != link::kCommandOk) {
    DebugPrintf("shooting image write failed: %d", written);
    return kShootFailed;
  }
  return kShootWritten;
}

}  // namespace tr527
