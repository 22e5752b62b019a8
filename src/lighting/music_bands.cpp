#include "lighting/music_bands.h"

#include <climits>
#include <cstdlib>

namespace tr527 {

bool MusicBands::OnSpectrumFrame(const SpectrumFrame& frame, int keyboardRows,
                                 bool keyboardSelected, SpectrumFrame& feed) {
  if (counter_ < INT_MAX) ++counter_;  // no keyboard for a long time: stays due
  for (size_t i = 0; i < kSpectrumFrameSize; ++i)
    difference_[i] = static_cast<int32_t>(std::llabs(int64_t{frame[i]} - previous_[i]));
  previous_ = frame;
  bool fed = false;
  for (int row = 0; row < keyboardRows; ++row) {
    // Bins 5l to 5l + 3 only; 5l + 4 and everything above 123 take no part.
    for (size_t l = 0; l < kMusicBands; ++l) {
      uint32_t sum = bands_[l];
      for (size_t j = 0; j < 4; ++j) sum += static_cast<uint32_t>(difference_[5 * l + j]);
      bands_[l] = sum / 4;
    }
    if (counter_ > 2) {
      counter_ = 0;
      if (keyboardSelected) {
        feed.fill(0);
        for (size_t l = 0; l < kMusicBands; ++l) feed[l] = static_cast<int32_t>(bands_[l]);
        fed = true;
      }
    }
  }
  return fed;
}

}  // namespace tr527
