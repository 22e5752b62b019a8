#pragma once
// One simulated device on the virtual bus: its firmware, its cable and receiver interfaces
// (each served by a thread of its own), notifications, faults and a trace of the traffic.
// All public operations are thread-safe.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/virtual_bus.h"
#include "sim/fault_plan.h"
#include "sim/firmware.h"
#include "sim/sim_types.h"

namespace tr527::sim {

enum class TraceKind : uint8_t {
  kRequest,  // a report the host wrote
  kReply,    // a command reply the device sent
  kNotify,   // a notification report the device sent
};

struct TraceEntry {
  std::chrono::milliseconds time{0};  // since the device was created
  LinkKind link = LinkKind::kCable;
  TraceKind kind = TraceKind::kRequest;
  int connection = 0;  // host connection of a request; 0 for what the device sends
  std::vector<uint8_t> bytes;
};

// A complete light frame as the keyboard showed it, and when its last chunk arrived.
struct FrameArrival {
  std::chrono::steady_clock::time_point at;
  std::vector<uint8_t> frame;
};

// The consumer collection carries usages 0 to 0x1FFF.
inline constexpr uint16_t kMaxNotificationCode = 0x1FFF;

class SimDevice {
 public:
  SimDevice(Family family, std::string busFolder);
  ~SimDevice();
  SimDevice(const SimDevice&) = delete;
  SimDevice& operator=(const SimDevice&) = delete;

  Family family() const { return family_; }

  // Publishes the interface of that link on the bus (true when it already is). A family
  // without a receiver fails for kReceiver.
  bool Plug(LinkKind link, std::string* error = nullptr);
  // Stops the link's thread and removes its interface; hosts see an unplug.
  void Unplug(LinkKind link);
  void UnplugAll();
  bool IsPlugged(LinkKind link) const;
  // The interface folder on the bus (whether plugged or not).
  std::string InterfaceFolder(LinkKind link) const;

  // The device's power switch: a receiver whose device is off answers 0xAA.
  void SetSwitchedOn(bool on);
  bool SwitchedOn() const;

  // Sends a notification code on the consumer collection of `link` (default: the cable
  // when plugged, else the receiver while the device is on). Slot events (0x10xx, 0x11xx)
  // first change the device's memory as the device's buttons would. Returns the number of
  // hosts reached, or -1 when there is no link to send on or the code is out of range.
  int Notify(uint16_t code, std::optional<LinkKind> link = std::nullopt);

  void AddFault(const Fault& fault);
  void ClearFaults();
  size_t PendingFaults() const;

  // Battery level in percent, charge state (0 powered, 1 charging, 2 battery), and for
  // the mousepad the phone on its charger.
  void SetPower(uint8_t level, uint8_t state, std::optional<uint8_t> phone = std::nullopt);

  std::vector<uint8_t> Bytes(Memory memory) const;
  bool Poke(Memory memory, size_t address, const std::vector<uint8_t>& data);
  FirmwareCounters Counters() const;
  std::map<uint16_t, std::array<uint8_t, kHeadsetLightReportSize>> HeadsetRegisters() const;

  HeadsetLeds HeadsetLedColours(size_t bank) const;
  // The most recent complete light frames (bounded; the oldest go first).
  std::vector<FrameArrival> FrameArrivals() const;
  void ClearFrameArrivals();

  // The most recent traffic (bounded; the oldest entries go first).
  std::vector<TraceEntry> Trace() const;
  void ClearTrace();

  // Waits until `ready` holds for the firmware (checked after each handled report), at
  // most `timeout`. For reports that get no reply.
  bool WaitUntil(const std::function<bool(const Firmware&)>& ready,
                 std::chrono::milliseconds timeout) const;

 private:
  struct LinkRuntime {
    LinkKind kind = LinkKind::kCable;
    std::unique_ptr<link::VirtualInterface> interface;
    std::atomic<bool> stop{false};
    std::thread thread;
  };

  void Serve(LinkRuntime& link);
  void OnReport(LinkRuntime& link, int connection, const uint8_t* report, size_t length);
  void SendReply(LinkRuntime& link, const Frame& reply);
  void TraceLocked(LinkKind link, TraceKind kind, int connection, const uint8_t* bytes,
                   size_t length);
  std::unique_ptr<LinkRuntime>& Slot(LinkKind link) {
    return links_[link == LinkKind::kCable ? 0 : 1];
  }
  const std::unique_ptr<LinkRuntime>& Slot(LinkKind link) const {
    return links_[link == LinkKind::kCable ? 0 : 1];
  }

  const Family family_;
  const std::string busFolder_;
  const std::chrono::steady_clock::time_point created_;

  std::mutex plugMutex_;                     // one plug or unplug at a time
  mutable std::mutex mutex_;                 // everything below
  mutable std::condition_variable changed_;  // a report was handled, or a link stops
  Firmware firmware_;
  FaultPlan faults_;
  std::deque<TraceEntry> trace_;
  std::deque<FrameArrival> frames_;
  std::unique_ptr<LinkRuntime> links_[2];
};

}  // namespace tr527::sim
