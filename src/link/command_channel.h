#pragma once
// Request/reply command transport of one device over its wired and wireless vendor links:
// 64-byte frames with report id 4, a checksum, the echo check on the reply, chunked
// transfers and the command operations the device layers use.
//
// Every operation returns a result code: 1 success, 0 nothing transferred (channel closed
// or no reply), or one of the negative codes below.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "link/hid_device_link.h"

namespace tr527::link {

inline constexpr int kCommandOk = 1;
inline constexpr int kCommandNoTransfer = 0;
inline constexpr int ERR_NO_REPLY = -1;  // writing the request failed
inline constexpr int ERR_WIRELESS_OFFLINE = -101;
inline constexpr int ERR_DEVICE_REJECTED = -102;
inline constexpr int ERR_DEVICE_BUSY = -103;
inline constexpr int ERR_BAD_PAGE = -201;

enum CommandId : uint8_t {
  CMD_CONFIG_BEGIN = 0x01,
  CMD_CONFIG_END = 0x02,
  CMD_READ_DEVICE_INFO = 0x03,
  CMD_READ_SETTINGS = 0x05,
  CMD_WRITE_SETTINGS = 0x06,
  CMD_READ_KEY_TABLE = 0x07,
  CMD_WRITE_KEY_TABLE = 0x09,
  CMD_READ_KEY_COLOURS = 0x0A,
  CMD_WRITE_KEY_COLOURS = 0x0B,
  CMD_LIGHT_FRAME = 0x12,
  CMD_WRITE_MACROS = 0x15,
  CMD_WRITE_SHOOT = 0x17,
  CMD_READ_POWER = 0x1A,
  CMD_READ_KEY_TABLE_B = 0x1B,
  CMD_LIGHT_CONTROL_ON = 0x1C,
  CMD_WRITE_KEY_TABLE_B = 0x27,
  CMD_QUERY_WIRELESS = 0xAA,
};

inline constexpr size_t kFrameSize = 64;
inline constexpr uint8_t kFrameReportId = 0x04;
inline constexpr size_t kFramePayloadOffset = 8;
inline constexpr size_t kFramePayloadSize = kFrameSize - kFramePayloadOffset;  // 56
inline constexpr uint8_t kWiredChunkLength = 56;
inline constexpr uint8_t kWirelessChunkLength = 24;
inline constexpr uint16_t kMaxTableSize = 512;
inline constexpr size_t kDeviceInfoSize = 34;
inline constexpr uint8_t kReceiverAnswer = 0xAA;  // receiver speaking instead of the device
inline constexpr uint8_t kStatusRejected = 0xFF;
inline constexpr uint8_t kStatusBusy = 0xFE;

inline constexpr int kWiredTimeoutMs = 1000;
inline constexpr int kWirelessTimeoutMs = 5000;
inline constexpr int kWirelessQuietTimeoutMs = 500;

// Sums bytes 3..63 of a 64-byte request and stores the sum little-endian in bytes 1 and 2.
void ReportChecksum(uint8_t* frame);

// One chunk into a prepared request frame: length n, 16-bit address, n payload bytes from
// `data` (none when null; the payload behind them is left as it is), then the checksum.
void FillChunkFrame(uint8_t* frame, uint32_t address, const uint8_t* data, size_t n);

class CommandChannel {
 public:
  // A channel over two real (hidraw or virtual-bus) links.
  CommandChannel();
  // A channel over the given links (tests hand in scripted ones); null means a plain link.
  CommandChannel(std::unique_ptr<HidDeviceLink> wired, std::unique_ptr<HidDeviceLink> wireless);
  ~CommandChannel();
  CommandChannel(const CommandChannel&) = delete;
  CommandChannel& operator=(const CommandChannel&) = delete;

  // --- Channel state -------------------------------------------------------------------

  uint16_t TableSize() const { return tableSize_.load(std::memory_order_relaxed); }
  // 1 and stored when size <= 512, else 0 and unchanged.
  int SetTableSize(uint16_t size);

  // True while a transaction runs on this channel (any thread).
  bool IsBusy() const { return busy_.load(std::memory_order_relaxed) > 0; }

  // The open flag; set by whoever opens and closes the links (under IoLock()).
  bool IsOpen() const { return open_.load(std::memory_order_acquire); }
  void SetOpen(bool open) { open_.store(open, std::memory_order_release); }

  bool SyncLightingMember() const { return syncLighting_.load(std::memory_order_relaxed); }
  void SetSyncLightingMember(bool member) {
    syncLighting_.store(member, std::memory_order_relaxed);
  }

  HidDeviceLink& WiredLink() { return *wired_; }
  HidDeviceLink& WirelessLink() { return *wireless_; }

  // Inner lock around each write and each read phase; also held while a link is swapped.
  std::mutex& IoLock() { return ioLock_; }
  // Held by device objects while they open or close the wireless notification link.
  std::mutex& SecondLinkLock() { return secondLinkLock_; }
  // Outer locks, one whole request/reply each; never both at once.
  std::mutex& CommandLock() { return commandLock_; }
  std::mutex& LightLock() { return lightLock_; }

