#pragma once
// The magnitude spectrum of one captured packet: its first 1024 16-bit values (interleaved
// channels as they come) through a 1024-point transform; entry k (1 to 499) is the
// magnitude of bin k, truncate(sqrt(|X|² / 1024)) capped at 8192, entry 0 is 0. The plan and
// the buffers are made once; analysing a packet allocates nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace tr527 {

inline constexpr size_t kSpectrumPoints = 1024;
inline constexpr size_t kSpectrumFrameSize = 500;
inline constexpr int32_t kSpectrumCap = 8192;
using SpectrumFrame = std::array<int32_t, kSpectrumFrameSize>;

// The spectrum entry of a squared magnitude sum (Re² + Im²).
int32_t SpectrumMagnitude(double power);

class SpectrumAnalyser {
 public:
  SpectrumAnalyser();
  ~SpectrumAnalyser();
  SpectrumAnalyser(const SpectrumAnalyser&) = delete;
  SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

  // A packet of bytes as the sound server hands it (16-bit little-endian values): only
  // whole values inside it are read; fewer than 1024 are padded with zeros.
  void AnalyseBytes(std::span<const uint8_t> packet, SpectrumFrame& frame);
  void Analyse(std::span<const int16_t> values, SpectrumFrame& frame);

 private:
  void Transform(SpectrumFrame& frame);

  struct Fft;
  std::unique_ptr<Fft> fft_;
};

}  // namespace tr527
