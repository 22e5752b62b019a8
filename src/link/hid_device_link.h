#pragma once
// One opened HID top-level collection: its path, identity, capabilities, decoding tables
// and timed, cancellable report I/O. On Linux a path names one top-level collection of a
// hidraw node (or of a virtual-bus interface); see hid_path.h for the path form.
//
// Results follow the device layers' convention: 1 success, 0 failure / time-out / cancel.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tr527::link {

// Status of the last decoding call on an item.
enum class HidStatus : uint32_t { kSuccess = 0, kUsageNotFound = 1, kBadReport = 2 };

struct HidDataItem {
  bool isButton = false;
  uint8_t reserved = 0;
  uint16_t usagePage = 0;
  HidStatus status = HidStatus::kSuccess;
  uint32_t reportId = 0;
  bool isSet = false;
  // Button item.
  uint32_t usageMin = 0;
  uint32_t usageMax = 0;
  uint32_t usageListCapacity = 0;
  std::vector<uint16_t> usageList;  // capacity entries; 0 after the last usage that is on
  // Value item.
  uint16_t usage = 0;
  uint32_t rawValue = 0;
  int32_t scaledValue = 0;
};

struct HidCaps {
  uint16_t usage = 0;
  uint16_t usagePage = 0;
  uint16_t inputReportByteLength = 0;  // including the report id byte
  uint16_t outputReportByteLength = 0;
  uint16_t featureReportByteLength = 0;
  uint16_t numberInputButtonCaps = 0;
  uint16_t numberInputValueCaps = 0;
  uint16_t numberOutputButtonCaps = 0;
  uint16_t numberOutputValueCaps = 0;
  uint16_t numberFeatureButtonCaps = 0;
  uint16_t numberFeatureValueCaps = 0;
};

struct HidAttributes {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t versionNumber = 0;
};

// The hexadecimal number after `token` ("vid_", "pid_", "&mi_", "&col"; first occurrence,
// case-insensitive) in the part of the path after its last '#', truncated to 16 bits; 0
// when the path has no '#' or the token or its digits are missing.
uint32_t ParsePathNumber(std::string_view path, std::string_view token);

class HidDeviceLink {
 public:
  HidDeviceLink();
  virtual ~HidDeviceLink();
  HidDeviceLink(const HidDeviceLink&) = delete;
  HidDeviceLink& operator=(const HidDeviceLink&) = delete;

  // Enumeration (hidraw, or the virtual bus named by TR527_VIRTUAL_BUS).
  int EnumerateInterfaces();
  // The next path; nullptr at the end of the list or at an empty entry.
  const char* NextInterfacePath();
  void ReleaseInterfacePaths();
  uint32_t PathCount() const;
  uint32_t PathCapacity() const;

  virtual int Open(const std::string& path, bool read, bool write, bool overlapped = true,
                   bool exclusive = false);
  // Wakes a waiting transfer (which returns 0 with 0 bytes), waits until it has left,
  // then frees the tables. Safe on a closed link and from any thread.
  virtual void Close();
  virtual bool IsOpen() const;

  // One report per call; byte 0 is the report id. timeoutMs -1: no limit.
  virtual int ReadReport(uint8_t* buffer, size_t length, size_t* transferred, int timeoutMs);
  virtual int WriteReport(const uint8_t* buffer, size_t length, size_t* transferred, int timeoutMs);
  // Output report through the control channel (HIDIOCSOUTPUT, else write()).
  virtual int SendOutputReport(const uint8_t* buffer, size_t length);

  int DecodeInputReport(const uint8_t* report, size_t length);
  // The first entry of the usage list of the first input item (the device's notification
  // code after a decode); 0 when there is none or the link is closed.
  uint16_t FirstInputUsage() const;

  // Open and Close from another thread rewrite what these describe: each returns a copy
  // taken under the link's lock, never a reference.
  std::string Path() const;
  HidCaps Caps() const;
  HidAttributes Attributes() const;
  uint32_t InterfaceNumber() const;
  uint32_t CollectionNumber() const;
  std::vector<HidDataItem> InputItems() const;
  // InputReportByteLength bytes for the notification readers; the address stays valid for
  // the life of the link (it is zeroed by each Open).
  uint8_t* InputBuffer();
  // Why the last Open or EnumerateInterfaces failed ("" after a success).
  std::string LastError() const;

  struct Impl;

 private:
  Impl* impl_;
};

}  // namespace tr527::link