  // type 2: wireless link, wireless time-outs, chunks of 24; anything else: wired, 56.
  void SetWirelessMode(int type);
  bool IsWireless() const { return wirelessMode_.load(std::memory_order_acquire); }
  uint8_t ChunkLength() const { return chunkLength_.load(std::memory_order_acquire); }

  // --- Transactions ----------------------------------------------------------------------

  // Drops stale replies, writes the request (padded or cut to 64 bytes) and reads up to two
  // replies until one echoes the command byte. Returns 1 (a reply was read), 0 (closed, or no
  // reply), ERR_NO_REPLY (write failed) or ERR_WIRELESS_OFFLINE. Replies are at most 64 bytes;
  // `reply` receives min(replyLength, 64) of them, the rest zero-filled.
  int Transact(const uint8_t* request, size_t requestLength, uint8_t* reply, size_t replyLength,
               size_t* bytesRead);
  // The same without the debug dump and with the short wireless time-out.
  int TransactQuiet(const uint8_t* request, size_t requestLength, uint8_t* reply,
                    size_t replyLength, size_t* bytesRead);

  // --- Commands ----------------------------------------------------------------------------
  // They block for up to two time-outs per frame: call them from a worker, never the UI
  // thread. A transfer stops at the first failing frame and returns its code. Reads take
  // data only from a reply that echoed the command; otherwise they copy nothing and
  // return 0.

  int ConfigBegin();
  int ConfigEnd(int unused = 0);
  int ReadDeviceInfo(uint8_t* destination);  // kDeviceInfoSize bytes
  int ReadSettings(uint8_t* destination, size_t count, uint32_t base);
  int WriteSettings(const uint8_t* data, size_t count, uint32_t base);
  int ReadKeyTable(uint8_t* destination);  // TableSize() bytes
  int WriteKeyTable(const uint8_t* data, int page);
  int ReadKeyColours(uint8_t* destination, size_t count, uint32_t block, uint32_t blockSize);
  int WriteKeyColours(const uint8_t* data, size_t count, uint32_t block, uint32_t blockSize);
  int LightFrame(const uint8_t* data, size_t count);
  int WriteMacros(const uint8_t* data, size_t count);
  int WriteShoot(const uint8_t* data, size_t count);
  // Copies min(length, 56) bytes of the reply payload.
  int ReadPower(uint8_t* destination, uint8_t length, uint16_t address);
  int ReadKeyTableB(uint8_t* destination);  // TableSize() / 3 bytes
  int LightControlOn();
  int WriteKeyTableB(const uint8_t* data, int page);
  bool QueryWireless();

 private:
  enum class OuterLock { kCommand, kLight, kNone };
  struct Transfer;

  int TransactImpl(const uint8_t* request, size_t requestLength, uint8_t* reply, size_t replyLength,
                   size_t* bytesRead, bool quiet);
  // Read phase of a transaction, under the I/O lock.
  int ReadReplyLocked(HidDeviceLink& link, uint8_t command, bool wireless, int timeoutMs,
                      uint8_t* in, size_t* transferred);
  // Drops the replies already waiting on `link` without blocking, keeping those that a
  // transaction in flight waits for.
  void DrainLocked(HidDeviceLink& link);
  bool TakeParkedLocked(const HidDeviceLink& link, uint8_t command, uint8_t* in);
  void ParkLocked(const HidDeviceLink& link, const uint8_t* in);
  void FinishLocked(uint8_t command);

  int SingleFrame(uint8_t command, uint8_t length, uint16_t address, uint8_t* reply);
  int Chunked(const Transfer& t);
  std::mutex* OuterMutex(OuterLock lock);

  std::atomic<uint16_t> tableSize_{kMaxTableSize};
  std::atomic<int> busy_{0};
  std::atomic<bool> open_{false};
  std::atomic<bool> syncLighting_{false};
  std::unique_ptr<HidDeviceLink> wired_;
  std::unique_ptr<HidDeviceLink> wireless_;
  std::mutex ioLock_;
  std::mutex secondLinkLock_;
  std::mutex commandLock_;
  std::mutex lightLock_;
  std::atomic<bool> wirelessMode_{false};
  std::atomic<uint8_t> chunkLength_{kWirelessChunkLength};

  // Light and command transactions interleave on one link, so a read phase can pick up the
  // reply meant for the other one. Such a reply is parked for its owner instead of being
  // lost. Guarded by ioLock_.
  struct Parked {
    const HidDeviceLink* link = nullptr;
    std::array<uint8_t, kFrameSize> frame{};
  };
  std::array<uint16_t, 256> inFlight_{};  // transactions waiting for a reply, by command id
  std::array<Parked, 4> parked_{};
};

}  // namespace tr527::link
