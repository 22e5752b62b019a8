// Arbitrary reply sequences through the command channel: transactions, the reply check and
// chunked reads must never read or write out of bounds and must return a defined code.
//
// Input: a script of operations; every read the channel makes takes its reply from the
// input (one length byte, then that many bytes; 0xFF: the read fails).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "link/command_channel.h"

namespace {

using namespace tr527::link;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
  size_t Take(uint8_t* out, size_t n) {
    const size_t k = std::min(n, size_ - std::min(pos_, size_));
    if (k > 0) std::memcpy(out, data_ + pos_, k);
    pos_ += k;
    return k;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

class FuzzLink : public HidDeviceLink {
 public:
  explicit FuzzLink(Input& in) : in_(in) {}
  static inline bool checkFrames = true;
  int Open(const std::string&, bool, bool, bool, bool) override { return 1; }
  void Close() override {}
  bool IsOpen() const override { return true; }
  int WriteReport(const uint8_t* buffer, size_t length, size_t* transferred, int) override {
    *transferred = 0;
    if (length != kFrameSize) std::abort();
    // Frames the command operations built (the power read passes its length through).
    if (checkFrames) {
      uint8_t copy[kFrameSize];
      std::memcpy(copy, buffer, kFrameSize);
      ReportChecksum(copy);
      if (buffer[0] != kFrameReportId || copy[1] != buffer[1] || copy[2] != buffer[2] ||
          (buffer[4] > kFramePayloadSize && buffer[3] != CMD_READ_POWER)) {
        std::abort();
      }
    }
    if ((in_.Byte() & 0x1F) == 0x1F) return 0;  // now and then the write fails
    *transferred = length;
    return 1;
  }
  int ReadReport(uint8_t* buffer, size_t length, size_t* transferred, int) override {
    *transferred = 0;
    const uint8_t n = in_.Byte();
    if (n == 0xFF || in_.Empty()) return 0;
    // A report may be longer than the caller's buffer: the rest is cut off.
    std::vector<uint8_t> report(n);
    const size_t got = in_.Take(report.data(), report.size());
    const size_t k = std::min(got, length);
    if (k > 0) std::memcpy(buffer, report.data(), k);  // an empty report has no buffer
    *transferred = k;
    return 1;
  }

 private:
  Input& in_;
};

bool Defined(int r) {
  switch (r) {
    case kCommandOk:
    case kCommandNoTransfer:
    case ERR_NO_REPLY:
    case ERR_WIRELESS_OFFLINE:
    case ERR_DEVICE_REJECTED:
    case ERR_DEVICE_BUSY:
    case ERR_BAD_PAGE:
      return true;
    default:
      return false;
  }
}

// Exactly sized heap buffers, so the sanitizer sees any overrun.
std::unique_ptr<uint8_t[]> Buffer(size_t n) {
  auto b = std::make_unique<uint8_t[]>(n == 0 ? 1 : n);
  std::memset(b.get(), 0x5A, n);
  return b;
}

int RunOne(CommandChannel& c, Input& in) {
  const uint8_t op = in.Byte();
  const size_t count = in.Byte() % 200;
  const uint32_t base = in.Word();
  auto data = Buffer(kMaxTableSize);
  switch (op % 20) {
    case 0:
      return c.ConfigBegin();
    case 1:
      return c.LightControlOn();
    case 2: {
      auto out = Buffer(kDeviceInfoSize);
      return c.ReadDeviceInfo(out.get());
    }
    case 3: {
      auto out = Buffer(count);
      return c.ReadSettings(out.get(), count, base);
    }
    case 4:
      return c.WriteSettings(data.get(), count, base);
    case 5: {
      auto out = Buffer(c.TableSize());
      return c.ReadKeyTable(out.get());
    }
    case 6:
      return c.WriteKeyTable(data.get(), in.Byte() % 2);
    case 7: {
      auto out = Buffer(count);
      return c.ReadKeyColours(out.get(), count, in.Byte() % 4, 512);
    }
    case 8:
      return c.WriteKeyColours(data.get(), count, in.Byte() % 4, 512);
    case 9:
      return c.LightFrame(data.get(), count);
    case 10:
      return c.WriteMacros(data.get(), count);
    case 11:
      return c.WriteShoot(data.get(), count);
    case 12: {
      const uint8_t length = in.Byte();
      auto out = Buffer(std::min<size_t>(length, kFramePayloadSize));
      return c.ReadPower(out.get(), length, static_cast<uint16_t>(base));
    }
    case 13: {
      auto out = Buffer(c.TableSize() / 3);
      return c.ReadKeyTableB(out.get());
    }
    case 14:
      return c.WriteKeyTableB(data.get(), in.Byte() % 2);
    case 15:
      return c.QueryWireless() ? 1 : 0;
    case 16: {
      // Raw transaction with any request and reply size.
      const size_t requestLength = in.Byte() % 80;
      auto request = Buffer(requestLength);
      in.Take(request.get(), requestLength);
      const size_t replyLength = in.Byte() % 80;
      auto reply = Buffer(replyLength);
      size_t read = 0;
      FuzzLink::checkFrames = false;
      const int r =
          (op & 0x80)
              ? c.TransactQuiet(request.get(), requestLength, reply.get(), replyLength, &read)
              : c.Transact(request.get(), requestLength, reply.get(), replyLength, &read);
      FuzzLink::checkFrames = true;
      if (read > kFrameSize) std::abort();
      return r;
    }
    case 17:
      c.SetWirelessMode(in.Byte() % 3);
      return kCommandOk;
    case 18:
      c.SetTableSize(in.Word());
      if (c.TableSize() > kMaxTableSize) std::abort();
      return kCommandOk;
    default:
      c.SetOpen(!c.IsOpen());
      return kCommandOk;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  CommandChannel channel(std::make_unique<FuzzLink>(in), std::make_unique<FuzzLink>(in));
  channel.SetOpen(true);
  channel.SetWirelessMode(in.Byte() & 1 ? 2 : 1);
  for (int steps = 0; steps < 64 && !in.Empty(); ++steps) {
    if (!Defined(RunOne(channel, in))) std::abort();
  }
  if (channel.IsBusy()) std::abort();
  return 0;
}
