#pragma once
// The four simulated devices of one virtual bus. Devices keep their memory while
// unplugged, as real ones do.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sim/sim_device.h"
#include "sim/sim_types.h"

namespace tr527::sim {

enum class LinkChoice : uint8_t { kCable, kReceiver, kBoth };
std::optional<LinkChoice> ParseLinkChoice(std::string_view text);

class Simulator {
 public:
  // The bus folder is created on the first plug.
  explicit Simulator(std::string busFolder);
  // Unplugs every device.
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  const std::string& busFolder() const { return busFolder_; }
  SimDevice& device(Family family) { return *devices_[static_cast<size_t>(family)]; }

  // Plugs the device by the chosen links; families without a receiver always use their
  // cable.
  bool Plug(Family family, LinkChoice links, std::string* error = nullptr);
  void Unplug(Family family);
  void UnplugAll();

 private:
  std::string busFolder_;
  std::unique_ptr<SimDevice> devices_[kFamilyCount];
};

}  // namespace tr527::sim
