#pragma once
// The DPI values a skinned window is laid out for; anything else falls back to 96 with the
// window's own debug text.

#include "base/debug_channel.h"

namespace tr527::ui {

inline int CheckedWindowDpi(int dpi, const char* errorText) {
  switch (dpi) {
    case 48:
    case 72:
    case 96:
    case 120:
    case 144:
    case 168:
    case 192:
      return dpi;
    default:
      DebugOutput(errorText);
      return 96;
  }
}

}  // namespace tr527::ui
