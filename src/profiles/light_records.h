#pragma once
// Lighting records kept in profiles; shared by the documents, the device models and the
// effect engine.

#include <cstdint>

namespace tr527 {

// Section "LightInfo".
struct LightSetting {
  uint8_t SelectItem = 0;
  uint8_t Light = 0;
  uint8_t Speed = 0;
  uint8_t Fx = 0;
  uint8_t MultiColor = 0;
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  uint8_t ZZCCLedMode = 0;
  uint8_t CustomGroup = 0;
  uint8_t OldLedmode = 0;

  friend bool operator==(const LightSetting&, const LightSetting&) = default;
};

// Section "AudioLightInfo": music lighting of the keyboard.
struct AudioLightSetting {
  uint8_t AudioMode = 0;
  uint8_t BkColorR = 0;
  uint8_t BkColorG = 0;
  uint8_t BkColorB = 0;
  uint8_t FgColorR = 0;
  uint8_t FgColorG = 0;
  uint8_t FgColorB = 0;
  uint8_t SevenColorFlags = 0;  // "7ColorFlags"
  uint8_t ColorTypeFlags = 0;

  friend bool operator==(const AudioLightSetting&, const AudioLightSetting&) = default;
};

// One element of "LightList": the effect of one LED on top of the main effect.
struct LightAreaEntry {
  uint8_t mode = 0;
  uint8_t brightness = 0;
  uint8_t speed = 0;
  uint8_t direction = 0;
  uint8_t multicolour = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t present = 0;  // 0 for a null element

  friend bool operator==(const LightAreaEntry&, const LightAreaEntry&) = default;
};

// One step of a custom light effect file ("LEDEffectList").
struct LedEffectStep {
  uint8_t mode = 0;
  uint8_t brightness = 0;
  uint8_t speed = 0;
  uint8_t direction = 0;
  uint8_t multicolour = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  int32_t Time = 0;
  int32_t Cyle = 0;

  friend bool operator==(const LedEffectStep&, const LedEffectStep&) = default;
};

}  // namespace tr527
