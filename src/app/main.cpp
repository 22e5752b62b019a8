#include <iostream>
#include <string_view>
#include <vector>

#include "app/app_startup.h"
#include "devices/device_catalogue.h"
#include "link/hid_interfaces.h"
#include "link/list_hid.h"

namespace {

// Exit code 0 when a node of the catalogue's products is present (the run script starts
// the simulator otherwise).
int HasSupportedDevice() {
  std::vector<tr527::link::HidInterfaceInfo> nodes;
  if (!tr527::link::ListHidInterfaces(nodes, nullptr)) return 1;
  for (const auto& node : nodes) {
    for (const auto& row : tr527::DeviceCatalogue())
      if (node.vendorId == row.vendorId && node.productId == row.productId) return 0;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--list-hid") {
    return tr527::link::ListHidCommand(std::cout);
  }
  if (argc > 1 && std::string_view(argv[1]) == "--has-supported-device") {
    return HasSupportedDevice();
  }
  return tr527::RunApplication(argc, argv);
}
