#pragma once
// What a device shows on its lighting page: the page of every family implements it, the
// device fills it when it builds and refreshes its pages. UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "profiles/light_records.h"

namespace tr527 {

class LightPageView {
 public:
  virtual ~LightPageView() = default;
  virtual void SetPageDeviceKind(int kind) = 0;
  // The mode list (names are text ids; an item is shown only when its flag is set) and the
  // maxima of the brightness and speed sliders.
  virtual void SetLightLibraries(const std::vector<std::string>& names,
                                 const std::vector<uint8_t>& visible, int lightMax,
                                 int speedMax) = 0;
  virtual void ShowLightSetting(const LightSetting& setting) = 0;
  virtual void ShowAudioLightSetting(const AudioLightSetting& setting) = 0;
  // The keyboard's colour group list (-1: no selection).
  virtual void SelectGroup(int group) = 0;
};

}  // namespace tr527
