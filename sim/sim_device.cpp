/*
 * Runs one simulated device on the bus. Plug creates a virtual interface for a link, plus a thread
 * that loops in Serve and hands each received report to OnReport. Under mutex_, OnReport traces
 * the request, takes any pending fault, and either lets the firmware handle the report or fakes a
 * busy, rejected or stray reply. It then wakes WaitUntil waiters and sends its replies, possibly
 * after a delay. Notify sends reports the device starts itself. The accessors copy state out under
 * the same mutex. plugMutex_ serialises Plug and Unplug.
 */
#include "sim/sim_device.h"

#include <algorithm>

#include "sim/canned_descriptors.h"
#include "sim/wire_protocol.h"

namespace tr527::sim {

namespace {

// The trace and frame-arrival queues drop their oldest entries beyond these limits. The receive
// time-out lets Serve recheck `stop` at least once a second.
constexpr size_t kTraceLimit = 20000;
constexpr size_t kMaxFrameArrivals = 2048;  // 20 s of frames at 100 per second
constexpr int kReceiveTimeoutMs = 1000;
// Larger than any report a host may write; a longer one is dropped by the bus.
constexpr size_t kReceiveCapacity = 512;

}  // namespace

SimDevice::SimDevice(Family family, std::string busFolder)
    : family_(family),
      busFolder_(std::move(busFolder)),
      created_(std::chrono::steady_clock::now()),
      firmware_(family) {}

SimDevice::~SimDevice() { UnplugAll(); }

std::string SimDevice::InterfaceFolder(LinkKind link) const {
  std::string name = Traits(family_).busName;
  if (link == LinkKind::kReceiver) name += "-receiver";
  return busFolder_ + "/" + name;
}

// plugMutex_ is held throughout, so two calls cannot both create an interface for the same link.
// mutex_ is released while the interface is created, so the other link keeps being served.
bool SimDevice::Plug(LinkKind kind, std::string* error) {
  std::lock_guard plug(plugMutex_);
  const FamilyTraits& traits = Traits(family_);
  if (kind == LinkKind::kReceiver && !HasReceiver(family_)) {
    if (error) *error = std::string(FamilyName(family_)) + " has no receiver";
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    if (Slot(kind)) return true;
  }
  link::VirtualIdentity identity;
  identity.vendorId = traits.vendorId;
  identity.productId = kind == LinkKind::kCable ? traits.cableProduct : traits.receiverProduct;
  identity.versionNumber = 0x0100;
  identity.interfaceNumber = traits.interfaceNumber;
  const auto descriptor =
      traits.headsetInterface ? HeadsetInterfaceDescriptor() : KeyboardInterfaceDescriptor();
  const std::string folder = InterfaceFolder(kind);
  // The part of the folder after busFolder_ and its slash, which is the interface name Create
  // expects.
  const std::string name = folder.substr(busFolder_.size() + 1);
  auto runtime = std::make_unique<LinkRuntime>();
  runtime->kind = kind;
  runtime->interface = link::VirtualInterface::Create(busFolder_, name, identity, descriptor.data(),
                                                      descriptor.size(), error);
  if (!runtime->interface) return false;
  // The thread keeps a raw pointer. It stays valid after the move into the slot, because only the
  // unique_ptr moves, not the LinkRuntime.
  LinkRuntime* raw = runtime.get();
  runtime->thread = std::thread([this, raw] { Serve(*raw); });
  std::lock_guard lock(mutex_);
  Slot(kind) = std::move(runtime);
  return true;
}

// The slot is emptied under mutex_, so Notify and IsPlugged stop seeing the link at once. mutex_
// must not be held for the join, since a thread inside OnReport needs it to finish.
void SimDevice::Unplug(LinkKind kind) {
  std::lock_guard plug(plugMutex_);
  std::unique_ptr<LinkRuntime> runtime;
  {
    std::lock_guard lock(mutex_);
    runtime = std::move(Slot(kind));
    if (!runtime) return;
    runtime->stop = true;
  }
  changed_.notify_all();  // ends a delayed reply at once
  // Cancel wakes a waiting ReceiveReport. The join must finish before the reset, because the
  // thread still uses the runtime.
  runtime->interface->Cancel();
  runtime->thread.join();
  runtime.reset();  // removes the interface and hangs up on its hosts
}

void SimDevice::UnplugAll() {
  Unplug(LinkKind::kCable);
  Unplug(LinkKind::kReceiver);
}

bool SimDevice::IsPlugged(LinkKind kind) const {
  std::lock_guard lock(mutex_);
  return Slot(kind) != nullptr;
}

void SimDevice::SetSwitchedOn(bool on) {
  std::lock_guard lock(mutex_);
  firmware_.SetSwitchedOn(on);
}

bool SimDevice::SwitchedOn() const {
  std::lock_guard lock(mutex_);
  return firmware_.switchedOn();
}

// `stop` is checked again after a receive, so a report that arrives during Unplug is dropped
// instead of handled.
void SimDevice::Serve(LinkRuntime& link) {
  std::vector<uint8_t> buffer(kReceiveCapacity);
  while (!link.stop) {
    size_t length = 0;
    int connection = 0;
    if (!link.interface->ReceiveReport(buffer.data(), buffer.size(), &length, kReceiveTimeoutMs,
                                       &connection)) {
      continue;  // time-out, cancel, or a report too long to take
    }
    if (link.stop) break;
    OnReport(link, connection, buffer.data(), length);
  }
}

// A fault is taken only for a command frame the device itself would answer. A receiver standing in
// for a switched-off device leaves the fault plan untouched. A report too short to carry a command
// looks the fault up with id 0.
void SimDevice::OnReport(LinkRuntime& link, int connection, const uint8_t* report, size_t length) {
  std::unique_lock lock(mutex_);
  TraceLocked(link.kind, TraceKind::kRequest, connection, report, length);
  const bool command = length > 0 && report[0] == wire::kReportId;
  std::optional<Fault> fault;
  const bool deviceAnswers = link.kind == LinkKind::kCable || firmware_.switchedOn();
  if (command && deviceAnswers) {
    fault = faults_.Take(length > wire::kCommand ? report[wire::kCommand] : 0);
  }

  Frame reply{};
  bool answer = false;
  std::optional<Frame> stray;
  // A delay or foreign fault still lets the firmware act normally. A completed light frame is
  // detected because the frame counter moved, and a copy of kFrame is then recorded.
  if (!fault || fault->kind == FaultKind::kDelay || fault->kind == FaultKind::kForeign) {
    const uint32_t framesBefore = firmware_.counters().frames;
    answer = firmware_.Handle(link.kind, report, length, &reply);
    if (firmware_.counters().frames != framesBefore) {
      if (frames_.size() >= kMaxFrameArrivals) frames_.pop_front();
      frames_.push_back({std::chrono::steady_clock::now(), firmware_.Bytes(Memory::kFrame)});
    }
  } else if (fault->kind == FaultKind::kBusy || fault->kind == FaultKind::kRejected) {
    reply = Firmware::MakeReply(
        report, length, fault->kind == FaultKind::kBusy ? kStatusBusyByte : kStatusRejectedByte);
    wire::StoreChecksum(reply.data());
    answer = true;
  }
  // The stray frame echoes the request with OK status but carries a command id from OtherCommand.
  if (fault && (fault->kind == FaultKind::kForeign || fault->kind == FaultKind::kOther)) {
    Frame other = Firmware::MakeReply(report, length, wire::kStatusOk);
    other[wire::kCommand] = OtherCommand(other[wire::kCommand]);
    wire::StoreChecksum(other.data());
    stray = other;
  }
  // Waiters are woken before any delay, so WaitUntil sees the firmware's changes even while the
  // reply is still held back.
  changed_.notify_all();
  if (fault && fault->kind == FaultKind::kDelay) {
    // wait_for releases mutex_ while it waits, so the other link and the accessors keep working.
    // If Unplug ends the wait early, both the stray frame and the reply are dropped.
    changed_.wait_for(lock, std::chrono::milliseconds(fault->delayMs),
                      [&] { return link.stop.load(); });
    if (link.stop) return;
  }
  // The stray frame goes first, so with kForeign the host sees another command's reply before the
  // echo. Both are sent with mutex_ held.
  if (stray) SendReply(link, *stray);
  if (answer) SendReply(link, reply);
}

// Called with mutex_ held, as TraceLocked requires. Sent replies are traced with connection 0.
void SimDevice::SendReply(LinkRuntime& link, const Frame& reply) {
  // Like a hidraw node, every open connection gets the device's input reports.
  TraceLocked(link.kind, TraceKind::kReply, 0, reply.data(), reply.size());
  link.interface->SendInputReport(reply.data(), reply.size());
}

// With no link named, the cable is preferred and the receiver used otherwise. A named link that is
// not plugged returns -1. A switched-off device behind the receiver returns -1 before its memory
// changes.
int SimDevice::Notify(uint16_t code, std::optional<LinkKind> which) {
  if (code > kMaxNotificationCode) return -1;  // beyond the consumer collection's range
  std::lock_guard lock(mutex_);
  LinkRuntime* target = nullptr;
  if (which) {
    target = Slot(*which).get();
  } else if (Slot(LinkKind::kCable)) {
    target = Slot(LinkKind::kCable).get();
  } else if (Slot(LinkKind::kReceiver)) {
    target = Slot(LinkKind::kReceiver).get();
  }
  if (target == nullptr) return -1;
  // A device that is off sends nothing through its receiver.
  if (target->kind == LinkKind::kReceiver && !firmware_.switchedOn()) return -1;
  firmware_.ApplySlotEvent(code);
  // The code is sent low byte first. For example, 0x1132 goes out as the report id, then 0x32,
  // then 0x11.
  const uint8_t report[3] = {Traits(family_).notificationReportId,
                             static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>(code >> 8)};
  TraceLocked(target->kind, TraceKind::kNotify, 0, report, sizeof report);
  return target->interface->SendInputReport(report, sizeof report);
}

void SimDevice::AddFault(const Fault& fault) {
  std::lock_guard lock(mutex_);
  faults_.Add(fault);
}

void SimDevice::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_.Clear();
}

