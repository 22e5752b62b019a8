/*
 * Implements enumeration, opening, closing and the locked accessors of HidDeviceLink on top of its
 * Impl. EnumerateInterfaces fills a growable array of path strings, which NextInterfacePath then
 * walks with a cursor. Open resolves a path to either a hidraw node or a virtual-bus folder,
 * checks that the vendor and product ids still match, parses the report descriptor, and builds the
 * decoding tables and caps for the chosen collection. Close wakes any transfers in flight through
 * the eventfd and waits until they have left before freeing anything. Impl::mutex guards the state
 * that the accessors copy out.
 */
#include "link/hid_device_link.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "link/hid_interfaces.h"
#include "link/hid_link_impl.h"
#include "link/hid_path.h"

namespace tr527::link {

namespace {

constexpr uint32_t kFirstPathCapacity = 8;
constexpr size_t kMaxPathLength = 4096;

// Appends one entry, doubling the list when the index reaches its capacity.
void AppendPath(HidDeviceLink::Impl& d, std::string entry) {
  if (d.pathCount >= d.pathCapacity) {
    // The capacity doubles, 8, 16, 32 and so on, and existing entries are moved into the new array
    // rather than copied.
    const uint32_t capacity = d.pathCapacity == 0 ? kFirstPathCapacity : d.pathCapacity * 2;
    auto grown = std::make_unique<std::string[]>(capacity);
    for (uint32_t i = 0; i < d.pathCount; ++i) grown[i] = std::move(d.paths[i]);
    d.paths = std::move(grown);
    d.pathCapacity = capacity;
  }
  d.paths[d.pathCount++] = std::move(entry);
}

int ConnectVirtual(const std::string& folder, std::string* error) {
  const std::string socketPath = folder + "/socket";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its terminating NUL in sun_path, hence the >= comparison.
  if (socketPath.size() >= sizeof address.sun_path) {
    *error = "socket path too long: " + socketPath;
    return -1;
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  // Non-blocking to match the hidraw descriptors, which are also opened with O_NONBLOCK.
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  // A local SOCK_SEQPACKET connect completes at once or fails (no EINPROGRESS).
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    *error = "cannot connect " + socketPath + ": " + std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void HidDeviceLink::Impl::FreeTables() {
  // Everything taken from one opening is reset, but inputBuffer keeps its allocation, so the
  // address from InputBuffer() stays valid. The swap releases readScratch's memory, which clear()
  // would not.
  for (HidReportTables& t : tables) t = HidReportTables{};
  descriptor = HidReportDescriptor{};
  ownsInputReport.fill(false);
  std::vector<uint8_t>().swap(readScratch);
  caps = HidCaps{};
  attributes = HidAttributes{};
}

HidDeviceLink::HidDeviceLink() : impl_(new Impl) {
  // One eventfd serves every opening of the link; if creating it fails, cancelFd stays negative
  // and every Open fails with "no cancel event".
  impl_->cancelFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

HidDeviceLink::~HidDeviceLink() {
  // Close runs before cancelFd is closed, because it writes to cancelFd to wake waiting transfers.
  Close();
  ReleaseInterfacePaths();
  if (impl_->cancelFd >= 0) close(impl_->cancelFd);
  delete impl_;
}

int HidDeviceLink::EnumerateInterfaces() {
  Impl& d = *impl_;
  // The old list is dropped first, so a failed listing leaves no paths and NextInterfacePath
  // returns nullptr.
  ReleaseInterfacePaths();
  std::vector<HidInterfaceInfo> interfaces;
  std::string error;
  const bool listed = ListHidInterfaces(interfaces, &error);
  {
    // Stored under the mutex, because LastError copies it from other threads.
    std::lock_guard lock(d.mutex);
    d.lastError = std::move(error);
  }
  if (!listed) return 0;
  for (std::string& path : InterfacePaths(interfaces)) AppendPath(d, std::move(path));
  // With no interfaces, AppendPath never allocates; the list is still given capacity 8, so
  // PathCapacity reports 8 after an enumeration and 0 after a release.
  if (d.paths == nullptr) {
    // Nothing present: an empty list of the first capacity.
    d.paths = std::make_unique<std::string[]>(kFirstPathCapacity);
    d.pathCapacity = kFirstPathCapacity;
  }
  return 1;
}

const char* HidDeviceLink::NextInterfacePath() {
  Impl& d = *impl_;
  if (d.paths == nullptr || d.cursor >= d.pathCount) return nullptr;
  const std::string& entry = d.paths[d.cursor++];
  // An empty entry returns nullptr but still advances the cursor, so the next call goes on past
  // it.
  return entry.empty() ? nullptr : entry.c_str();
}

void HidDeviceLink::ReleaseInterfacePaths() {
  Impl& d = *impl_;
  d.paths.reset();
  d.pathCapacity = 0;
  d.pathCount = 0;
  d.cursor = 0;
}

uint32_t HidDeviceLink::PathCount() const { return impl_->pathCount; }
uint32_t HidDeviceLink::PathCapacity() const { return impl_->pathCapacity; }

int HidDeviceLink::Open(const std::string& path, bool read, bool write, bool overlapped,
                        bool exclusive) {
  // The earlier opening is closed first, which drains its transfers. The options and the path are
  // recorded even if this opening then fails.
  Close();
  Impl& d = *impl_;
  std::lock_guard lock(d.mutex);
  d.optRead = read;
  d.optWrite = write;
  d.optOverlapped = overlapped;
  d.optExclusive = exclusive;
  d.path = path;
  d.lastError.clear();
  // ParsePathNumber gives 0 when the token is absent, so collectionNumber 0 means the path has no
  // "&col" part.
  d.interfaceNumber = ParsePathNumber(path, "&mi_");
  d.collectionNumber = ParsePathNumber(path, "&col");
  // On failure, closes any descriptor opened so far, frees the tables and returns 0 with open left
  // false.
  auto fail = [&](std::string why) {
    if (d.fd >= 0) close(d.fd);
    d.fd = -1;
    d.FreeTables();
    d.lastError = std::move(why);
    return 0;
  };
  if (d.cancelFd < 0) return fail("no cancel event");
  // An embedded NUL is rejected because c_str() would cut the path short and name a different
  // node.
  if (path.empty() || path.size() > kMaxPathLength || path.find('\0') != std::string::npos) {
    return fail("bad path");
  }
  std::string node(InterfacePathNode(path));
  // A path that is not in the interface form is used directly as the node.
  if (node.empty()) node = path;

  struct stat st {};
  if (stat(node.c_str(), &st) != 0) return fail(node + ": " + std::strerror(errno));
  HidInterfaceInfo info;
  // A directory is a virtual-bus interface reached through its socket; anything else is opened as
  // a hidraw node.
  if (S_ISDIR(st.st_mode)) {
    if (!ReadVirtualInterface(node, info)) return fail(node + ": " + info.problem);
    std::string error;
    d.fd = ConnectVirtual(node, &error);
    if (d.fd < 0) return fail(error);
    d.isSocket = true;
    d.isVirtual = true;
  } else {
    // When neither read nor write is asked for, the node is opened O_RDONLY.
    const int access = read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
    d.fd = ::open(node.c_str(), access | O_NONBLOCK | O_CLOEXEC);
    if (d.fd < 0) return fail("cannot open " + node + ": " + std::strerror(errno));
    d.isSocket = false;
    d.isVirtual = false;
    if (!ReadHidrawInterface(d.fd, node, info)) return fail(node + ": " + info.problem);
  }

  // hidraw numbers are reused: the node must still be the device the path names.
  const uint32_t pathVendor = ParsePathNumber(path, "vid_");
  const uint32_t pathProduct = ParsePathNumber(path, "pid_");
  // A zero from ParsePathNumber means the path carries no such id, and that half of the check is
  // skipped.
  if ((pathVendor != 0 && pathVendor != info.vendorId) ||
      (pathProduct != 0 && pathProduct != info.productId)) {
    return fail(node + ": another device is there now");
  }
  std::string error;
  if (!ParseReportDescriptor(info.descriptor.data(), info.descriptor.size(), d.descriptor,
                             &error)) {
    return fail(node + ": bad report descriptor (" + error + ")");
  }
  const size_t collections = d.descriptor.collections.size();
  // "&col" counts from 1, so "&col02" selects index 1. Without it, a node with several collections
  // is refused.
  if (d.collectionNumber == 0) {
    if (collections > 1) return fail(node + ": the path names no collection");
    d.collection = 0;
  } else {
    if (d.collectionNumber > collections) return fail(node + ": no such collection");
    d.collection = d.collectionNumber - 1;
  }

  const HidTopCollection& top = d.descriptor.collections[d.collection];
  for (int t = 0; t < kHidReportTypeCount; ++t) {
    BuildReportTables(d.descriptor, d.collection, static_cast<HidReportType>(t), d.tables[t]);
  }
  d.caps.usage = top.usage;
  d.caps.usagePage = top.usagePage;
  // reportLength is indexed 0 input, 1 output and 2 feature, in the same order as the tables.
  d.caps.inputReportByteLength = top.reportLength[0];
  d.caps.outputReportByteLength = top.reportLength[1];
  d.caps.featureReportByteLength = top.reportLength[2];
  d.caps.numberInputButtonCaps = d.tables[0].buttonCaps;
  d.caps.numberInputValueCaps = d.tables[0].valueCaps;
  d.caps.numberOutputButtonCaps = d.tables[1].buttonCaps;
  d.caps.numberOutputValueCaps = d.tables[1].valueCaps;
  d.caps.numberFeatureButtonCaps = d.tables[2].buttonCaps;
  d.caps.numberFeatureValueCaps = d.tables[2].valueCaps;
  d.attributes.vendorId = info.vendorId;
  d.attributes.productId = info.productId;
  d.attributes.versionNumber = info.versionNumber;
  // Records which input report ids the chosen collection declares.
  for (uint8_t id : top.inputReportIds) d.ownsInputReport[id] = true;
  // Zeroed so that notification readers see nothing left over from an earlier opening.
  std::memset(d.inputBuffer.get(), 0, kHidMaxReportBytes + 1);
  // Room for the longest report of the node plus one byte, so that nothing longer fits.
  d.readScratch.assign(static_cast<size_t>(d.descriptor.MaxInputLength()) + 1, 0);
  // Any old cancel signal belongs to the previous opening.
  uint64_t drained = 0;
  // The eventfd is non-blocking, so this loop ends as soon as read() fails on an empty counter.
  while (::read(d.cancelFd, &drained, sizeof drained) > 0) {
  }
  d.open = true;
  return 1;
}

void HidDeviceLink::Close() {
  Impl& d = *impl_;
  std::unique_lock lock(d.mutex);
  if (d.fd < 0) return;
  // With transfers in flight, the eventfd is signalled and Close waits on idle. The wait releases
  // the mutex, so the transfers can finish and another thread may close the link in the meantime.
  if (d.activeTransfers > 0) {
    d.closing = true;
    const uint64_t one = 1;
    (void)!::write(d.cancelFd, &one, sizeof one);
    // Tables and buffers stay until every transfer has left: a waiting read may still
    // be about to write into the input buffer.
    d.idle.wait(lock, [&] { return d.activeTransfers == 0; });
    d.closing = false;
    if (d.fd < 0) return;  // another thread closed it meanwhile
  }
  d.open = false;
  close(d.fd);
  d.fd = -1;
  d.FreeTables();
  uint64_t drained = 0;
  // Clears the cancel signal so that it cannot abort a transfer of the next opening.
  while (::read(d.cancelFd, &drained, sizeof drained) > 0) {
  }
}

bool HidDeviceLink::IsOpen() const { return impl_->open; }

int HidDeviceLink::DecodeInputReport(const uint8_t* report, size_t length) {
  Impl& d = *impl_;
  std::lock_guard lock(d.mutex);
  // Decoding under the mutex keeps Close from freeing the tables in the middle of a decode; a
  // closed link returns 0.
  if (d.fd < 0) return 0;
  return DecodeReport(d.descriptor, d.collection, d.tables[0].items, report, length);
}

uint16_t HidDeviceLink::FirstInputUsage() const {
  const Impl& d = *impl_;
  std::lock_guard lock(d.mutex);
  const std::vector<HidDataItem>& items = d.tables[0].items;
  if (items.empty() || !items.front().isButton || items.front().usageList.empty()) return 0;
  return items.front().usageList.front();
}

std::string HidDeviceLink::Path() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->path;
}

HidCaps HidDeviceLink::Caps() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->caps;
}

HidAttributes HidDeviceLink::Attributes() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->attributes;
}

uint32_t HidDeviceLink::InterfaceNumber() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->interfaceNumber;
}

uint32_t HidDeviceLink::CollectionNumber() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->collectionNumber;
}

std::vector<HidDataItem> HidDeviceLink::InputItems() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->tables[0].items;
}

uint8_t* HidDeviceLink::InputBuffer() { return impl_->inputBuffer.get(); }

std::string HidDeviceLink::LastError() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->lastError;
}

}  // namespace tr527::link
