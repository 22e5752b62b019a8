// hidraw nodes through libudev: identity from the parent HID device, the USB interface
// number from the usb_interface above it, the report descriptor from sysfs.
#include <libudev.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/atomic_file.h"
#include "link/hid_interfaces.h"
#include "link/hid_report_descriptor.h"

namespace tr527::link {

namespace {

struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// HID_ID=0003:0000320F:0000505B
bool ParseHidId(const char* text, HidInterfaceInfo& info) {
  if (text == nullptr) return false;
  unsigned bus = 0, vendor = 0, product = 0;
  if (std::sscanf(text, "%x:%x:%x", &bus, &vendor, &product) != 3) return false;
  if (bus > 0xFFFF || vendor > 0xFFFF || product > 0xFFFF) return false;
  info.busType = static_cast<uint16_t>(bus);
  info.vendorId = static_cast<uint16_t>(vendor);
  info.productId = static_cast<uint16_t>(product);
  return true;
}

unsigned long HexAttribute(udev_device* device, const char* name, unsigned long fallback) {
  const char* value = device ? udev_device_get_sysattr_value(device, name) : nullptr;
  if (value == nullptr) return fallback;
  char* rest = nullptr;
  errno = 0;
  const unsigned long number = std::strtoul(value, &rest, 16);
  return (errno != 0 || rest == value) ? fallback : number;
}

// The USB interface number and device version above a hidraw node.
void ReadUsbParents(udev_device* hidraw, HidInterfaceInfo& info) {
  udev_device* usbInterface =
      udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_interface");
  if (usbInterface != nullptr) {
    const unsigned long number = HexAttribute(usbInterface, "bInterfaceNumber", 0x100);
    if (number <= 0xFF) info.interfaceNumber = static_cast<int>(number);
  }
  udev_device* usbDevice =
      udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_device");
  const unsigned long version = HexAttribute(usbDevice, "bcdDevice", 0);
  if (version <= 0xFFFF) info.versionNumber = static_cast<uint16_t>(version);
}

void DescribeNode(udev_device* hidraw, HidInterfaceInfo& info) {
  const char* node = udev_device_get_devnode(hidraw);
  info.node = node ? node : "";
  udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
  if (hid == nullptr || !ParseHidId(udev_device_get_property_value(hid, "HID_ID"), info)) {
    info.problem = "no HID parent";
    return;
  }
  ReadUsbParents(hidraw, info);
  std::string descriptor;
  const char* syspath = udev_device_get_syspath(hid);
  if (syspath == nullptr ||
      !ReadWholeFile(std::string(syspath) + "/report_descriptor", descriptor) ||
      descriptor.empty() || descriptor.size() > kHidMaxDescriptorSize) {
    info.problem = "unreadable report descriptor";
    return;
  }
  info.descriptor.assign(descriptor.begin(), descriptor.end());
  info.valid = !info.node.empty();
  if (!info.valid) info.problem = "no device node";
}

}  // namespace

bool ListHidrawInterfaces(std::vector<HidInterfaceInfo>& out, std::string* error) {
  out.clear();
  UdevPtr<udev> context(udev_new());
  if (!context) {
    if (error) *error = "udev_new failed";
    return false;
  }
  UdevPtr<udev_enumerate> enumerate(udev_enumerate_new(context.get()));
  if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "hidraw") < 0 ||
      udev_enumerate_scan_devices(enumerate.get()) < 0) {
    if (error) *error = "udev enumeration of hidraw failed";
    return false;
  }
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
    const char* syspath = udev_list_entry_get_name(entry);
    HidInterfaceInfo info;
    UdevPtr<udev_device> device(udev_device_new_from_syspath(context.get(), syspath));
    if (!device) {
      info.problem = "vanished";  // unplugged while we were looking
    } else {
      DescribeNode(device.get(), info);
    }
    out.push_back(std::move(info));
  }
  return true;
}

bool ReadHidrawInterface(int fd, const std::string& node, HidInterfaceInfo& info) {
  info.node = node;
  info.isVirtual = false;
  info.valid = false;
  hidraw_devinfo devinfo{};
  if (ioctl(fd, HIDIOCGRAWINFO, &devinfo) < 0) {
    info.problem = std::string("HIDIOCGRAWINFO: ") + std::strerror(errno);
    return false;
  }
  info.busType = static_cast<uint16_t>(devinfo.bustype);
  info.vendorId = static_cast<uint16_t>(devinfo.vendor);
  info.productId = static_cast<uint16_t>(devinfo.product);
  int size = 0;
  if (ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 || size <= 0 ||
      static_cast<size_t>(size) > HID_MAX_DESCRIPTOR_SIZE) {
    info.problem = "no report descriptor";
    return false;
  }
  auto raw = std::make_unique<hidraw_report_descriptor>();
  raw->size = static_cast<uint32_t>(size);
  if (ioctl(fd, HIDIOCGRDESC, raw.get()) < 0) {
    info.problem = std::string("HIDIOCGRDESC: ") + std::strerror(errno);
    return false;
  }
  info.descriptor.assign(raw->value, raw->value + size);
  // Version and interface number are not in the ioctls; udev has them.
  struct stat st {};
  UdevPtr<udev> context(udev_new());
  if (context && fstat(fd, &st) == 0 && S_ISCHR(st.st_mode)) {
    UdevPtr<udev_device> device(udev_device_new_from_devnum(context.get(), 'c', st.st_rdev));
    if (device) ReadUsbParents(device.get(), info);
  }
  info.valid = true;
  return true;
}

}  // namespace tr527::link
