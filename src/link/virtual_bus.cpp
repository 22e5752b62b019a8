/*
 * Publishes emulated HID interfaces as folders inside a bus folder, each holding an identity file,
 * a report_descriptor file and a listening SOCK_SEQPACKET Unix socket that hosts connect to. A
 * folder is built under a hidden staging name and renamed into place, and on removal it is renamed
 * to a hidden name before deletion. Each VirtualInterface keeps its accepted hosts in hosts_ under
 * mutex_. ReceiveReport polls the hosts together with an eventfd that Cancel signals, and closes
 * hung-up hosts only while no poll is running, which the receiving_ flag tracks.
 */
#include "link/virtual_bus.h"

#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include "base/atomic_file.h"
#include "link/hid_interfaces.h"

namespace tr527::link {

namespace {

// Always returns false, so that callers can write "return SetError(...)".
bool SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

bool MakeFolders(const std::string& folder) {
  // mkdir runs on each prefix that ends before a slash, and then on the whole path. The search
  // starts at 1 so a leading "/" is not an empty part: "/tmp/bus/a" creates "/tmp", "/tmp/bus" and
  // "/tmp/bus/a". Existing folders are accepted.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

void RemoveInterfaceFolder(const std::string& folder) {
  // Removes only the three files an interface folder holds; if anything else is inside, rmdir
  // fails and the folder stays.
  for (const char* file : {"socket", "identity", "report_descriptor"}) {
    unlink((folder + "/" + file).c_str());
  }
  rmdir(folder.c_str());
}

// A folder left behind by a simulator that died: nobody accepts on its socket.
bool IsStale(const std::string& folder) {
  const std::string path = folder + "/socket";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A socket path too long to connect to counts as not stale, so that folder is kept.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool refused =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
      (errno == ECONNREFUSED || errno == ENOENT);
  close(fd);
  return refused;
}

// Moves a folder out of sight (leading dot) before deleting it, so that an enumeration
// never sees half an interface.
void HideAndRemove(const std::string& busFolder, const std::string& folder,
                   const std::string& name) {
  std::string hidden = busFolder + "/.gone-" + name + "-XXXXXX";
  // mkdtemp creates an empty hidden folder that rename then replaces. If either step fails, that
  // empty folder is removed and the interface is deleted where it is.
  if (mkdtemp(hidden.data()) != nullptr && rename(folder.c_str(), hidden.c_str()) == 0) {
    RemoveInterfaceFolder(hidden);
  } else {
    rmdir(hidden.c_str());
    RemoveInterfaceFolder(folder);
  }
}

}  // namespace

bool CreateVirtualBus(const std::string& folder, std::string* error) {
  if (folder.empty()) return SetError(error, "empty bus folder");
  if (!MakeFolders(folder)) return SetError(error, Errno("cannot create " + folder));
  return true;
}

std::unique_ptr<VirtualInterface> VirtualInterface::Create(
    const std::string& folder, const std::string& name, const VirtualIdentity& identity,
    const uint8_t* descriptor, size_t descriptorSize, std::string* error) {
  // Names starting with a dot are refused because the dotted ".new-" and ".gone-" folders are the
  // hidden ones. A slash would leave the bus folder.
  if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos) {
    SetError(error, "bad interface name: " + name);
    return nullptr;
  }
  if (descriptor == nullptr || descriptorSize == 0) {
    SetError(error, "no report descriptor");
    return nullptr;
  }
  if (!CreateVirtualBus(folder, error)) return nullptr;

