#pragma once
// Device side of the virtual bus: emulated HID interfaces that the link enumerates and
// opens like hidraw nodes when TR527_VIRTUAL_BUS names the bus folder. See README.md.
//
// Each host connection behaves like one open hidraw file: it receives every input report
// the device sends, and each report the host writes arrives as one message.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tr527::link {

struct VirtualIdentity {
  uint16_t busType = 3;  // BUS_USB
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t versionNumber = 0;
  int interfaceNumber = 0;  // -1: not a USB interface (no "&mi_" in the path)
};

// Creates the bus folder (and its parents) if missing; false with a reason otherwise.
bool CreateVirtualBus(const std::string& folder, std::string* error = nullptr);

class VirtualInterface {
 public:
  // Publishes interface `name` on the bus in `folder` (it appears complete or not at all).
  static std::unique_ptr<VirtualInterface> Create(const std::string& folder,
                                                  const std::string& name,
                                                  const VirtualIdentity& identity,
                                                  const uint8_t* descriptor, size_t descriptorSize,
                                                  std::string* error = nullptr);
  // Removes the interface from the bus and hangs up on every host (an unplug).
  ~VirtualInterface();
  VirtualInterface(const VirtualInterface&) = delete;
  VirtualInterface& operator=(const VirtualInterface&) = delete;

  // The interface folder (the node part of its paths).
  const std::string& Folder() const { return folder_; }

  // Waits up to timeoutMs (-1: no limit) for a report written by any host, accepting new
  // host connections meanwhile. Returns 1 with the report (byte 0 is the report id, or 0
  // for unnumbered devices, exactly as written) and the host's connection id; 0 on
  // time-out, on Cancel, or when the report does not fit (it is then dropped).
  // One receiving thread at a time; the other calls may come from any thread.
  int ReceiveReport(uint8_t* buffer, size_t capacity, size_t* length, int timeoutMs,
                    int* connection = nullptr);
  // Sends one input report to every connected host, as the device would (numbered
  // devices start it with the report id). Returns the number of hosts that got it; a host
  // whose queue is full misses it, like a hidraw reader that does not keep up.
  int SendInputReport(const uint8_t* report, size_t length);
  // Sends an input report to one host only.
  int SendInputReportTo(int connection, const uint8_t* report, size_t length);
  // Accepts pending connections without waiting; returns the number of hosts.
  size_t ConnectionCount();
  // Hangs up on every host: their reads fail at once, as on an unplugged device.
  void DropConnections();
  // Wakes a ReceiveReport waiting in another thread.
  void Cancel();

 private:
  VirtualInterface() = default;
  void AcceptPending();
  void ReapClosed();

  std::string busFolder_;
  std::string name_;
  std::string folder_;
  int listenFd_ = -1;
  int cancelFd_ = -1;
  std::mutex mutex_;
  struct Host {
    int fd;
    int id;
    bool hungUp;
  };
  std::vector<Host> hosts_;
  int nextId_ = 1;
  bool receiving_ = false;  // a ReceiveReport is polling the hosts' descriptors
};

}  // namespace tr527::link
