#pragma once
// The headset's audio configuration library: the entry points the headset talks to. Our own
// Linux library (linux_conf_lib.h) implements them; tests give a fake.

#include <array>
#include <cstdint>

namespace tr527::audio {

// Four words as GetDeviceById gives them; w1 is the endpoint type, w3 is 1 when it qualifies.
struct EndpointDescription {
  std::array<uint32_t, 4> w{};
  friend bool operator==(const EndpointDescription&, const EndpointDescription&) = default;
};

constexpr int kDataFlowRender = 0;
constexpr int kDataFlowCapture = 1;
constexpr int kOperationRead = 0;
constexpr int kOperationWrite = 1;
constexpr size_t kPropertyBufferSize = 1024;

class AudioConfLib {
 public:
  virtual ~AudioConfLib() = default;
  // 0 on success.
  virtual int ConfLibInit() = 0;
  virtual int CreateDeviceList() = 0;
  virtual int GetDeviceCount(int dataFlow, uint32_t* count) = 0;
  virtual int GetDeviceById(int dataFlow, int index, EndpointDescription* out) = 0;
  // `value` and `index` each point to a variable holding a pointer to a buffer of
  // kPropertyBufferSize bytes; `index` may be null. A read leaves the value as zero-terminated
  // wide text in the value buffer; a write takes a 32-bit integer or float at its start.
  // 0 on success.
  virtual int PropertyControl(EndpointDescription endpoint, const wchar_t* name, void** value,
                              void** index, int operation) = 0;
};

}  // namespace tr527::audio
