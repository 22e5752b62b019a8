/*
 * Lists HID interfaces from either the hidraw backend or a virtual-bus folder named by an
 * environment variable, then turns them into interface paths. ListHidInterfaces chooses the
 * backend, and a non-empty virtual-bus folder wins. For the virtual bus, ListVirtualBusInterfaces
 * walks the visible subfolders in sorted order, and ReadVirtualInterface fills one entry from each
 * folder's identity text and report descriptor files. An entry that cannot be read stays in the
 * list, marked invalid with a problem text. InterfacePaths then emits one path per top-level
 * collection of each valid entry.
 */
#include "link/hid_interfaces.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/atomic_file.h"
#include "link/hid_path.h"
#include "link/hid_report_descriptor.h"

namespace tr527::link {

// An unset variable and one set to an empty string both give "", which ListHidInterfaces treats as
// no virtual bus.
std::string VirtualBusFolder() {
  const char* value = std::getenv(kVirtualBusVariable);
  return value ? std::string(value) : std::string();
}

bool ListHidInterfaces(std::vector<HidInterfaceInfo>& out, std::string* error) {
  const std::string folder = VirtualBusFolder();
  if (!folder.empty()) return ListVirtualBusInterfaces(folder, out, error);
  return ListHidrawInterfaces(out, error);
}

std::vector<std::string> InterfacePaths(const std::vector<HidInterfaceInfo>& interfaces) {
  std::vector<std::string> paths;
  for (const HidInterfaceInfo& info : interfaces) {
    if (!info.valid) continue;
    HidPathParts parts;
    parts.vendorId = info.vendorId;
    parts.productId = info.productId;
    parts.interfaceNumber = info.interfaceNumber;
    HidReportDescriptor descriptor;
    size_t collections = 1;
    // An unparsable descriptor still gives one path, so that Open can say what is wrong.
    if (ParseReportDescriptor(info.descriptor.data(), info.descriptor.size(), descriptor)) {
      collections = descriptor.collections.size();
    }
    for (size_t c = 0; c < collections; ++c) {
      // A lone collection gets no collection token (0); a descriptor with three top-level
      // collections yields three paths numbered 1, 2 and 3.
      parts.collection = collections > 1 ? static_cast<uint32_t>(c + 1) : 0;
      paths.push_back(MakeInterfacePath(info.node, parts));
    }
  }
  return paths;
}

std::string FormatVirtualIdentity(const HidInterfaceInfo& info) {
  char text[160];
  std::snprintf(text, sizeof text,
                "bus=0x%04x\nvendor=0x%04x\nproduct=0x%04x\nversion=0x%04x\ninterface=%d\n",
                info.busType, info.vendorId, info.productId, info.versionNumber,
                info.interfaceNumber);
  return text;
}

// Reads newline-separated key=value lines, skipping lines without '=' and unknown keys. strtol
// with base 0 accepts both "0x046d" and "1133", but a value with no digits fails the whole text.
// Vendor and product are required; bus, version and interface keep whatever info already held when
// they are absent.
bool ParseVirtualIdentity(const std::string& text, HidInterfaceInfo& info) {
  bool haveVendor = false, haveProduct = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    errno = 0;
    char* rest = nullptr;
    const long number = std::strtol(value.c_str(), &rest, 0);
    if (errno != 0 || rest == value.c_str()) return false;
    if (key == "interface") {
      // Only interface may be -1, its "no USB interface" value. Every other key must fit in 16
      // bits, and that check runs before the key is matched, so an out-of-range unknown key also
      // fails.
      if (number < -1 || number > 255) return false;
      info.interfaceNumber = static_cast<int>(number);
      continue;
    }
    if (number < 0 || number > 0xFFFF) return false;
    const auto v = static_cast<uint16_t>(number);
    if (key == "bus") {
      info.busType = v;
    } else if (key == "vendor") {
      info.vendorId = v;
      haveVendor = true;
    } else if (key == "product") {
      info.productId = v;
      haveProduct = true;
    } else if (key == "version") {
      info.versionNumber = v;
    }
  }
  return haveVendor && haveProduct;
}

// valid is cleared first, so every early return leaves an invalid entry with a problem text. node
// and isVirtual are still set, so the caller can tell which folder failed.
bool ReadVirtualInterface(const std::string& folder, HidInterfaceInfo& info) {
  info.node = folder;
  info.isVirtual = true;
  info.valid = false;
  std::string identity, descriptor;
  if (!ReadWholeFile(folder + "/identity", identity) || identity.size() > 4096 ||
      !ParseVirtualIdentity(identity, info)) {
    info.problem = "unreadable identity";
    return false;
  }
  if (!ReadWholeFile(folder + "/report_descriptor", descriptor) ||
      descriptor.size() > kHidMaxDescriptorSize) {
    info.problem = "unreadable report descriptor";
    return false;
  }
  info.descriptor.assign(descriptor.begin(), descriptor.end());
  info.valid = true;
  return true;
}

// Returns false only when the folder itself cannot be opened. Non-folder entries are skipped
// silently, while a folder that cannot be read still yields an invalid entry, so it does not hide
// the folders after it.
bool ListVirtualBusInterfaces(const std::string& folder, std::vector<HidInterfaceInfo>& out,
                              std::string* error) {
  out.clear();
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) {
    if (error) *error = "cannot open virtual bus " + folder + ": " + std::strerror(errno);
    return false;
  }
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir.get())) {
    // Interfaces being added or removed are hidden behind a leading dot.
    if (entry->d_name[0] == '.') continue;
    names.emplace_back(entry->d_name);
  }
  // Sorting makes the order independent of readdir, so repeated enumerations list the same
  // interfaces in the same order.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    HidInterfaceInfo info;
    ReadVirtualInterface(path, info);
    out.push_back(std::move(info));
  }
  return true;
}

}  // namespace tr527::link
