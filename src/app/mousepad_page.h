#pragma once
// The mousepad's page: its picture ("mousepad_device_key_light", the ring of LEDs the
// preview paints) and the places of the profile bar ("DeviceProfileItem") and the lighting
// page ("LightControlItem"), loaded from "XML/DeviceXml/mousepaddevice.ui".

#include <QPointer>
#include <QWidget>
#include <vector>

#include "devices/device_views.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/controls/select_panel_ui.h"

namespace tr527 {

class CQuilletMousePadDevice;

namespace ui {
class SkinLoader;
}  // namespace ui

class MousepadPage : public DevicePageView {
 public:
  // Page() is null when the layout cannot be loaded.
  MousepadPage(ui::SkinLoader& loader, QWidget* parent, CQuilletMousePadDevice& device);
  ~MousepadPage() override;
  MousepadPage(const MousepadPage&) = delete;
  MousepadPage& operator=(const MousepadPage&) = delete;

  QWidget* Page() const { return page_; }
  ui::CSelectPanelUI* Panel() const { return panel_; }
  // Where the profile bar and the lighting page go.
  QWidget* ProfileContainer() const;
  QWidget* LightControlContainer() const;

  // DevicePageView.
  std::vector<PageControl> ContainerChildren() const override;
  std::vector<PageControl> PanelChildren(int panel) const override;
  void SetLightColour(int child, uint32_t tint, uint8_t brightness, bool tintOn) override;
  bool IsPanelChildVisible(int child) const override;
  bool SelectFunctionTabs(int outer, int inner) override;
  void RepaintKeyPanel() override;

 private:
  ui::CDeviceKeyButtonUI* Led(int child) const;

  CQuilletMousePadDevice& device_;
  QPointer<QWidget> page_;
  QPointer<ui::CSelectPanelUI> panel_;
  std::vector<QPointer<ui::CDeviceKeyButtonUI>> leds_;
};

}  // namespace tr527
