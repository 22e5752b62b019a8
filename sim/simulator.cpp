/*
 * Builds one simulated device per family up front, so each keeps its memory across plugs; Plug
 * creates the bus folder when needed and attaches a device by cable, receiver or both, and the
 * destructor unplugs every family.
 */
#include "sim/simulator.h"

#include "link/virtual_bus.h"

namespace tr527::sim {

std::optional<LinkChoice> ParseLinkChoice(std::string_view text) {
  if (text == "cable") return LinkChoice::kCable;
  if (text == "receiver") return LinkChoice::kReceiver;
  if (text == "both") return LinkChoice::kBoth;
  return std::nullopt;
}

Simulator::Simulator(std::string busFolder) : busFolder_(std::move(busFolder)) {
  for (Family family : kAllFamilies) {
    devices_[static_cast<size_t>(family)] = std::make_unique<SimDevice>(family, busFolder_);
  }
}

Simulator::~Simulator() { UnplugAll(); }

bool Simulator::Plug(Family family, LinkChoice links, std::string* error) {
  if (!link::CreateVirtualBus(busFolder_, error)) return false;
  SimDevice& d = device(family);
  // Families without a receiver fall back to cable, so kReceiver or kBoth plugs them by cable
  // only.
  if (!HasReceiver(family)) links = LinkChoice::kCable;
  if (links != LinkChoice::kReceiver && !d.Plug(LinkKind::kCable, error)) return false;
  if (links != LinkChoice::kCable && !d.Plug(LinkKind::kReceiver, error)) return false;
  return true;
}

void Simulator::Unplug(Family family) { device(family).UnplugAll(); }

void Simulator::UnplugAll() {
  for (Family family : kAllFamilies) Unplug(family);
}

}  // namespace tr527::sim
