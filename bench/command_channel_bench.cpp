// Command transactions over the virtual bus against a peer that answers at once, next to the
// raw cost of one 64-byte write and one 64-byte read on the same socket; and the cost of
// building the frames of a 512-byte write.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "link/command_channel.h"
#include "link/hid_interfaces.h"
#include "link/virtual_bus.h"
#include "sim/canned_descriptors.h"

namespace {

using namespace tr527::link;

// One emulated keyboard interface whose command collection echoes every request.
class EchoBus {
 public:
  EchoBus() {
    char folder[] = "/tmp/tr527-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    bus_ = folder;
    setenv(kVirtualBusVariable, bus_.c_str(), 1);
    VirtualIdentity id;
    id.vendorId = 0x320F;
    id.productId = 0x505B;
    id.interfaceNumber = 1;
    const auto descriptor = tr527::sim::KeyboardInterfaceDescriptor();
    device_ = VirtualInterface::Create(bus_, "kbd", id, descriptor.data(), descriptor.size());
    if (device_) peer_ = std::thread([this] { Answer(); });
  }
  ~EchoBus() {
    stop_ = true;
    if (device_) device_->Cancel();
    if (peer_.joinable()) peer_.join();
    device_.reset();
    unsetenv(kVirtualBusVariable);
    if (!bus_.empty()) std::filesystem::remove_all(bus_);
  }
  bool Ok() const { return device_ != nullptr; }
  std::string CommandPath() const { return bus_ + "/kbd#vid_320f&pid_505b&mi_01&col04"; }
  std::string SocketPath() const { return bus_ + "/kbd/socket"; }

 private:
  void Answer() {
    uint8_t frame[kFrameSize];
    while (!stop_) {
      size_t length = 0;
      int connection = 0;
      if (device_->ReceiveReport(frame, sizeof frame, &length, -1, &connection) != 1) continue;
      frame[7] = 0;
      device_->SendInputReportTo(connection, frame, kFrameSize);
    }
  }

  std::string bus_;
  std::unique_ptr<VirtualInterface> device_;
  std::atomic<bool> stop_{false};
  std::thread peer_;
};

// Times one CMD_CONFIG_BEGIN transaction per iteration on an open wired channel.
void RunConfigBegins(CommandChannel& channel, benchmark::State& state) {
  channel.SetWirelessMode(1);
  channel.SetOpen(true);
  for (auto _ : state) {
    if (channel.ConfigBegin() != 1) {
      state.SkipWithError("transaction failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CommandTransaction(benchmark::State& state) {
  EchoBus bus;
  CommandChannel channel;
  if (!bus.Ok() || channel.WiredLink().Open(bus.CommandPath(), true, true) != 1) {
    state.SkipWithError("virtual bus not available");
    return;
  }
  RunConfigBegins(channel, state);
  channel.WiredLink().Close();
}
BENCHMARK(BM_CommandTransaction)->UseRealTime();

// The link alone (WriteReport + ReadReport), to tell the channel's share from the link's.
void BM_LinkWriteRead(benchmark::State& state) {
  EchoBus bus;
  HidDeviceLink link;
  if (!bus.Ok() || link.Open(bus.CommandPath(), true, true) != 1) {
    state.SkipWithError("virtual bus not available");
    return;
  }
  uint8_t frame[kFrameSize] = {kFrameReportId, 1, 0, CMD_CONFIG_BEGIN};
  uint8_t reply[kFrameSize];
  for (auto _ : state) {
    size_t n = 0;
    if (link.WriteReport(frame, sizeof frame, &n, kWiredTimeoutMs) != 1 ||
        link.ReadReport(reply, sizeof reply, &n, kWiredTimeoutMs) != 1) {
      state.SkipWithError("link transfer failed");
      break;
    }
    benchmark::DoNotOptimize(reply);
  }
  state.SetItemsProcessed(state.iterations());
  link.Close();
}
BENCHMARK(BM_LinkWriteRead)->UseRealTime();

// The floor: the same peer and socket kind, one send and one recv of 64 bytes.
void BM_RawSocketPair(benchmark::State& state) {
  EchoBus bus;
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = bus.SocketPath();
  std::memcpy(address.sun_path, path.c_str(), std::min(path.size() + 1, sizeof address.sun_path));
  if (!bus.Ok() || fd < 0 ||
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) close(fd);
    state.SkipWithError("virtual bus not available");
    return;
  }
  uint8_t frame[kFrameSize] = {kFrameReportId, 1, 0, CMD_CONFIG_BEGIN};
  uint8_t reply[kFrameSize];
  for (auto _ : state) {
    if (send(fd, frame, sizeof frame, 0) != kFrameSize ||
        recv(fd, reply, sizeof reply, 0) != kFrameSize) {
      state.SkipWithError("raw transfer failed");
      break;
    }
    benchmark::DoNotOptimize(reply);
  }
  state.SetItemsProcessed(state.iterations());
  close(fd);
}
BENCHMARK(BM_RawSocketPair)->UseRealTime();

// A link that answers at once from memory: what the channel itself costs per transaction.
class InstantLink : public HidDeviceLink {
 public:
  int WriteReport(const uint8_t* buffer, size_t length, size_t* transferred, int) override {
    std::memcpy(last_, buffer, kFrameSize);
    last_[7] = 0;
    *transferred = length;
    return 1;
  }
  int ReadReport(uint8_t* buffer, size_t, size_t* transferred, int) override {
    std::memcpy(buffer, last_, kFrameSize);
    *transferred = kFrameSize;
    return 1;
  }

 private:
  uint8_t last_[kFrameSize] = {};
};

void BM_ChannelWithoutIo(benchmark::State& state) {
  CommandChannel channel(std::make_unique<InstantLink>(), std::make_unique<InstantLink>());
  RunConfigBegins(channel, state);
}
BENCHMARK(BM_ChannelWithoutIo);

// Building and checksumming the 10 frames of a 512-byte write in 56-byte chunks.
void BM_BuildKeyTableFrames(benchmark::State& state) {
  uint8_t table[kMaxTableSize];
  for (size_t i = 0; i < sizeof table; ++i) table[i] = static_cast<uint8_t>(i * 13);
  for (auto _ : state) {
    uint8_t frame[kFrameSize] = {kFrameReportId, 0, 0, CMD_WRITE_KEY_TABLE};
    for (size_t offset = 0; offset < sizeof table; offset += kWiredChunkLength) {
      const size_t n = std::min<size_t>(kWiredChunkLength, sizeof table - offset);
      FillChunkFrame(frame, static_cast<uint32_t>(offset), table + offset, n);
      benchmark::DoNotOptimize(frame);
      benchmark::ClobberMemory();
    }
  }
}
BENCHMARK(BM_BuildKeyTableFrames);

}  // namespace