size_t SimDevice::PendingFaults() const {
  std::lock_guard lock(mutex_);
  return faults_.Pending();
}

// The level is written both at byte 0 (next to the state) and at byte 4. The phone value goes to
// byte 5. A write out of range is dropped without notice.
void SimDevice::SetPower(uint8_t level, uint8_t state, std::optional<uint8_t> phone) {
  std::lock_guard lock(mutex_);
  const uint8_t head[2] = {level, state};
  firmware_.Poke(Memory::kPower, 0, head, 2);
  firmware_.Poke(Memory::kPower, 4, &level, 1);
  if (phone) firmware_.Poke(Memory::kPower, 5, &*phone, 1);
}

std::vector<uint8_t> SimDevice::Bytes(Memory memory) const {
  std::lock_guard lock(mutex_);
  return firmware_.Bytes(memory);
}

bool SimDevice::Poke(Memory memory, size_t address, const std::vector<uint8_t>& data) {
  std::lock_guard lock(mutex_);
  return firmware_.Poke(memory, address, data.data(), data.size());
}

FirmwareCounters SimDevice::Counters() const {
  std::lock_guard lock(mutex_);
  return firmware_.counters();
}

HeadsetLeds SimDevice::HeadsetLedColours(size_t bank) const {
  std::lock_guard lock(mutex_);
  return firmware_.headsetLeds(bank);
}

