#pragma once
// The mouse's onboard settings block (one per device profile slot, 71 bytes at slot × 128)
// and the sensitivity scale of its information block. Plain functions: the device builds
// the block on the UI thread and sends it on its I/O worker.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "profiles/device_records.h"
#include "profiles/light_records.h"

namespace tr527 {

inline constexpr size_t kMouseBlockSize = 71;
inline constexpr uint32_t kMouseBlockStride = 128;
inline constexpr size_t kMouseStages = 5;
inline constexpr size_t kMouseStageOffset = 14;
inline constexpr size_t kMouseStageSize = 9;
using MouseBlock = std::array<uint8_t, kMouseBlockSize>;

// The device's code of a mode (a position in the default light list): the default light
// value at that position, that of position 0 for a position past the list, 0 without a list.
uint8_t DeviceCodeForMode(int mode, std::span<const int32_t> defaultLightValues);
// The first position whose default light value is `code`; the code itself when none is.
uint8_t ModeForDeviceCode(uint8_t code, std::span<const int32_t> defaultLightValues);

struct MouseBlockSource {
  uint8_t slotValue = 0;
  uint8_t value59 = 1;
  uint16_t screenWidth = 0;
  uint16_t screenHeight = 0;
  LightSetting light;
  std::vector<DpiStage> stages;
  MouseSystemSettings settings;
  int32_t activeStage = 0;
  std::vector<CorrectEntry> correct;
};
MouseBlock BuildMouseBlock(const MouseBlockSource& source,
                           std::span<const int32_t> defaultLightValues);

// What a block read from the mouse says: the lighting it runs and its active stage.
struct MouseBlockReading {
  uint8_t mode = 0;
  uint8_t brightness = 0;
  uint8_t speed = 0;
  uint8_t multicolour = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t activeStage = 0;
};
MouseBlockReading DecodeMouseBlock(const MouseBlock& block,
                                   std::span<const int32_t> defaultLightValues);

// Sensitivity scale of the information block (bytes 9-15).
struct SensorScale {
  uint16_t sensor = 0;
  uint8_t step = 0;  // DPI per slider step
  uint16_t steps = 0;
  uint16_t minimum = 0;
};
inline constexpr uint16_t kTwoRateSensor = 0x3325;
inline constexpr int kTwoRateKnee = 48;         // steps at the normal rate
inline constexpr int kTwoRateStepDpi = 200;     // DPI per step above the knee
inline constexpr int kTwoRateEditLimit = 5000;  // DPI typed up to which the normal rate holds

SensorScale ScaleFromInfo(std::span<const uint8_t> info);
int DpiFromSteps(const SensorScale& scale, int steps);
// The steps of a DPI typed into a stage's edit ("" counts as 0); values below the minimum
// count as the minimum. A scale without a step gives 0 steps.
int StepsFromDpiText(const SensorScale& scale, const std::string& text);

}  // namespace tr527
