#pragma once
// The window scale chosen from the monitor: large monitors get 144 DPI, others 96.

namespace tr527 {

inline int DpiForMonitor(int width, int height) {
  return (width > 1500 && height > 960) ? 144 : 96;
}

}  // namespace tr527
