/*
 * Emulates one device's firmware over the memories built from its family's factory image. Handle
 * takes each host report. On a headset it sends light reports to HandleLightReport. Every other
 * report is answered in the device's place when behind a switched-off receiver, rejected when
 * malformed or unsupported, or passed to Execute. Execute dispatches on the command byte to
 * ReadInto, WriteFrom or LightFrameChunk. A command reply starts as an echo from MakeReply, and
 * its checksum is stored last, once status and payload are final. Light frames build up in a
 * pending buffer and replace kFrame only when complete.
 */
#include "sim/firmware.h"

#include <algorithm>
#include <cstring>

namespace tr527::sim {

using namespace wire;

namespace {
// A headset light report carries this id in byte 0, a bank (0x22 or 0x44) in byte 1 and a register
// from 0xAA to 0xAF in byte 2.
constexpr uint8_t kHeadsetLightReportId = 0xFF;
constexpr uint8_t kHeadsetBankA = 0x22;
constexpr uint8_t kHeadsetBankB = 0x44;
constexpr uint8_t kHeadsetFirstRegister = 0xAA;
constexpr uint8_t kHeadsetLastRegister = 0xAF;
}  // namespace

Firmware::Firmware(Family family) : family_(family), memories_(FactoryImage(family)) {}

// Copies the bytes from kCommand up to, but not including, kStatus, and stops early at `length`,
// so a short request leaves zeros. The checksum is not stored here; each caller stores it after
// its last change to the frame.
Frame Firmware::MakeReply(const uint8_t* request, size_t length, uint8_t status) {
  Frame reply{};
  reply[0] = kReportId;
  // Echo of command, length and address, as far as the request had them.
  for (size_t i = kCommand; i < kStatus && i < length; ++i) reply[i] = request[i];
  reply[kStatus] = status;
  return reply;
}

// A null or empty report gets no reply and counts as ignored. A headset light report never gets a
// reply, whether or not it is taken.
bool Firmware::Handle(LinkKind link, const uint8_t* report, size_t length, Frame* reply) {
  if (length == 0 || report == nullptr) {
    ++counters_.ignoredReports;
    return false;
  }
  if (Traits(family_).headsetInterface && report[0] == kHeadsetLightReportId) {
    HandleLightReport(report, length);
    return false;
  }
  const bool receiver = link == LinkKind::kReceiver;
  if (receiver && !switchedOn_) {
    // Nobody behind the receiver: it answers in the device's place.
    *reply = MakeReply(report, length, kStatusOk);
    (*reply)[kCommand] = kReceiverAnswer;
  } else if (length != kFrameSize || report[0] != kReportId ||
             FrameChecksum(report) != (report[kChecksumLow] | report[kChecksumHigh] << 8) ||
             !ChunkFits(report[kCommand], report[kLength], receiver) ||
             !SupportsCommand(family_, report[kCommand])) {
    *reply = MakeReply(report, length, kStatusRejectedByte);
  } else {
    *reply = MakeReply(report, length, kStatusOk);
    (*reply)[kStatus] = Execute(report, *reply);
  }
  // Counts rejections from the frame checks and from Execute alike. Busy is never produced here.
  if ((*reply)[kStatus] == kStatusRejectedByte) ++counters_.rejected;
  // Stored after Execute, because Execute may change the status and payload that the checksum
  // covers.
  StoreChecksum(reply->data());
  return true;
}

// A report of the wrong size, bank or register counts as ignored. A report with the right address
// but bad bytes counts as a bad light report. Either way no state changes.
bool Firmware::HandleLightReport(const uint8_t* report, size_t length) {
  if (length != kHeadsetLightReportSize) {
    ++counters_.ignoredReports;
    return false;
  }
  const uint8_t bank = report[1], reg = report[2];
  if ((bank != kHeadsetBankA && bank != kHeadsetBankB) || reg < kHeadsetFirstRegister ||
      reg > kHeadsetLastRegister) {
    ++counters_.ignoredReports;
    return false;
  }
  // Byte 3 and bytes 11-16 are zero, values at most 247; a report that breaks this is
  // refused whole.
  bool valid = report[3] == 0;
  for (size_t i = 11; i < kHeadsetLightReportSize; ++i) valid = valid && report[i] == 0;
  for (size_t i = 4; i <= 10; ++i) valid = valid && report[i] <= kHeadsetMaxColourValue;
  if (!valid) {
    ++counters_.badLightReports;
    return false;
  }
  // Keeps the whole raw report, replacing any earlier one for that register. For example, bank
  // 0x22 with register 0xAB is stored under key 0x22AB.
  std::array<uint8_t, kHeadsetLightReportSize> copy;
  std::memcpy(copy.data(), report, kHeadsetLightReportSize);
  headsetRegisters_[static_cast<uint16_t>(bank << 8 | reg)] = copy;
  ++counters_.headsetReports;
  // Registers AA, AB, AC: red, green, blue of LEDs 0-6 (bytes 4-10); AD, AE, AF: of LEDs
  // 7-12 (bytes 4-9).
  const size_t offset = reg - kHeadsetFirstRegister;
  const size_t colour = offset % 3;
  const size_t first = offset < 3 ? 0 : 7;
  const size_t count = offset < 3 ? 7 : 6;
  HeadsetLeds& leds = headsetLeds_[bank == kHeadsetBankA ? 0 : 1];
  for (size_t k = 0; k < count; ++k) {
    LedRgb& led = leds[first + k];
    (colour == 0 ? led.red : colour == 1 ? led.green : led.blue) = report[4 + k];
  }
  return true;
}

// The address is the little-endian pair of the address bytes. Handle has already checked the
// length with ChunkFits and the command with SupportsCommand, and any id not listed below is
// rejected.
uint8_t Firmware::Execute(const uint8_t* request, Frame& reply) {
  const uint8_t command = request[kCommand];
  const size_t length = request[kLength];
  const size_t address = request[kAddressLow] | request[kAddressHigh] << 8;
  const uint8_t* data = request + kPayload;
  switch (command) {
    case kConfigBegin:
      ++counters_.configBegin;
      return kStatusOk;
    case kConfigEnd:
      ++counters_.configEnd;
      return kStatusOk;
    case kLightControlOn:
      ++counters_.lightControlOn;
      hostLighting_ = true;
      return kStatusOk;
    case kQueryWireless:
      reply[kPayload] = 0xFF;  // the device itself answers: it is online
      return kStatusOk;
    case kReadDeviceInfo:
      return ReadInto(Memory::kInfo, address, length, reply);
    case kReadSettings:
      return ReadInto(Memory::kSettings, address, length, reply);
    case kWriteSettings:
      return WriteFrom(Memory::kSettings, address, data, length);
    case kReadKeyTable:
      return ReadInto(Memory::kKeyTable, address, length, reply);
    case kWriteKeyTable:
      return WriteFrom(Memory::kKeyTable, address, data, length);
    case kReadKeyColours:
      return ReadInto(Memory::kKeyColours, address, length, reply);
    case kWriteKeyColours:
      return WriteFrom(Memory::kKeyColours, address, data, length);
    case kLightFrame:
      return LightFrameChunk(address, data, length);
    case kWriteMacros:
      return WriteFrom(Memory::kMacros, address, data, length);
    case kWriteShoot:
      return WriteFrom(Memory::kShoot, address, data, length);
    case kReadPower:
      return ReadInto(Memory::kPower, address, length, reply);
    case kReadKeyTableB:
      return ReadInto(Memory::kLedPositions, address, length, reply);
    case kWriteKeyTableB:
      return WriteFrom(Memory::kKeyTableB, address, data, length);
    default:
      return kStatusRejectedByte;
  }
}

// The check avoids overflow: the address is tested against the size first, then the length against
// the room that is left. With a 34-byte memory, address 30 and length 4 are read, but length 5 is
// rejected. A zero length at the very end is accepted.
uint8_t Firmware::ReadInto(Memory memory, size_t address, size_t length, Frame& reply) {
  const auto& bytes = Bytes(memory);
  if (address > bytes.size() || length > bytes.size() - address) return kStatusRejectedByte;
  std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(address), length, reply.begin() + kPayload);
  return kStatusOk;
}

