/*
 * Builds the mousepad as a light-record device on the mousepad ring and reads its device
 * information.
 */
#include "devices/mousepad_device.h"

namespace tr527 {

CQuilletMousePadDevice::CQuilletMousePadDevice()
    : CQuilletLightRecordDevice(std::make_unique<CBasicProfiledata>(), kMousepadRing) {
  kind_ = kKindMousePad;
}

void CQuilletMousePadDevice::ReadDeviceState() {
  link::CommandChannel& ch = commandChannel_;
  // A closed channel reads nothing. ConfigEnd follows the read whatever its outcome, and only a
  // successful read reaches the UI thread.
  if (!ch.IsOpen()) return;
  std::array<uint8_t, link::kDeviceInfoSize> info{};
  ch.ConfigBegin();
  const bool ok = ch.ReadDeviceInfo(info.data()) == link::kCommandOk;
  ch.ConfigEnd();
  if (ok) PostToUi([this, info] { SetDeviceInfo(info); });
}

}  // namespace tr527
