// The command operations: single frames and chunked transfers built on Transact.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/debug_channel.h"
#include "link/command_channel.h"

namespace tr527::link {
namespace {

// A transaction result, then the reply status.
int CheckReply(int result, const uint8_t* reply) {
  // Byte 7 of the reply is the device status. It is only read when the transaction itself
  // succeeded.
  if (result != kCommandOk) return result;
  if (reply[7] == kStatusRejected) return ERR_DEVICE_REJECTED;
  if (reply[7] == kStatusBusy) return ERR_DEVICE_BUSY;
  return kCommandOk;
}

}  // namespace

// Either data (write) or destination (read) is set. base is the device address of byte 0 of the
// transfer.
struct CommandChannel::Transfer {
  uint8_t command = 0;
  const uint8_t* data = nullptr;   // write: source of `total` bytes
  uint8_t* destination = nullptr;  // read: receives `total` bytes
  size_t total = 0;
  uint32_t base = 0;
  OuterLock lock = OuterLock::kCommand;
  uint8_t fixedChunk = 0;  // 0: the channel's chunk length at each step
  bool quiet = false;
  bool dropWhileBusy = false;
};

// kNone returns null, and Chunked then takes no outer lock around its transactions.
std::mutex* CommandChannel::OuterMutex(OuterLock lock) {
  switch (lock) {
    case OuterLock::kCommand:
      return &commandLock_;
    case OuterLock::kLight:
      return &lightLock_;
    case OuterLock::kNone:
      break;
  }
  return nullptr;
}

// Byte 0 holds the report id, bytes 1–2 the checksum, byte 3 the command, byte 4 the length and
// bytes 5–6 the address low byte first; for example, 0x1234 becomes 0x34, 0x12. commandLock_ is
// held for this one transaction only.
int CommandChannel::SingleFrame(uint8_t command, uint8_t length, uint16_t address, uint8_t* reply) {
  uint8_t frame[kFrameSize] = {};
  frame[0] = kFrameReportId;
  frame[3] = command;
  frame[4] = length;
  frame[5] = static_cast<uint8_t>(address & 0xFF);
  frame[6] = static_cast<uint8_t>(address >> 8);
  ReportChecksum(frame);
  int result;
  {
    std::lock_guard lock(commandLock_);
    result = Transact(frame, kFrameSize, reply, kFrameSize, nullptr);
  }
  return CheckReply(result, reply);
}

int CommandChannel::Chunked(const Transfer& t) {
  // Cleared once only: a short last chunk carries the earlier chunk's bytes behind it,
  // and they are part of the checksum the device expects.
  uint8_t frame[kFrameSize] = {};
  frame[0] = kFrameReportId;
  frame[3] = t.command;
  frame[7] = 0;
  uint8_t reply[kFrameSize];
  std::mutex* outer = OuterMutex(t.lock);

  for (size_t offset = 0; offset < t.total;) {
    // The chunk length is reread at every step, so a mode switch takes effect between chunks. The
    // clamp keeps a zero length from looping forever.
    size_t chunk = t.fixedChunk != 0 ? t.fixedChunk : ChunkLength();
    chunk = std::clamp<size_t>(chunk, 1, kFramePayloadSize);
    // With a chunk of 56 and a total of 100, the loop sends 56 bytes at offset 0 and 44 at offset
    // 56.
    const size_t n = offset + chunk < t.total ? chunk : t.total - offset;

    // Light frames are worth less than a command's round trip: skip rather than queue.
    if (t.dropWhileBusy && IsBusy()) {
      DebugOutput("放弃灯光数据");
      // The skipped part is never sent, yet the transfer can still end with kCommandOk.
      offset += chunk;
      continue;
    }

    // The device address is base plus offset. On reads the data pointer is null, so the payload is
    // left as it was.
    FillChunkFrame(frame, t.base + static_cast<uint32_t>(offset),
                   t.data != nullptr ? t.data + offset : nullptr, n);

    int result;
    {
      std::unique_lock<std::mutex> lock;
      // The outer lock is taken per chunk, not for the whole transfer, so other commands can run
      // between chunks.
      if (outer != nullptr) lock = std::unique_lock(*outer);
      result = t.quiet ? TransactQuiet(frame, kFrameSize, reply, kFrameSize, nullptr)
                       : Transact(frame, kFrameSize, reply, kFrameSize, nullptr);
    }
    result = CheckReply(result, reply);
    if (result != kCommandOk) return result;
    if (t.destination != nullptr) {
      // Two foreign replies in a row: their bytes are not this transfer's data.
      if (reply[3] != t.command) return kCommandNoTransfer;
      // A read fills destination in place, so after a failure part of it may already be
      // overwritten.
      std::memcpy(t.destination + offset, reply + kFramePayloadOffset, n);
    }
    // Advancing by chunk rather than n ends the loop after a short last chunk.
    offset += chunk;
  }
  return kCommandOk;
}

int CommandChannel::ConfigBegin() {
  uint8_t reply[kFrameSize];
  return SingleFrame(CMD_CONFIG_BEGIN, 0, 0, reply);
}

// The argument is ignored.
int CommandChannel::ConfigEnd(int /*unused*/) {
  // The device needs a moment after the last write of a configuration.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  uint8_t reply[kFrameSize];
  return SingleFrame(CMD_CONFIG_END, 0, 0, reply);
}

int CommandChannel::LightControlOn() {
  uint8_t reply[kFrameSize];
  return SingleFrame(CMD_LIGHT_CONTROL_ON, 0, 0, reply);
}

// Copies at most one payload, whatever length asks for. destination is written only after the
// reply's command byte matches.
int CommandChannel::ReadPower(uint8_t* destination, uint8_t length, uint16_t address) {
  uint8_t reply[kFrameSize];
  const int result = SingleFrame(CMD_READ_POWER, length, address, reply);
  if (result != kCommandOk) return result;
  if (reply[3] != CMD_READ_POWER) return kCommandNoTransfer;
  std::memcpy(destination, reply + kFramePayloadOffset,
              std::min<size_t>(length, kFramePayloadSize));
  return kCommandOk;
}

// A wired device always counts as connected. A wireless one needs a matching reply with 0xFF in
// byte 8.
bool CommandChannel::QueryWireless() {
  if (!IsWireless()) return true;
  uint8_t reply[kFrameSize];
  const int result = SingleFrame(CMD_QUERY_WIRELESS, 0, 0, reply);
  return result == kCommandOk && reply[3] == CMD_QUERY_WIRELESS && reply[8] == 0xFF;
}

// Reads into a local buffer so destination changes only when the whole transfer succeeds.
int CommandChannel::ReadDeviceInfo(uint8_t* destination) {
  uint8_t info[kDeviceInfoSize] = {};
  Transfer t;
  t.command = CMD_READ_DEVICE_INFO;
  t.destination = info;
  t.total = kDeviceInfoSize;
  const int result = Chunked(t);
  if (result == kCommandOk) std::memcpy(destination, info, kDeviceInfoSize);
  return result;
}

int CommandChannel::ReadSettings(uint8_t* destination, size_t count, uint32_t base) {
  Transfer t;
  t.command = CMD_READ_SETTINGS;
  t.destination = destination;
  t.total = count;
  t.base = base;
  return Chunked(t);
}

int CommandChannel::WriteSettings(const uint8_t* data, size_t count, uint32_t base) {
  Transfer t;
  t.command = CMD_WRITE_SETTINGS;
  t.data = data;
  t.total = count;
  t.base = base;
  return Chunked(t);
}

int CommandChannel::ReadKeyTable(uint8_t* destination) {
  Transfer t;
  t.command = CMD_READ_KEY_TABLE;
  t.destination = destination;
  t.total = TableSize();
  return Chunked(t);
}

int CommandChannel::ReadKeyTableB(uint8_t* destination) {
  Transfer t;
  t.command = CMD_READ_KEY_TABLE_B;
  t.destination = destination;
  // Reads a third of TableSize(); for example, a table of 384 bytes gives 128.
  t.total = TableSize() / 3;
  return Chunked(t);
}

int CommandChannel::WriteKeyTable(const uint8_t* data, int page) {
  // Only page 0 is accepted; any other page returns ERR_BAD_PAGE before anything is sent.
  if (page != 0) return ERR_BAD_PAGE;
  Transfer t;
  t.command = CMD_WRITE_KEY_TABLE;
  t.data = data;
  t.total = TableSize();
  return Chunked(t);
}

int CommandChannel::WriteKeyTableB(const uint8_t* data, int page) {
  if (page != 0) return ERR_BAD_PAGE;
  Transfer t;
  t.command = CMD_WRITE_KEY_TABLE_B;
  t.data = data;
  t.total = TableSize();
  return Chunked(t);
}

int CommandChannel::ReadKeyColours(uint8_t* destination, size_t count, uint32_t block,
                                   uint32_t blockSize) {
  Transfer t;
  t.command = CMD_READ_KEY_COLOURS;
  t.destination = destination;
  t.total = count;
  // For example, block 2 with a blockSize of 0x200 gives a base of 0x400. The product is computed
  // in uint32_t.
  t.base = block * blockSize;
  return Chunked(t);
}

int CommandChannel::WriteKeyColours(const uint8_t* data, size_t count, uint32_t block,
                                    uint32_t blockSize) {
  Transfer t;
  t.command = CMD_WRITE_KEY_COLOURS;
  t.data = data;
  t.total = count;
  t.base = block * blockSize;
  // Key colour writes are serialised under lightLock_ rather than commandLock_.
  t.lock = OuterLock::kLight;
  return Chunked(t);
}

int CommandChannel::LightFrame(const uint8_t* data, size_t count) {
  Transfer t;
  t.command = CMD_LIGHT_FRAME;
  t.data = data;
  t.total = count;
  t.lock = OuterLock::kLight;
  // Light frames skip the frame dumps, use the short wireless timeout and step aside while another
  // transaction is busy.
  t.quiet = true;
  t.dropWhileBusy = true;
  return Chunked(t);
}

int CommandChannel::WriteMacros(const uint8_t* data, size_t count) {
  Transfer t;
  t.command = CMD_WRITE_MACROS;
  t.data = data;
  t.total = count;
  return Chunked(t);
}

int CommandChannel::WriteShoot(const uint8_t* data, size_t count) {
  Transfer t;
  t.command = CMD_WRITE_SHOOT;
  t.data = data;
  t.total = count;
  // Takes no outer lock and always uses the wired chunk length, whatever the mode.
  t.lock = OuterLock::kNone;
  t.fixedChunk = kWiredChunkLength;
  return Chunked(t);
}

}  // namespace tr527::link
