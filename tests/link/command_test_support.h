#pragma once
// A scripted HidDeviceLink for the command-channel tests: records every frame written and
// answers reads from a script (or from a responder called on each write).

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "link/command_channel.h"
#include "link/hid_device_link.h"

namespace tr527::link::testing {

using Frame = std::array<uint8_t, kFrameSize>;

// A reply echoing `command` with `status` and the payload bytes from offset 8.
inline Frame Reply(uint8_t command, uint8_t status = 0, std::vector<uint8_t> payload = {}) {
  Frame f{};
  f[0] = kFrameReportId;
  f[3] = command;
  f[7] = status;
  std::copy_n(payload.begin(), std::min(payload.size(), kFramePayloadSize),
              f.begin() + kFramePayloadOffset);
  return f;
}

class ScriptedLink : public HidDeviceLink {
 public:
  // Called for each written frame; what it returns is queued as the reply.
  using Responder = std::function<std::optional<Frame>(const Frame& request)>;

  int Open(const std::string&, bool, bool, bool, bool) override {
    open_ = true;
    return 1;
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }

  int WriteReport(const uint8_t* buffer, size_t length, size_t* transferred,
                  int timeoutMs) override {
    std::lock_guard lock(mutex_);
    *transferred = 0;
    lastWriteTimeout = timeoutMs;
    if (writeResult != 1) return writeResult;
    Frame f{};
    std::memcpy(f.data(), buffer, std::min(length, f.size()));
    if (record) writes.push_back(f);
    if (responder) {
      if (auto reply = responder(f)) arrived_.push_back(*reply);
      ready_.notify_all();
    }
    *transferred = length;
    return 1;
  }

  // A read with time-out 0 only polls: it sees what has arrived (responder replies and
  // Arrived() frames), not the scripted replies of Queue(), which come to a waiting read.
  int ReadReport(uint8_t* buffer, size_t length, size_t* transferred, int timeoutMs) override {
    std::unique_lock lock(mutex_);
    *transferred = 0;
    lastReadTimeout = timeoutMs;
    std::deque<Frame>* from = &arrived_;
    if (timeoutMs == 0) {
      ++polls;
    } else {
      ++reads;
      if (blocking) {
        ready_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [&] { return !arrived_.empty() || !script_.empty(); });
      }
      if (arrived_.empty()) from = &script_;
    }
    if (from->empty()) return 0;
    const Frame f = from->front();
    from->pop_front();
    const size_t n = std::min({length, f.size(), reportLength});
    std::memcpy(buffer, f.data(), n);
    *transferred = n;
    return 1;
  }

  // A reply the device sends for the next request.
  void Queue(const Frame& reply) {
    std::lock_guard lock(mutex_);
    script_.push_back(reply);
    ready_.notify_all();
  }
  // A report already waiting on the link (a late reply, say).
  void Arrived(const Frame& report) {
    std::lock_guard lock(mutex_);
    arrived_.push_back(report);
    ready_.notify_all();
  }

  // Test-side settings and records; the scripted tests use them from one thread only.
  std::vector<Frame> writes;
  Responder responder;
  int writeResult = 1;
  bool record = true;
  size_t reportLength = kFrameSize;  // bytes each read delivers
  bool blocking = false;  // wait for a reply up to the time-out instead of failing at once
  int lastWriteTimeout = 0;
  int lastReadTimeout = 0;
  int reads = 0;  // reads that wait
  int polls = 0;  // reads with time-out 0

 private:
  bool open_ = true;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Frame> arrived_;
  std::deque<Frame> script_;
};

// A channel over two scripted links; `wired` and `wireless` stay owned by the channel.
struct ScriptedChannel {
  ScriptedChannel() {
    auto w = std::make_unique<ScriptedLink>();
    auto r = std::make_unique<ScriptedLink>();
    wired = w.get();
    wireless = r.get();
    channel = std::make_unique<CommandChannel>(std::move(w), std::move(r));
    channel->SetOpen(true);
  }
  // Echo every request with status 0 on both links.
  void EchoAll() {
    auto echo = [](const Frame& f) -> std::optional<Frame> { return Reply(f[3]); };
    wired->responder = echo;
    wireless->responder = echo;
  }

  std::unique_ptr<CommandChannel> channel;
  ScriptedLink* wired = nullptr;
  ScriptedLink* wireless = nullptr;
};

}  // namespace tr527::link::testing
