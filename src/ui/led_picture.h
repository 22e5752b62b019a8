#pragma once
// The picture of one LED of a device (mouse flanks, mousepad ring): a rounded strip in the
// LED's colour, dark when it is off. A "DeviceKeyButton" to the device, which paints it.

#include "ui/controls/device_key_button_ui.h"

namespace tr527::ui {

class LedPicture : public CDeviceKeyButtonUI {
 public:
  explicit LedPicture(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tr527::ui
