/*
 * Plain value records read from and written to profile trees: DPI stages, the system options of
 * mouse, keyboard and headset, and surface-correction entries. Every number starts at zero, so a
 * record built before reading equals one read from a tree that lacks the section. Each defaulted
 * operator== compares every member, so two records are equal only when all their fields match.
 */
#pragma once
// Per-family settings records kept in profiles.

#include <cstdint>
#include <string>

namespace tr527 {

// One sensitivity stage of "DPIStages"."StageDPIs".
struct DpiStage {
  uint8_t enabled = 0;
  uint8_t xy = 0;
  // Values stored through a 16-bit cast keep only the low 16 bits, so 70000 becomes 4464.
  uint16_t x = 0;
  uint16_t y = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  // The comparison includes the colour bytes and the enabled flag, not only the sensitivity.
  friend bool operator==(const DpiStage&, const DpiStage&) = default;
};

// Mouse "SystemStages" plus "ReportStages"."StageActive".
struct MouseSystemSettings {
  uint16_t DoubleClickTime = 0;
  uint16_t MouseSpeed = 0;
  uint16_t PointerPrecision = 0;
  uint16_t ScorllPage = 0;
  uint16_t WheelScorlllinse = 0;
  uint16_t ReportRate = 0;

  friend bool operator==(const MouseSystemSettings&, const MouseSystemSettings&) = default;
};

// Keyboard "SystemStages".
struct KeyboardSystemSettings {
  uint16_t Repeat = 0;
  uint16_t RepeatDelay = 0;
  uint16_t Key6Flag = 0;
  uint16_t PollingRate = 0;
  uint16_t WFlag = 0;
  uint16_t WinFlag = 0;

  friend bool operator==(const KeyboardSystemSettings&, const KeyboardSystemSettings&) = default;
};

// Headset "SystemSetStages".
struct HeadsetSystemSettings {
  // The member names are spelled exactly as the "SystemSetStages" keys they are read from and
  // written to, so renaming a field does not rename the key.
  int32_t MagicEnable = 0;
  int32_t MagicType = 0;
  int32_t EqType = 0;
  int32_t CustomEqSeletIndex = 0;
  int32_t MicInSelect = 0;
  int32_t MicInValue = 0;
  int32_t MicMoniterSelect = 0;
  int32_t MicMoniterValue = 0;

  friend bool operator==(const HeadsetSystemSettings&, const HeadsetSystemSettings&) = default;
};

// One surface-correction entry of the mouse's "CorrectInfo".
struct CorrectEntry {
  uint8_t CorrectPixThresh = 0;
  uint8_t CorrectMinSq = 0;
  uint8_t CorrectSelect = 0;
  // CorrectName takes part in equality, so entries with equal thresholds but different names
  // differ.
  std::string CorrectName;

  friend bool operator==(const CorrectEntry&, const CorrectEntry&) = default;
};

}  // namespace tr527
