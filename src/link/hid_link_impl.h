#pragma once
// Private state of HidDeviceLink, shared by its enumeration, open/close and I/O files.

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/hid_decoder.h"
#include "link/hid_device_link.h"
#include "link/hid_report_descriptor.h"

namespace tr527::link {

struct HidDeviceLink::Impl {
  // Path list of the last enumeration: capacity 8, 16, 32 ...; empty entries possible.
  std::unique_ptr<std::string[]> paths;
  uint32_t pathCapacity = 0;
  uint32_t pathCount = 0;
  uint32_t cursor = 0;

  // Open state. `mutex` guards fd, tables and the transfer count; transfers hold it only
  // on entry and exit, never while they wait.
  mutable std::mutex mutex;
  std::condition_variable idle;  // signalled when the last transfer leaves
  int fd = -1;
  int cancelFd = -1;  // eventfd: Close/Open wake every waiting transfer through it
  int activeTransfers = 0;
  bool closing = false;
  std::atomic<bool> open{false};
  std::atomic<bool> readPending{false};
  std::atomic<bool> writePending{false};
  bool isSocket = false;
  bool isVirtual = false;

  bool optRead = false;
  bool optWrite = false;
  bool optOverlapped = false;
  bool optExclusive = false;
  std::string path;
  std::string lastError;

  HidReportDescriptor descriptor;
  size_t collection = 0;
  HidCaps caps;
  HidAttributes attributes;
  uint32_t interfaceNumber = 0;
  uint32_t collectionNumber = 0;
  HidReportTables tables[kHidReportTypeCount];
  std::array<bool, 256> ownsInputReport{};  // report ids routed to this link
  std::vector<uint8_t> readScratch;         // one raw report of the node, plus one byte
  // The input buffer lives as long as the link, so a notification thread holding its
  // address can never write into freed memory, whatever Close does meanwhile.
  std::unique_ptr<uint8_t[]> inputBuffer{new uint8_t[kHidMaxReportBytes + 1]()};

  void FreeTables();
};

}  // namespace tr527::link
