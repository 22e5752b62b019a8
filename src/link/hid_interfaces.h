#pragma once
// Where HID interfaces come from: hidraw nodes (found through libudev) or the virtual bus
// named by TR527_VIRTUAL_BUS. One entry per node; the link splits it per top-level
// collection.

#include <cstdint>
#include <string>
#include <vector>

namespace tr527::link {

struct HidInterfaceInfo {
  std::string node;  // /dev/hidrawN, or the folder of a virtual-bus interface
  bool isVirtual = false;
  bool valid = false;   // identity and descriptor were read
  std::string problem;  // why not, when !valid
  uint16_t busType = 0;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t versionNumber = 0;
  int interfaceNumber = -1;  // the USB interface number; -1 when there is none
  std::vector<uint8_t> descriptor;
};

inline constexpr const char* kVirtualBusVariable = "TR527_VIRTUAL_BUS";

// The folder of the virtual bus when TR527_VIRTUAL_BUS is set and not empty, else "".
std::string VirtualBusFolder();

// Lists the present interfaces of the active backend; false when the list itself cannot
// be obtained.
bool ListHidInterfaces(std::vector<HidInterfaceInfo>& out, std::string* error);
// `sysfsRoot`: "" for the live system through udev; otherwise a tree laid out like /sys
// (ROOT/class/hidraw/NAME links to the class device folders), whose nodes are ROOT/dev/NAME.
bool ListHidrawInterfaces(std::vector<HidInterfaceInfo>& out, std::string* error,
                          const std::string& sysfsRoot = "");
bool ListVirtualBusInterfaces(const std::string& folder, std::vector<HidInterfaceInfo>& out,
                              std::string* error);

// The interface paths of `interfaces`, one per top-level collection. An interface that
// could not be read is left out: it must not hide the ones listed after it.
std::vector<std::string> InterfacePaths(const std::vector<HidInterfaceInfo>& interfaces);

// Identity and descriptor of one virtual-bus interface folder.
bool ReadVirtualInterface(const std::string& folder, HidInterfaceInfo& info);
// Identity and descriptor of an opened hidraw node.
bool ReadHidrawInterface(int fd, const std::string& node, HidInterfaceInfo& info);

// The identity file of a virtual-bus interface, written and read by the bus code.
std::string FormatVirtualIdentity(const HidInterfaceInfo& info);
bool ParseVirtualIdentity(const std::string& text, HidInterfaceInfo& info);

}  // namespace tr527::link
