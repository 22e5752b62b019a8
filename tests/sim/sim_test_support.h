#pragma once
// A private bus folder with the four simulated devices, and host-side helpers that reach
// them the way the application does: interface paths, links and command channels.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "link/command_channel.h"
#include "link/hid_device_link.h"
#include "link/hid_interfaces.h"
#include "link/hid_path.h"
#include "sim/family_tables.h"
#include "sim/simulator.h"

namespace tr527::sim::testing {

inline constexpr uint32_t kConsumerCollection = 3;
inline constexpr uint32_t kCommandCollection = 4;

// A fresh bus folder under /tmp (socket paths must stay short), removed afterwards.
class TempBus {
 public:
  TempBus() {
    std::string folder = "/tmp/tr527-simtest-XXXXXX";
    if (mkdtemp(folder.data()) != nullptr) folder_ = folder + "/bus";
  }
  ~TempBus() {
    std::error_code ignored;
    if (!folder_.empty())
      std::filesystem::remove_all(folder_.substr(0, folder_.size() - 4), ignored);
  }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

// Sets TR527_VIRTUAL_BUS for the scope, so that enumeration lists the bus.
class BusVariable {
 public:
  explicit BusVariable(const std::string& folder) {
    setenv(link::kVirtualBusVariable, folder.c_str(), 1);
  }
  ~BusVariable() { unsetenv(link::kVirtualBusVariable); }
};

// The path of one collection of a device's interface (collection 0: the headset's only).
inline std::string InterfacePath(SimDevice& device, LinkKind link, uint32_t collection) {
  const FamilyTraits& t = Traits(device.family());
  link::HidPathParts parts;
  parts.vendorId = t.vendorId;
  parts.productId = link == LinkKind::kCable ? t.cableProduct : t.receiverProduct;
  parts.interfaceNumber = t.interfaceNumber;
  parts.collection = t.headsetInterface ? 0 : collection;
  return link::MakeInterfacePath(device.InterfaceFolder(link), parts);
}

// A command channel opened on the device's command collection, as the connection
// manager opens it.
inline std::unique_ptr<link::CommandChannel> OpenChannel(SimDevice& device, LinkKind link) {
  auto channel = std::make_unique<link::CommandChannel>();
  link::HidDeviceLink& l =
      link == LinkKind::kCable ? channel->WiredLink() : channel->WirelessLink();
  if (!l.Open(InterfacePath(device, link, kCommandCollection), true, true)) return nullptr;
  channel->SetOpen(true);
  if (device.family() == Family::kKeyboard || device.family() == Family::kMouse) {
    channel->SetWirelessMode(link == LinkKind::kReceiver ? 2 : 1);
  }
  return channel;
}

inline std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

}  // namespace tr527::sim::testing
