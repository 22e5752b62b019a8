/*
 * Implements the list command with two links: one enumerates interface paths, and the other opens
 * each path in turn to print its identity, interface and collection numbers, usage and report
 * lengths. When an open fails, the numbers are parsed from the path itself and the link's error is
 * printed, with udev setup instructions added for permission errors. The exit code is 1 only when
 * enumeration itself fails; interfaces that cannot be opened are still listed and counted.
 */
#include "link/list_hid.h"

#include <cstdio>
#include <string>

#include "link/hid_device_link.h"

namespace tr527::link {

namespace {

constexpr const char* kUdevFix =
    "install packaging/70-tr527.rules into /etc/udev/rules.d/ (cmake --install does it), "
    "then run 'sudo udevadm control --reload && sudo udevadm trigger' and re-plug the device";

}  // namespace

int ListHidCommand(std::ostream& out) {
  HidDeviceLink scan;
  if (!scan.EnumerateInterfaces()) {
    out << "cannot list HID interfaces: " << scan.LastError() << "\n";
    return 1;
  }
  unsigned count = 0;
  HidDeviceLink link;
  while (const char* path = scan.NextInterfacePath()) {
    ++count;
    const std::string p = path;
    char line[256];
    // The link is closed after each successful open, so the same object can be reused for the next
    // path.
    if (link.Open(p, true, false)) {
      const HidCaps& caps = link.Caps();
      std::snprintf(line, sizeof line,
                    " vid=%04x pid=%04x mi=%u col=%u usage=%04x:%04x in=%u out=%u feature=%u",
                    link.Attributes().vendorId, link.Attributes().productId, link.InterfaceNumber(),
                    link.CollectionNumber(), caps.usagePage, caps.usage, caps.inputReportByteLength,
                    caps.outputReportByteLength, caps.featureReportByteLength);
      out << p << line << "\n";
      link.Close();
      continue;
    }
    // The fallback numbers come from path text such as "vid_" and "&mi_", so they are still
    // printed for an interface that could not be opened.
    std::snprintf(line, sizeof line, " vid=%04x pid=%04x mi=%u col=%u", ParsePathNumber(p, "vid_"),
                  ParsePathNumber(p, "pid_"), ParsePathNumber(p, "&mi_"),
                  ParsePathNumber(p, "&col"));
    out << p << line << " error: " << link.LastError();
    const std::string& why = link.LastError();
    // These two substrings are the strerror texts of EACCES and EPERM, which is how a permission
    // problem is recognised in the error string.
    if (why.find("Permission denied") != std::string::npos ||
        why.find("Operation not permitted") != std::string::npos) {
      out << "; fix: " << kUdevFix;
    }
    out << "\n";
  }
  out << count << " interfaces\n";
  return 0;
}

}  // namespace tr527::link
