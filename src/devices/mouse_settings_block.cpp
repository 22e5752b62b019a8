/*
 * Packs the host's lighting, DPI stages, report rate, screen size and correction choice into the
 * 71-byte mouse settings block, and reads the lighting and active stage back from a block. It also
 * turns slider steps into DPI, and typed DPI into steps, using the scale found in the information
 * block. Mode positions and device codes are mapped through the same default light value list in
 * both directions, so building and decoding agree only when the same list is passed to both.
 * Sixteen-bit fields are stored low byte first.
 */
#include "devices/mouse_settings_block.h"

#include <algorithm>
#include <charconv>

namespace tr527 {

namespace {
// Low byte at `at`, high byte at `at + 1`. The fixed offsets used below end at byte 63, inside the
// 71 bytes.
void PutU16(MouseBlock& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
}  // namespace

// A negative mode or one past the list falls back to position 0, and only the low 8 bits are sent.
// For example, with values {3, 7, 9}, mode 5 gives 3.
uint8_t DeviceCodeForMode(int mode, std::span<const int32_t> values) {
  if (values.empty()) return 0;
  const size_t at = mode >= 0 && static_cast<size_t>(mode) < values.size() ? size_t(mode) : 0;
  return static_cast<uint8_t>(values[at] & 0xFF);
}

// The search stops at 256 positions so that the index fits a byte. With values {3, 7, 9}, code 7
// gives 1 and code 4 gives 4 back unchanged.
uint8_t ModeForDeviceCode(uint8_t code, std::span<const int32_t> values) {
  for (size_t i = 0; i < values.size() && i < 256; ++i)
    if (values[i] == code) return static_cast<uint8_t>(i);
  return code;
}

// Bytes 9, 10 and 13, and 66 to 70, stay zero. Stages past the fifth are ignored, and absent
// stages leave their 9 bytes zero.
MouseBlock BuildMouseBlock(const MouseBlockSource& s, std::span<const int32_t> values) {
  MouseBlock b{};
  b[0] = s.slotValue;
  b[1] = DeviceCodeForMode(s.light.SelectItem, values);
  b[2] = s.light.Light;
  // The page speed is inverted, and anything above 4 counts as 4. For example, speed 1 is sent as
  // 3.
  b[3] = static_cast<uint8_t>(4 - std::min<int>(s.light.Speed, 4));
  b[4] = s.light.Fx;
  b[5] = s.light.MultiColor;
  b[6] = s.light.Red;
  b[7] = s.light.Green;
  b[8] = s.light.Blue;
  b[11] = static_cast<uint8_t>(s.settings.ReportRate & 0xFF);
  b[12] = static_cast<uint8_t>(s.activeStage);
  for (size_t k = 0; k < kMouseStages && k < s.stages.size(); ++k) {
    const DpiStage& st = s.stages[k];
    // Stage k starts at 14 + 9k, so stage 4 starts at 50 and its blue byte is 58.
    const size_t at = kMouseStageOffset + kMouseStageSize * k;
    b[at] = st.enabled;
    b[at + 1] = st.xy;
    PutU16(b, at + 2, st.x);
    PutU16(b, at + 4, st.y);
    b[at + 6] = st.red;
    b[at + 7] = st.green;
    b[at + 8] = st.blue;
  }
  b[59] = s.value59;
  PutU16(b, 60, s.screenWidth);
  PutU16(b, 62, s.screenHeight);
  // The first entry with a non-zero CorrectSelect supplies bytes 64 and 65. With none selected,
  // both stay zero.
  const auto chosen = std::find_if(s.correct.begin(), s.correct.end(),
                                   [](const CorrectEntry& e) { return e.CorrectSelect != 0; });
  if (chosen != s.correct.end()) {
    b[64] = chosen->CorrectMinSq;
    b[65] = chosen->CorrectPixThresh;
  }
  return b;
}

MouseBlockReading DecodeMouseBlock(const MouseBlock& b, std::span<const int32_t> values) {
  MouseBlockReading r;
  r.mode = ModeForDeviceCode(b[1], values);
  r.brightness = b[2];
  // A speed byte above 4 is not one the page offers: the slowest.
  r.speed = static_cast<uint8_t>(4 - std::min<int>(b[3], 4));
  r.multicolour = b[5];
  r.red = b[6];
  r.green = b[7];
  r.blue = b[8];
  r.activeStage = b[12];
  return r;
}

// Information shorter than 16 bytes gives an all-zero scale, and StepsFromDpiText turns that into
// 0 steps.
SensorScale ScaleFromInfo(std::span<const uint8_t> info) {
  SensorScale s;
  if (info.size() < 16) return s;
  s.sensor = static_cast<uint16_t>(info[9] | info[10] << 8);
  s.step = info[11];
  s.steps = static_cast<uint16_t>(info[12] | info[13] << 8);
  s.minimum = static_cast<uint16_t>(info[14] | info[15] << 8);
  return s;
}

// For example, step 50, minimum 100 and 10 steps give 600. On the two-rate sensor with step 100,
// 50 steps give 4800 + 400 + 100 = 5300.
int DpiFromSteps(const SensorScale& s, int steps) {
  if (s.sensor == kTwoRateSensor && steps > kTwoRateKnee)
    return s.step * kTwoRateKnee + (steps - kTwoRateKnee) * kTwoRateStepDpi + s.minimum;
  return s.step * steps + s.minimum;
}

int StepsFromDpiText(const SensorScale& s, const std::string& text) {
  long long v = 0;
  const char* first = text.data();
  while (first != text.data() + text.size() && *first == ' ') ++first;
  // Parsing stops at the first non-digit, so "800 dpi" reads as 800.
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
  if (ec != std::errc{} || first == end) v = 0;
  v = std::clamp<long long>(v, s.minimum, 1'000'000);
  // A mouse that reports no step has no steps to choose from: its minimum.
  if (s.step == 0) return 0;
  long long steps;
  if (s.sensor == kTwoRateSensor && v > kTwoRateEditLimit) {
    // The inverse of the two-rate scale, so that a typed value shows again as typed.
    const long long above = v - s.minimum - int64_t{s.step} * kTwoRateKnee;
    // Take step 100 and minimum 100: 5300 gives above = 400 and 50 steps, which DpiFromSteps turns
    // back into 5300.
    steps = above <= 0 ? (v - s.minimum) / s.step : kTwoRateKnee + above / kTwoRateStepDpi;
  } else {
    // This rounds down to whole steps. For example, step 50, minimum 100 and "625" give 10 steps,
    // which is 600.
    steps = (v - s.minimum) / s.step;
  }
  // The result is capped at the scale's step count when it has one, and never goes below 0.
  if (s.steps > 0) steps = std::min<long long>(steps, s.steps);
  return static_cast<int>(std::max<long long>(steps, 0));
}

}  // namespace tr527
