/*
 * Wraps one FFTW real-to-complex plan over buffers it owns. Both entry points fill the 1024-value
 * input, zero the rest and share Transform, which runs the plan and turns bins 1-499 into capped
 * magnitudes. Plans are made and destroyed under a process-wide lock, but executing a plan takes
 * no lock.
 */
#include "lighting/frequency_analysis.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace tr527 {

namespace {

// FFTW's planner is not thread-safe: plans are made and destroyed one at a time.
std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

struct SpectrumAnalyser::Fft {
  double* in = nullptr;
  fftw_complex* out = nullptr;
  fftw_plan plan = nullptr;
};

int32_t SpectrumMagnitude(double power) {
  // Example: a power of 1024 x 100² gives exactly 100; any power at or above 1024 x 8192² gives
  // the cap.
  const double m = std::sqrt(power / static_cast<double>(kSpectrumPoints));
  if (!(m < kSpectrumCap)) return kSpectrumCap;  // NaN too
  return static_cast<int32_t>(m);
}

SpectrumAnalyser::SpectrumAnalyser() : fft_(std::make_unique<Fft>()) {
  std::lock_guard lock(PlannerLock());
  fft_->in = fftw_alloc_real(kSpectrumPoints);
  fft_->out = fftw_alloc_complex(kSpectrumPoints / 2 + 1);
  if (!fft_->in || !fft_->out) throw std::bad_alloc();
  // FFTW_ESTIMATE picks a plan without trial runs, so planning does not overwrite the freshly
  // allocated buffers.
  fft_->plan =
      fftw_plan_dft_r2c_1d(static_cast<int>(kSpectrumPoints), fft_->in, fft_->out, FFTW_ESTIMATE);
  if (!fft_->plan) throw std::bad_alloc();
}

SpectrumAnalyser::~SpectrumAnalyser() {
  std::lock_guard lock(PlannerLock());
  if (fft_->plan) fftw_destroy_plan(fft_->plan);
  fftw_free(fft_->out);
  fftw_free(fft_->in);
}

void SpectrumAnalyser::AnalyseBytes(std::span<const uint8_t> packet, SpectrumFrame& frame) {
  const size_t n = std::min(packet.size() / 2, kSpectrumPoints);
  for (size_t i = 0; i < n; ++i) {
    // Low byte first, then reinterpreted as signed: bytes 0x00, 0x80 give -32768. An odd trailing
    // byte is never read, because n counts whole pairs.
    const auto v = static_cast<int16_t>(static_cast<uint16_t>(packet[2 * i]) |
                                        static_cast<uint16_t>(packet[2 * i + 1]) << 8);
    fft_->in[i] = v;
  }
  // Zeroing the tail keeps values from an earlier, longer packet out of this transform.
  std::fill(fft_->in + n, fft_->in + kSpectrumPoints, 0.0);
  Transform(frame);
}

void SpectrumAnalyser::Analyse(std::span<const int16_t> values, SpectrumFrame& frame) {
  const size_t n = std::min(values.size(), kSpectrumPoints);
  std::copy_n(values.begin(), n, fft_->in);
  std::fill(fft_->in + n, fft_->in + kSpectrumPoints, 0.0);
  Transform(frame);
}

void SpectrumAnalyser::Transform(SpectrumFrame& frame) {
  fftw_execute(fft_->plan);
  // Bin 0 is forced to 0, so a constant offset in the signal never shows as a level.
  frame[0] = 0;
  // The plan produces 513 bins; only 1-499 reach the frame.
  for (size_t k = 1; k < kSpectrumFrameSize; ++k) {
    const double re = fft_->out[k][0];
    const double im = fft_->out[k][1];
    frame[k] = SpectrumMagnitude(re * re + im * im);
  }
}

}  // namespace tr527
