#pragma once
// The headset's card through ALSA's simple mixer. Only the card whose USB parent is the
// headset (0C76:1630) is ever opened.

#include <filesystem>
#include <memory>
#include <optional>

#include "audio/headset_mixer.h"

namespace tr527::audio {

// The ALSA card number of the headset: the sound card under `sysfsRoot`/class/sound whose
// device has a USB ancestor with idVendor 0c76 and idProduct 1630. None when there is none.
std::optional<int> FindHeadsetCard(const std::filesystem::path& sysfsRoot = "/sys");

// The mixer of card `card`, or null when it cannot be opened.
std::unique_ptr<HeadsetMixer> OpenAlsaHeadsetMixer(int card);

}  // namespace tr527::audio
