#pragma once
// Interface paths on Linux: "<node>#vid_xxxx&pid_xxxx[&mi_xx][&colxx]", where <node> is a
// hidraw device node or a virtual-bus interface folder. The suffix carries the identity
// tokens the device layers read with ParsePathNumber (declared in hid_device_link.h).

#include <cstdint>
#include <string>
#include <string_view>

namespace tr527::link {

struct HidPathParts {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  int interfaceNumber = -1;  // -1: no "&mi_" token (not a USB interface)
  uint32_t collection = 0;   // 1-based; 0: no "&col" token (single collection)
};

std::string MakeInterfacePath(std::string_view node, const HidPathParts& parts);

// The node part of a path (everything before the last '#'); empty when there is none.
std::string_view InterfacePathNode(std::string_view path);

}  // namespace tr527::link
