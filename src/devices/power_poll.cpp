/*
 * Reads the six-byte power block for each device family and hands it, on the UI thread, to the
 * stored copy, the power indicator and the owner. Keyboards and mice first ask whether the
 * wireless device answers, and they skip the poll while polling is suspended. The ring reads
 * without asking.
 */
#include "devices/power_poll.h"

#include "devices/family_devices.h"
#include "devices/mouse_device.h"

namespace tr527 {

std::optional<PowerBlock> ReadPowerBlock(link::CommandChannel& channel, bool askWireless) {
  if (!channel.IsOpen()) return std::nullopt;
  if (askWireless && !channel.QueryWireless()) return std::nullopt;
  PowerBlock block{};
  if (channel.ReadPower(block.data(), static_cast<uint8_t>(block.size()), 0) != link::kCommandOk)
    return std::nullopt;
  // Consumers see the channel's own wireless state in byte 3, never what the device sent there.
  block[3] = channel.IsWireless() ? 1 : 0;
  return block;
}

void CQuilletFamilyDevice::PollPowerBlock(bool askWireless) {
  const std::optional<PowerBlock> block = ReadPowerBlock(commandChannel_, askWireless);
  if (!block) return;  // a failed read changes nothing
  PostToUi([this, b = *block] {
    lastPowerBlock_ = b;
    if (powerIndicator_) powerIndicator_->ShowPowerBlock(b.data(), b.size());
    // The owner hears only byte 4.
    if (owner_) owner_->OnPowerReport(b[4]);
  });
}

// Gives 1 only when the channel is open, is wireless, and the query succeeds. The query can block
// for its time-out.
int CQuilletFamilyDevice::WirelessDeviceAnswers() {
  link::CommandChannel& ch = commandChannel_;
  return ch.IsOpen() && ch.IsWireless() && ch.QueryWireless() ? 1 : 0;
}

void CQuilletKeyboardDevice::PollPower() {
  if (!GetPowerPollSuspended()) PollPowerBlock(true);
}

void CQuilletMouseDevice::PollPower() {
  if (!GetPowerPollSuspended()) PollPowerBlock(true);
}

void CQuilletRingDevice::PollPower() { PollPowerBlock(false); }

}  // namespace tr527