uint8_t Firmware::WriteFrom(Memory memory, size_t address, const uint8_t* data, size_t length) {
  return Poke(memory, address, data, length) ? kStatusOk : kStatusRejectedByte;
}

// The bounds rule is the same as in ReadInto. The copy is skipped for a zero length, so `data` may
// then be null without being passed to memcpy.
bool Firmware::Poke(Memory memory, size_t address, const uint8_t* data, size_t length) {
  auto& bytes = memories_[static_cast<size_t>(memory)];
  if (address > bytes.size() || length > bytes.size() - address) return false;
  if (length > 0) std::memcpy(bytes.data() + address, data, length);
  return true;
}

// Only a chunk at address 0 starts a frame: it zero-fills a new buffer of kFrame's size. A chunk
// that is out of order still answers OK; the host is not told that the frame was dropped.
uint8_t Firmware::LightFrameChunk(size_t address, const uint8_t* data, size_t length) {
  // The keyboard shows the host's frames only after the host took control of its lighting.
  if (!hostLighting_) return kStatusRejectedByte;
  auto& frame = memories_[static_cast<size_t>(Memory::kFrame)];
  if (address > frame.size() || length > frame.size() - address) return kStatusRejectedByte;
  if (address == 0) {
    pendingFrame_.assign(frame.size(), 0);
    pendingNext_ = 0;
    pendingValid_ = true;
  }
  // A frame is shown only when its chunks arrived in order without a gap; a dropped chunk
  // spoils the frame until the next one starts.
  if (!pendingValid_ || address != pendingNext_) {
    // Example: chunks at 0 and 56 then one at 112 when 56 went missing. Address 112 does not match
    // pendingNext_ 56, so every later chunk is discarded until the next chunk at 0.
    pendingValid_ = false;
    return kStatusOk;
  }
  std::memcpy(pendingFrame_.data() + address, data, length);
  pendingNext_ += length;
  if (pendingNext_ == frame.size()) {
    // The swap leaves the old frame in pendingFrame_. That is harmless because the next frame
    // reassigns the buffer at address 0.
    frame.swap(pendingFrame_);
    pendingValid_ = false;
    ++counters_.frames;
  }
  return kStatusOk;
}

// Only 0x10xx and 0x11xx codes act. The low nibble becomes the active slot at settings address 0,
// and for 0x11xx bits 4-7 go to a per-family offset. Example: keyboard code 0x1132 sets slot 2,
// and 3 at 2*33+17 = 83. Mouse code 0x1121 sets slot 1, and 2 at 1*128+12 = 140.
void Firmware::ApplySlotEvent(uint16_t code) {
  const uint8_t high = code >> 8;
  if (high != 0x10 && high != 0x11) return;
  auto& settings = memories_[static_cast<size_t>(Memory::kSettings)];
  const uint8_t slot = code & 0xF;
  settings[0] = slot;
  if (high != 0x11) return;
  const uint8_t second = (code >> 4) & 0xF;
  size_t at = 0;
  if (family_ == Family::kKeyboard) {
    at = slot * 33u + 17;  // second slot value
  } else if (family_ == Family::kMouse) {
    at = slot * 128u + 12;  // active sensitivity stage
  } else {
    return;
  }
  // An offset past the settings memory is dropped silently, and the slot written at address 0
  // stays.
  if (at < settings.size()) settings[at] = second;
}

}  // namespace tr527::sim
