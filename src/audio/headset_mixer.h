#pragma once
// The headset's hardware levels: microphone capture level and switch, and monitoring (side
// tone) through the card's microphone playback level and switch. Levels are 0.0 … 1.0.

#include <optional>

namespace tr527::audio {

struct MixerRange {
  long minimum = 0;
  long maximum = 0;
  long step = 1;
};

class HeadsetMixer {
 public:
  virtual ~HeadsetMixer() = default;
  virtual std::optional<MixerRange> CaptureRange() = 0;
  virtual std::optional<double> CaptureLevel() = 0;
  virtual bool SetCaptureLevel(double level) = 0;
  virtual std::optional<bool> CaptureMuted() = 0;
  virtual bool SetCaptureMuted(bool muted) = 0;
  // None when the card has no monitoring path.
  virtual std::optional<MixerRange> MonitorRange() = 0;
  virtual std::optional<double> MonitorLevel() = 0;
  virtual bool SetMonitorLevel(double level) = 0;
  virtual std::optional<bool> MonitorMuted() = 0;
  virtual bool SetMonitorMuted(bool muted) = 0;
};

}  // namespace tr527::audio