  std::unique_ptr<VirtualInterface> self(new VirtualInterface);
  self->busFolder_ = folder;
  self->name_ = name;
  self->folder_ = folder + "/" + name;
  // Built under a hidden name, then renamed into place in one step.
  std::string staging = folder + "/.new-" + name + "-XXXXXX";
  // mkdtemp fills in the XXXXXX of staging in place, through data().
  if (mkdtemp(staging.data()) == nullptr) {
    SetError(error, Errno("mkdtemp in " + folder));
    return nullptr;
  }
  auto abandon = [&](const std::string& why) {
    SetError(error, why);
    RemoveInterfaceFolder(staging);
    return nullptr;
  };
  HidInterfaceInfo info;
  info.busType = identity.busType;
  info.vendorId = identity.vendorId;
  info.productId = identity.productId;
  info.versionNumber = identity.versionNumber;
  info.interfaceNumber = identity.interfaceNumber;
  std::string why;
  if (!WriteFileAtomically(staging + "/identity", FormatVirtualIdentity(info), &why) ||
      !WriteFileAtomically(
          staging + "/report_descriptor",
          std::string_view(reinterpret_cast<const char*>(descriptor), descriptorSize), &why)) {
    return abandon(why);
  }
  const std::string socketPath = staging + "/socket";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The final path is shorter than the staging one, so hosts can connect to it too.
  if (socketPath.size() >= sizeof address.sun_path) return abandon("bus path too long");
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  self->listenFd_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (self->listenFd_ < 0) return abandon(Errno("socket"));
  if (bind(self->listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(self->listenFd_, 64) != 0) {
    return abandon(Errno("bind " + socketPath));
  }
  self->cancelFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (self->cancelFd_ < 0) return abandon(Errno("eventfd"));
  // rename fails with EEXIST or ENOTEMPTY when a folder of that name exists. Only one whose socket
  // nobody accepts on is removed, after which the rename is tried once more; a live one makes
  // creation fail.
  if (rename(staging.c_str(), self->folder_.c_str()) != 0) {
    if ((errno == EEXIST || errno == ENOTEMPTY) && IsStale(self->folder_)) {
      HideAndRemove(folder, self->folder_, name);
      if (rename(staging.c_str(), self->folder_.c_str()) == 0) return self;
    }
    return abandon(Errno("cannot publish " + self->folder_));
  }
  return self;
}

VirtualInterface::~VirtualInterface() {
  // The folder goes first so enumerations stop seeing it; closing every host descriptor, hung up
  // or not, then ends the hosts' connections.
  if (!folder_.empty() && listenFd_ >= 0) HideAndRemove(busFolder_, folder_, name_);
  for (Host& host : hosts_) close(host.fd);
  if (listenFd_ >= 0) close(listenFd_);
  if (cancelFd_ >= 0) close(cancelFd_);
}

void VirtualInterface::AcceptPending() {
  for (;;) {
    // Drains the non-blocking listener until accept4 fails (normally with EAGAIN). Ids start at 1
    // and are never reused by an instance.
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    hosts_.push_back({fd, nextId_++, false});
  }
}

void VirtualInterface::ReapClosed() {
  // Never close a descriptor another thread is polling: its number could be reused.
  if (receiving_) return;
  auto gone = std::remove_if(hosts_.begin(), hosts_.end(), [](const Host& h) {
    if (h.hungUp) close(h.fd);
    return h.hungUp;
  });
  hosts_.erase(gone, hosts_.end());
}

int VirtualInterface::ReceiveReport(uint8_t* buffer, size_t capacity, size_t* length, int timeoutMs,
                                    int* connection) {
  if (length) *length = 0;
  using Clock = std::chrono::steady_clock;
  // A negative timeout only clamps this deadline; wait stays -1 below.
  const auto end = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  std::vector<pollfd> fds;
  std::vector<int> ids;
  for (;;) {
    fds.clear();
    ids.clear();
    fds.push_back({cancelFd_, POLLIN, 0});
    fds.push_back({listenFd_, POLLIN, 0});
    {
      std::lock_guard lock(mutex_);
      // receiving_ is cleared so ReapClosed may close descriptors, then set again before
      // unlocking, so other threads skip closing what poll is about to watch. ids keeps each
      // host's id because hosts_ can change while unlocked.
      receiving_ = false;
      ReapClosed();
      receiving_ = true;
      for (const Host& host : hosts_) {
        fds.push_back({host.fd, POLLIN, 0});
        ids.push_back(host.id);
      }
    }
    int wait = -1;
    if (timeoutMs >= 0) {
      // Rounding up keeps poll from waking before the deadline: 0.3 ms left becomes 1 ms.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
      wait = static_cast<int>(std::max<int64_t>(left.count(), 0));
    }
    const int n = poll(fds.data(), fds.size(), wait);
    // errno is saved before locking, since locking may change it.
    const int pollError = errno;
    std::lock_guard lock(mutex_);
    receiving_ = false;
    if (n < 0 && pollError != EINTR) return 0;
    if (n == 0) return 0;
    // On EINTR the loop rebuilds the set and waits only for the time that is left.
    if (n < 0) continue;
    if (fds[0].revents) {
      uint64_t value = 0;
      (void)!read(cancelFd_, &value, sizeof value);
      return 0;
    }
    if (fds[1].revents) AcceptPending();
    for (size_t i = 2; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      // Hosts are found by id rather than position because AcceptPending may have grown hosts_;
      // fds[i] matches ids[i - 2].
      auto host = std::find_if(hosts_.begin(), hosts_.end(),
                               [&](const Host& h) { return h.id == ids[i - 2]; });
      if (host == hosts_.end()) continue;
      // MSG_TRUNC makes recv return the message's full length even when it exceeds capacity, so an
      // oversized report is detected. It is consumed either way, which is how it gets dropped.
      const ssize_t got = recv(host->fd, buffer, capacity, MSG_DONTWAIT | MSG_TRUNC);
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (got <= 0) {
        host->hungUp = true;  // the host closed its link
        continue;
      }
      if (static_cast<size_t>(got) > capacity) return 0;
      if (length) *length = static_cast<size_t>(got);
      if (connection) *connection = host->id;
      // Only the first readable host is served; the others stay readable for the next call.
      return 1;
    }
  }
}

int VirtualInterface::SendInputReport(const uint8_t* report, size_t length) {
  std::lock_guard lock(mutex_);
  ReapClosed();
  // Reaping and accepting first means hosts that connected since the last call also get this
  // report. A send failing with EAGAIN (a full queue) only misses this report.
  AcceptPending();
  int reached = 0;
  for (Host& host : hosts_) {
    if (host.hungUp) continue;
    if (send(host.fd, report, length, MSG_DONTWAIT | MSG_NOSIGNAL) ==
        static_cast<ssize_t>(length)) {
      ++reached;
    } else if (errno == EPIPE || errno == ECONNRESET) {
      host.hungUp = true;
    }
  }
  return reached;
}

int VirtualInterface::SendInputReportTo(int connection, const uint8_t* report, size_t length) {
  std::lock_guard lock(mutex_);
  for (Host& host : hosts_) {
    // There is no accept or reap here: an unknown or hung-up id returns 0.
    if (host.id != connection || host.hungUp) continue;
    return send(host.fd, report, length, MSG_DONTWAIT | MSG_NOSIGNAL) ==
                   static_cast<ssize_t>(length)
               ? 1
               : 0;
  }
  return 0;
}

size_t VirtualInterface::ConnectionCount() {
  std::lock_guard lock(mutex_);
  ReapClosed();
  AcceptPending();
  size_t count = 0;
  for (const Host& host : hosts_) {
    if (host.hungUp) continue;
    // A host that closed shows as readable with nothing to read.
    pollfd p{host.fd, POLLIN, 0};
    // Such a host is left out of the count but not marked hungUp; ReceiveReport detects it later.
    if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR))) continue;
    ++count;
  }
  return count;
}

void VirtualInterface::DropConnections() {
  std::lock_guard lock(mutex_);
  // Accepting first lets hosts still waiting in the backlog be hung up too.
  AcceptPending();
  // shutdown() wakes every host waiting on the connection; the descriptors are closed
  // by the next ReceiveReport, which may be polling them right now.
  for (Host& host : hosts_) {
    shutdown(host.fd, SHUT_RDWR);
    host.hungUp = true;
  }
}

void VirtualInterface::Cancel() {
  const uint64_t one = 1;
  (void)!write(cancelFd_, &one, sizeof one);
}

}  // namespace tr527::link
