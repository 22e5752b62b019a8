/*
 * Carries one request frame and its reply over the wired or the wireless HID link. TransactImpl
 * drains stale input and writes under ioLock_, then releases the lock and takes it again to read.
 * A reply read for another command that is in flight is parked in parked_ and picked up by the
 * transaction waiting for it; inFlight_ counts those waiters per command byte. busy_ counts
 * transactions under way, while the table size, chunk length and wireless flag are atomics set
 * from outside.
 */
#include "link/command_channel.h"

#include <algorithm>
#include <cstring>

#include "base/debug_channel.h"

namespace tr527::link {
namespace {

// Bounds the drain before a request, so that a device flooding the link cannot hold it.
constexpr int kMaxDrainedReplies = 32;

// Prints the first 64 bytes as two rows of 32, and only when debug output is on.
void DumpFrame(const char* title, const uint8_t* f) {
  if (!DebugEnabled()) return;
  DebugOutput(title);
  for (int half = 0; half < 2; ++half, f += 32) {
    DebugPrintf(
        "%02x %02x %02x %02x   %02x %02x %02x %02x   %02x %02x %02x %02x   %02x %02x %02x %02x  "
        "%02x %02x %02x %02x  %02x %02x %02x %02x  %02x %02x %02x %02x  %02x %02x %02x %02x",
        f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13],
        f[14], f[15], f[16], f[17], f[18], f[19], f[20], f[21], f[22], f[23], f[24], f[25], f[26],
        f[27], f[28], f[29], f[30], f[31]);
  }
}

// Keeps the busy count right on every way out of a transaction.
class BusyScope {
 public:
  explicit BusyScope(std::atomic<int>& busy) : busy_(busy) {
    busy_.fetch_add(1, std::memory_order_relaxed);
  }
  ~BusyScope() { busy_.fetch_sub(1, std::memory_order_relaxed); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  std::atomic<int>& busy_;
};

}  // namespace

// Sums every byte from 3 onwards and stores the sum low byte first in bytes 1–2. A sum of 0x1A3
// gives 0xA3, 0x01. Bytes 0–2 are left out, so the checksum never counts itself.
void ReportChecksum(uint8_t* frame) {
  unsigned sum = 0;
  for (size_t i = 3; i < kFrameSize; ++i) sum += frame[i];
  frame[1] = static_cast<uint8_t>(sum & 0xFF);
  frame[2] = static_cast<uint8_t>((sum >> 8) & 0xFF);
}

// Only the low 16 bits of address fit; for example, 0x12345 is sent as 0x45, 0x23. The checksum is
// computed last because it covers the new length, address and payload.
void FillChunkFrame(uint8_t* frame, uint32_t address, const uint8_t* data, size_t n) {
  n = std::min(n, kFramePayloadSize);
  frame[4] = static_cast<uint8_t>(n);
  frame[5] = static_cast<uint8_t>(address & 0xFF);
  frame[6] = static_cast<uint8_t>((address >> 8) & 0xFF);
  if (data != nullptr) std::memcpy(frame + kFramePayloadOffset, data, n);
  ReportChecksum(frame);
}

// A null link is replaced by a default-constructed HidDeviceLink, so wired_ and wireless_ are
// never null.
CommandChannel::CommandChannel() : CommandChannel(nullptr, nullptr) {}

CommandChannel::CommandChannel(std::unique_ptr<HidDeviceLink> wired,
                               std::unique_ptr<HidDeviceLink> wireless)
    : wired_(wired ? std::move(wired) : std::make_unique<HidDeviceLink>()),
      wireless_(wireless ? std::move(wireless) : std::make_unique<HidDeviceLink>()) {}

CommandChannel::~CommandChannel() = default;

int CommandChannel::SetTableSize(uint16_t size) {
  // Returns 0 and keeps the old size when size exceeds kMaxTableSize.
  if (size > kMaxTableSize) return 0;
  tableSize_.store(size, std::memory_order_relaxed);
  return 1;
}

void CommandChannel::SetWirelessMode(int type) {
  // Only type 2 means wireless; any other value selects the wired chunk length.
  const bool wireless = type == 2;
  chunkLength_.store(wireless ? kWirelessChunkLength : kWiredChunkLength,
                     std::memory_order_release);
  wirelessMode_.store(wireless, std::memory_order_release);
}

int CommandChannel::Transact(const uint8_t* request, size_t requestLength, uint8_t* reply,
                             size_t replyLength, size_t* bytesRead) {
  return TransactImpl(request, requestLength, reply, replyLength, bytesRead, false);
}

int CommandChannel::TransactQuiet(const uint8_t* request, size_t requestLength, uint8_t* reply,
                                  size_t replyLength, size_t* bytesRead) {
  return TransactImpl(request, requestLength, reply, replyLength, bytesRead, true);
}

int CommandChannel::TransactImpl(const uint8_t* request, size_t requestLength, uint8_t* reply,
                                 size_t replyLength, size_t* bytesRead, bool quiet) {
  // Counts from here, so even the early returns below show up as busy while they run.
  BusyScope busy(busy_);
  if (bytesRead != nullptr) *bytesRead = 0;
  if (!IsOpen()) return kCommandNoTransfer;

  uint8_t frame[kFrameSize] = {};
  // Longer requests are cut to one frame, and shorter ones are padded with zeros.
  if (request != nullptr) std::memcpy(frame, request, std::min(requestLength, kFrameSize));
  const uint8_t command = frame[3];
  if (!quiet) DumpFrame("命令", frame);

  const bool wireless = IsWireless();
  const int timeoutMs =
      wireless ? (quiet ? kWirelessQuietTimeoutMs : kWirelessTimeoutMs) : kWiredTimeoutMs;
  HidDeviceLink& link = wireless ? *wireless_ : *wired_;

  {
    std::lock_guard lock(ioLock_);
    // Stale input is cleared under the same lock as the write, so nothing read later predates this
    // request.
    DrainLocked(link);
    size_t written = 0;
    // A failed write returns before inFlight_ is raised, so it needs no FinishLocked.
    if (link.WriteReport(frame, kFrameSize, &written, timeoutMs) <= 0) return ERR_NO_REPLY;
    ++inFlight_[command];
  }

  uint8_t in[kFrameSize];
  size_t transferred = 0;
  int result;
  {
    // The lock was released after the write, so another thread's transaction may read this reply
    // meanwhile; it parks it because inFlight_ is nonzero.
    std::lock_guard lock(ioLock_);
    result = ReadReplyLocked(link, command, wireless, timeoutMs, in, &transferred);
    // Runs after every read, successful or not, so the count for this command always falls back.
    FinishLocked(command);
  }

  if (reply != nullptr && replyLength > 0) {
    const size_t n = std::min(replyLength, kFrameSize);
    std::memcpy(reply, in, n);
    // A reply buffer longer than one frame is zero-filled past the frame.
    if (replyLength > n) std::memset(reply + n, 0, replyLength - n);
  }
  if (bytesRead != nullptr) *bytesRead = transferred;
  if (!quiet) DumpFrame("返回", in);
  return result;
}

int CommandChannel::ReadReplyLocked(HidDeviceLink& link, uint8_t command, bool wireless,
                                    int timeoutMs, uint8_t* in, size_t* transferred) {
  int result = kCommandNoTransfer;
  // Two tries, each checking parked replies first. After two foreign replies the last read's
  // result is returned with a foreign command byte, which callers check.
  for (int reads = 0; reads < 2; ++reads) {
    if (TakeParkedLocked(link, command, in)) {
      *transferred = kFrameSize;
      return kCommandOk;
    }
    size_t got = 0;
    result = link.ReadReport(in, kFrameSize, &got, timeoutMs) > 0 ? kCommandOk : kCommandNoTransfer;
    if (result != kCommandOk) got = 0;
    got = std::min(got, kFrameSize);
    // A short or failed read must not leave an earlier reply's bytes behind as data.
    std::memset(in + got, 0, kFrameSize - got);
    *transferred = got;
    if (in[3] == command) return result;
    // On the wireless link, a receiver answer in place of the reply means the device is
    // unreachable.
    if (wireless && in[3] == kReceiverAnswer) return ERR_WIRELESS_OFFLINE;
    if (result == kCommandOk) ParkLocked(link, in);
  }
  return result;
}

void CommandChannel::DrainLocked(HidDeviceLink& link) {
  // A reply that came after its transaction gave up would otherwise be taken by the next
  // request with the same command, and every later one would read its predecessor's data.
  uint8_t in[kFrameSize];
  for (int n = 0; n < kMaxDrainedReplies; ++n) {
    size_t got = 0;
    if (link.ReadReport(in, kFrameSize, &got, 0) <= 0) return;
    got = std::min(got, kFrameSize);
    std::memset(in + got, 0, kFrameSize - got);
    ParkLocked(link, in);  // kept only when a transaction in flight waits for it
  }
}

// Taking a frame frees its slot by clearing its link.
bool CommandChannel::TakeParkedLocked(const HidDeviceLink& link, uint8_t command, uint8_t* in) {
  for (Parked& p : parked_) {
    if (p.link == &link && p.frame[3] == command) {
      std::memcpy(in, p.frame.data(), kFrameSize);
      p.link = nullptr;
      return true;
    }
  }
  return false;
}

// A frame that finds no free slot is dropped.
void CommandChannel::ParkLocked(const HidDeviceLink& link, const uint8_t* in) {
  if (inFlight_[in[3]] == 0) return;  // nobody waits for it: a late or stray reply
  for (Parked& p : parked_) {
    if (p.link == nullptr) {
      p.link = &link;
      std::memcpy(p.frame.data(), in, kFrameSize);
      return;
    }
  }
}

void CommandChannel::FinishLocked(uint8_t command) {
  // The last waiter for a command also discards every parked frame with that command byte. With
  // two waiters, the first finish counts 2 to 1 and returns; the second counts 1 to 0 and clears.
  if (inFlight_[command] > 0 && --inFlight_[command] > 0) return;
  for (Parked& p : parked_) {
    if (p.frame[3] == command) p.link = nullptr;
  }
}

}  // namespace tr527::link
