#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>

#include "app/pointer_settings.h"

namespace tr527 {

namespace {
// With acceleration the pointer speeds up past this many pixels; without, it never does.
constexpr int kAccelThreshold = 4;
constexpr int kAccelDenominator = 10;

class X11Pointer : public PointerSettingsBackend {
 public:
  explicit X11Pointer(Display* display) : display_(display) {}
  ~X11Pointer() override { XCloseDisplay(display_); }
  X11Pointer(const X11Pointer&) = delete;
  X11Pointer& operator=(const X11Pointer&) = delete;

  const char* Name() const override { return "x11"; }

  std::optional<DesktopPointer> Read() override {
    int numerator = 0, denominator = 0, threshold = 0;
    XGetPointerControl(display_, &numerator, &denominator, &threshold);
    DesktopPointer p;
    p.speedLevel =
        denominator > 0
            ? std::clamp(static_cast<int>(std::lround(10.0 * numerator / denominator)), 1, 20)
            : 10;
    p.precision = threshold > 0;
    p.doubleClickMs = 0;  // the core protocol keeps no double-click time
    return p;
  }

  bool Write(const DesktopPointer& p) override {
    // Speed level n moves the pointer n/10 as far; acceleration sets in past the threshold,
    // or at once (a plain scale) without it.
    XChangePointerControl(display_, True, True, std::clamp(p.speedLevel, 1, 20), kAccelDenominator,
                          p.precision ? kAccelThreshold : 0);
    XSync(display_, False);
    return true;
  }

 private:
  Display* display_;
};

}  // namespace

std::unique_ptr<PointerSettingsBackend> MakeX11Pointer(const std::string& displayName) {
  Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!display) return nullptr;
  return std::make_unique<X11Pointer>(display);
}

}  // namespace tr527
