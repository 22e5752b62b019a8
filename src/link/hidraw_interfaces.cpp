// hidraw nodes: listed through libudev, described from sysfs (identity from the parent HID
// device, the USB interface number and version from the USB folders above it, the report
// descriptor from the HID device). A sysfs root other than /sys serves tests.
#include <libudev.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "base/atomic_file.h"
#include "link/hid_interfaces.h"
#include "link/hid_report_descriptor.h"

namespace tr527::link {

namespace {

namespace fs = std::filesystem;

// One deleter with an overload for each udev handle type, so both UdevPtr<udev> and
// UdevPtr<udev_enumerate> call the matching unref on every early return.
struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// A small sysfs attribute (one line of text); "" when missing.
std::string Attribute(const fs::path& file) {
  std::string text;
  // Text longer than 4096 bytes counts as missing, like an unreadable file. Trailing newlines and
  // spaces are trimmed, so "02\n" becomes "02".
  if (!ReadWholeFile(file.string(), text) || text.size() > 4096) return {};
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Accepts only a string that strtoul reads completely as hexadecimal and that is at most limit.
// For example, "0a" gives 10, while "0a x" or a value above limit fails and leaves *value
// unchanged.
bool Hex(const std::string& text, unsigned long limit, unsigned long* value) {
  if (text.empty()) return false;
  char* rest = nullptr;
  errno = 0;
  const unsigned long v = std::strtoul(text.c_str(), &rest, 16);
  if (errno != 0 || rest == text.c_str() || *rest != '\0' || v > limit) return false;
  *value = v;
  return true;
}

// HID_ID=0003:0000320F:0000505B in the HID device's uevent.
bool ParseHidId(const std::string& uevent, HidInterfaceInfo& info) {
  const size_t at = uevent.find("HID_ID=");
  if (at == std::string::npos) return false;
  unsigned bus = 0, vendor = 0, product = 0;
  // The offset 7 skips the "HID_ID=" prefix. "0003:0000320F:0000505B" yields bus 3, vendor 0x320F
  // and product 0x505B.
  if (std::sscanf(uevent.c_str() + at + 7, "%x:%x:%x", &bus, &vendor, &product) != 3) {
    return false;
  }
  // A part above 0xFFFF is refused rather than truncated into the 16-bit fields.
  if (bus > 0xFFFF || vendor > 0xFFFF || product > 0xFFFF) return false;
  info.busType = static_cast<uint16_t>(bus);
  info.vendorId = static_cast<uint16_t>(vendor);
  info.productId = static_cast<uint16_t>(product);
  return true;
}

// `hidrawFolder` is the class device folder (…/hidraw/hidrawN or a link to it).
void DescribeFromSysfs(const fs::path& hidrawFolder, HidInterfaceInfo& info, bool identity,
                       bool descriptor) {
  std::error_code ec;
  // canonical resolves the "device" link to the real HID device folder, so the parent_path steps
  // below walk the physical device tree.
  const fs::path hid = fs::canonical(hidrawFolder / "device", ec);
  if (ec) {
    info.problem = "no HID parent";
    return;
  }
  std::string uevent;
  if (identity && (!ReadWholeFile((hid / "uevent").string(), uevent) || uevent.size() > 65536 ||
                   !ParseHidId(uevent, info))) {
    info.problem = "no HID identity";
    return;
  }
  // USB: the HID device sits in a usb_interface folder, inside the usb_device folder.
  const fs::path usbInterface = hid.parent_path();
  unsigned long number = 0;
  // Outside USB there is no bInterfaceNumber above the HID device, so interfaceNumber and
  // versionNumber keep their prior values. This is not a problem, and the version is read only
  // when an interface number was found.
  if (Hex(Attribute(usbInterface / "bInterfaceNumber"), 0xFF, &number)) {
    info.interfaceNumber = static_cast<int>(number);
    unsigned long version = 0;
    if (Hex(Attribute(usbInterface.parent_path() / "bcdDevice"), 0xFFFF, &version)) {
      info.versionNumber = static_cast<uint16_t>(version);
    }
  }
  if (descriptor) {
    std::string bytes;
    // An empty descriptor, or one larger than the parser's own kHidMaxDescriptorSize, is refused
    // here.
    if (!ReadWholeFile((hid / "report_descriptor").string(), bytes) || bytes.empty() ||
        bytes.size() > kHidMaxDescriptorSize) {
      info.problem = "unreadable report descriptor";
      return;
    }
    info.descriptor.assign(bytes.begin(), bytes.end());
  }
  // valid is set only here, after every requested part was read. Each earlier return leaves only
  // problem set.
  info.valid = true;
}

bool ListFromSysfsRoot(const std::string& root, std::vector<HidInterfaceInfo>& out,
                       std::string* error) {
  std::error_code ec;
  fs::directory_iterator it(fs::path(root) / "class" / "hidraw", ec);
  if (ec) {
    if (error) *error = "cannot list " + root + "/class/hidraw: " + ec.message();
    return false;
  }
  std::vector<fs::path> nodes;
  for (const auto& entry : it) nodes.push_back(entry.path());
  // directory_iterator gives no particular order, so the nodes are sorted to keep the listing
  // order stable.
  std::sort(nodes.begin(), nodes.end());
  for (const fs::path& folder : nodes) {
    HidInterfaceInfo info;
    info.node = (fs::path(root) / "dev" / folder.filename()).string();
    // Folders that fail to describe are still listed, carrying their problem text.
    DescribeFromSysfs(folder, info, true, true);
    out.push_back(std::move(info));
  }
  return true;
}

}  // namespace

bool ListHidrawInterfaces(std::vector<HidInterfaceInfo>& out, std::string* error,
                          const std::string& sysfsRoot) {
  out.clear();
  // A non-empty root skips udev entirely and lists only from that tree.
  if (!sysfsRoot.empty()) return ListFromSysfsRoot(sysfsRoot, out, error);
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
    // Each list entry name is the syspath of the hidraw class device, used directly as the folder
    // to describe.
    const fs::path syspath = udev_list_entry_get_name(entry);
    HidInterfaceInfo info;
    // The kernel names the node after the class device.
    info.node = "/dev/" + syspath.filename().string();
    DescribeFromSysfs(syspath, info, true, true);
    out.push_back(std::move(info));
  }
  return true;
}

// Describes an already-open node: identity and descriptor come from ioctls on fd, and sysfs
// supplies only the interface and version numbers.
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
  // Version and interface number are not in the ioctls; sysfs has them.
  struct stat st {};
  // /sys/dev/char/major:minor links to the class device folder of this node. DescribeFromSysfs is
  // then asked for neither identity nor descriptor, and any problem it reports is ignored, so a
  // failed lookup leaves only the USB numbers at their defaults.
  if (fstat(fd, &st) == 0 && S_ISCHR(st.st_mode)) {
    char folder[64];
    std::snprintf(folder, sizeof folder, "/sys/dev/char/%u:%u", major(st.st_rdev),
                  minor(st.st_rdev));
    HidInterfaceInfo usb;
    DescribeFromSysfs(folder, usb, false, false);
    info.interfaceNumber = usb.interfaceNumber;
    info.versionNumber = usb.versionNumber;
  }
  info.valid = true;
  return true;
}

}  // namespace tr527::link
