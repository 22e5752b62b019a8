#pragma once
// The main window's music state: each spectrum frame from the capture is turned into how
// much it changed since the previous one, reduced to 25 band values per connected keyboard
// row, and every third frame handed to the selected keyboard's FeedSpectrum.

#include <array>
#include <cstdint>

#include "lighting/frequency_analysis.h"

namespace tr527 {

inline constexpr size_t kMusicBands = 25;

class MusicBands {
 public:
  // One frame. keyboardRows: connected slot rows of keyboard kind (each repeats the band
  // step); keyboardSelected: the selected device-bar entry is a keyboard's. True when
  // `feed` holds the values for FeedSpectrum (the 25 bands, then zeros).
  bool OnSpectrumFrame(const SpectrumFrame& frame, int keyboardRows, bool keyboardSelected,
                       SpectrumFrame& feed);

  const std::array<uint32_t, kMusicBands>& Bands() const { return bands_; }
  int FrameCounter() const { return counter_; }

 private:
  SpectrumFrame previous_{};
  SpectrumFrame difference_{};
  std::array<uint32_t, kMusicBands> bands_{};
  int counter_ = 0;
};

}  // namespace tr527
