// Report transfers: poll() on the node and the cancel eventfd with the caller's time-out.
// hidraw nodes and virtual-bus sockets keep report boundaries alike, so this is one code
// path for both. A transfer allocates nothing.
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "link/hid_device_link.h"
#include "link/hid_link_impl.h"

namespace tr527::link {

namespace {

constexpr size_t kMaxOutputReport = kHidMaxReportBytes + 1;

using Clock = std::chrono::steady_clock;

// Registers a transfer so that Close waits for it; false when the link is not open.
class TransferScope {
 public:
  explicit TransferScope(HidDeviceLink::Impl& d) : d_(d) {
    std::lock_guard lock(d_.mutex);
    if (d_.fd < 0 || d_.closing) return;
    ++d_.activeTransfers;
    entered_ = true;
  }
  ~TransferScope() {
    if (!entered_) return;
    std::lock_guard lock(d_.mutex);
    if (--d_.activeTransfers == 0) d_.idle.notify_all();
  }
  bool entered() const { return entered_; }

 private:
  HidDeviceLink::Impl& d_;
  bool entered_ = false;
};

class Deadline {
 public:
  explicit Deadline(int timeoutMs)
      : infinite_(timeoutMs < 0),
        end_(Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0))) {}
  // Milliseconds left for poll(), rounded up; -1 without limit.
  int Remaining() const {
    if (infinite_) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - Clock::now());
    return static_cast<int>(std::max<int64_t>(left.count(), 0));
  }

 private:
  bool infinite_;
  Clock::time_point end_;
};

enum class Wait { kReady, kCancelled, kTimedOut, kFailed };

// Waits for `events` on fd or a cancel signal.
Wait WaitFor(int fd, int cancelFd, short events, const Deadline& deadline) {
  for (;;) {
    pollfd fds[2] = {{fd, events, 0}, {cancelFd, POLLIN, 0}};
    const int n = poll(fds, 2, deadline.Remaining());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Wait::kFailed;
    }
    if (n == 0) return Wait::kTimedOut;
    if (fds[1].revents != 0) return Wait::kCancelled;
    if (fds[0].revents & events) return Wait::kReady;
    // Error or hang-up without data: the node is gone.
    return Wait::kFailed;
  }
}

class PendingFlag {
 public:
  explicit PendingFlag(std::atomic<bool>& flag) : flag_(flag) { acquired_ = !flag_.exchange(true); }
  ~PendingFlag() {
    if (acquired_) flag_ = false;
  }
  bool acquired() const { return acquired_; }

 private:
  std::atomic<bool>& flag_;
  bool acquired_;
};

}  // namespace

int HidDeviceLink::ReadReport(uint8_t* buffer, size_t length, size_t* transferred, int timeoutMs) {
  if (transferred) *transferred = 0;
  Impl& d = *impl_;
  if (buffer == nullptr || length == 0) return 0;
  TransferScope scope(d);
  if (!scope.entered() || !d.optRead) return 0;
  // One read at a time: the scratch buffer belongs to the single reader.
  PendingFlag pending(d.readPending);
  if (!pending.acquired()) return 0;

  const Deadline deadline(timeoutMs);
  uint8_t* scratch = d.readScratch.data();
  const size_t scratchSize = d.readScratch.size();
  if (scratchSize < 2) return 0;  // the collection's node has no input reports
  // Unnumbered reports arrive without the id byte; ours always start with it.
  const size_t skip = d.descriptor.numbered ? 0 : 1;
  for (;;) {
    const Wait wait = WaitFor(d.fd, d.cancelFd, POLLIN, deadline);
    if (wait != Wait::kReady) return 0;
    const ssize_t n = ::read(d.fd, scratch + skip, scratchSize - skip);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return 0;  // EIO: the device went away
    }
    if (n == 0) return 0;  // the virtual device hung up
    if (skip) scratch[0] = 0;
    const uint8_t reportId = scratch[0];
    // Reports of the node's other collections belong to their own links.
    if (!d.ownsInputReport[reportId]) continue;
    const size_t declared = d.descriptor.ReportLength(HidReportType::kInput, reportId);
    // Longer than declared: the surplus is cut (devices pad to their packet size);
    // shorter: the rest reads as zero.
    const size_t received = std::min(static_cast<size_t>(n) + skip, declared);
    if (declared > length) return 0;  // the caller's buffer cannot hold this report
    std::memcpy(buffer, scratch, received);
    std::memset(buffer + received, 0, declared - received);
    if (transferred) *transferred = received;
    return 1;
  }
}

int HidDeviceLink::WriteReport(const uint8_t* buffer, size_t length, size_t* transferred,
                               int timeoutMs) {
  if (transferred) *transferred = 0;
  Impl& d = *impl_;
  if (buffer == nullptr || length == 0 || length > kMaxOutputReport) return 0;
  TransferScope scope(d);
  if (!scope.entered() || !d.optWrite) return 0;
  PendingFlag pending(d.writePending);
  if (!pending.acquired()) return 0;

  const Deadline deadline(timeoutMs);
  // The node is non-blocking and almost always has room for a report: write at once and
  // wait only when it is full.
  bool tryFirst = true;
  for (;;) {
    if (!tryFirst) {
      const Wait wait = WaitFor(d.fd, d.cancelFd, POLLOUT, deadline);
      if (wait != Wait::kReady) return 0;
    }
    tryFirst = false;
    const ssize_t n = d.isSocket ? send(d.fd, buffer, length, MSG_NOSIGNAL | MSG_DONTWAIT)
                                 : ::write(d.fd, buffer, length);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return 0;
    }
    if (transferred) *transferred = static_cast<size_t>(n);
    return static_cast<size_t>(n) == length ? 1 : 0;
  }
}

int HidDeviceLink::SendOutputReport(const uint8_t* buffer, size_t length) {
  Impl& d = *impl_;
  if (buffer == nullptr || length == 0 || length > kMaxOutputReport) return 0;
  {
    TransferScope scope(d);
    if (!scope.entered() || !d.optWrite) return 0;
    if (!d.isSocket) {
      // The ioctl wants a writable buffer of the report's size; reports are small.
      uint8_t copy[kMaxOutputReport];
      std::memcpy(copy, buffer, length);
      const int r = ioctl(d.fd, HIDIOCSOUTPUT(length), copy);
      if (r >= 0) return 1;
      if (errno != ENOTTY && errno != EINVAL) return 0;
    }
  }
  // Kernels without HIDIOCSOUTPUT, and the virtual bus: an ordinary output report.
  size_t written = 0;
  return WriteReport(buffer, length, &written, -1);
}

}  // namespace tr527::link
