#pragma once
// What the mouse's sensitivity and pointer pages offer the device model: controls found by
// name. The Qt page implements it; tests give a fake. Changes made through it raise no
// notifications.

#include <cstdint>
#include <string>
#include <vector>

namespace tr527 {

class MousePageView {
 public:
  virtual ~MousePageView() = default;
  virtual bool HasControl(const std::string& name) const = 0;
  // Sliders and number edits.
  virtual void SetRange(const std::string& name, int minimum, int maximum) = 0;
  virtual void SetValue(const std::string& name, int value) = 0;
  virtual int Value(const std::string& name) const = 0;
  virtual int Maximum(const std::string& name) const = 0;
  virtual void SetText(const std::string& name, const std::string& text) = 0;
  virtual std::string Text(const std::string& name) const = 0;
  // Options.
  virtual void SetSelected(const std::string& name, bool selected) = 0;
  virtual bool Selected(const std::string& name) const = 0;
  virtual void SetEnabled(const std::string& name, bool enabled) = 0;
  // The active stage's slider thumb stands out.
  virtual void SetSliderActive(const std::string& name, bool active) = 0;
  // Buttons: background colour 0xAARRGGBB.
  virtual void SetColour(const std::string& name, uint32_t argb) = 0;
  virtual uint32_t Colour(const std::string& name) const = 0;
  // Tab layouts: number of items, and the item shown.
  virtual int ItemCount(const std::string& /*name*/) const { return 0; }
  virtual void SelectItem(const std::string& /*name*/, int /*index*/) {}
  // Names of a container's children of class "OptionUI", in order.
  virtual std::vector<std::string> OptionChildren(const std::string& /*container*/) const {
    return {};
  }
};

}  // namespace tr527