std::vector<FrameArrival> SimDevice::FrameArrivals() const {
  std::lock_guard lock(mutex_);
  return {frames_.begin(), frames_.end()};
}

void SimDevice::ClearFrameArrivals() {
  std::lock_guard lock(mutex_);
  frames_.clear();
}

std::map<uint16_t, std::array<uint8_t, kHeadsetLightReportSize>> SimDevice::HeadsetRegisters()
    const {
  std::lock_guard lock(mutex_);
  return firmware_.headsetRegisters();
}

std::vector<TraceEntry> SimDevice::Trace() const {
  std::lock_guard lock(mutex_);
  return {trace_.begin(), trace_.end()};
}

void SimDevice::ClearTrace() {
  std::lock_guard lock(mutex_);
  trace_.clear();
}

// The predicate runs with mutex_ held, once at the start and after each wake of changed_, so it
// must not call SimDevice's locking methods. Poke, SetPower and Notify do not wake it.
bool SimDevice::WaitUntil(const std::function<bool(const Firmware&)>& ready,
                          std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return ready(firmware_); });
}

// The caller must hold mutex_. Times are counted from construction on the steady clock.
void SimDevice::TraceLocked(LinkKind link, TraceKind kind, int connection, const uint8_t* bytes,
                            size_t length) {
  if (trace_.size() >= kTraceLimit) trace_.pop_front();
  TraceEntry entry;
  entry.time = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - created_);
  entry.link = link;
  entry.kind = kind;
  entry.connection = connection;
  entry.bytes.assign(bytes, bytes + length);
  trace_.push_back(std::move(entry));
}

}  // namespace tr527::sim
