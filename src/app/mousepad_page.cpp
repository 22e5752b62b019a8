/*
 * Builds the mousepad's page from its layout, fills the picture panel with LED buttons and
 * registers itself as the device's page view. The device then paints LEDs, lists the panel's
 * children and asks for repaints through the DevicePageView methods below, which all address an
 * LED by its index in leds_. The destructor unregisters the page so the device stops calling into
 * it once it is gone.
 */
#include "app/mousepad_page.h"

#include "devices/mousepad_device.h"
#include "ui/mousepad_picture.h"
#include "ui/skin_loader.h"

namespace tr527 {

namespace {
// Upper bound on the LEDs drawn in the picture; also the count used when the device reports none.
constexpr int kPadLeds = 15;
}

MousepadPage::MousepadPage(ui::SkinLoader& loader, QWidget* parent, CQuilletMousePadDevice& device)
    : device_(device) {
  page_ = loader.LoadLayout(QStringLiteral("XML/DeviceXml/mousepaddevice.ui"), parent);
  if (!page_) return;
  panel_ = page_->findChild<ui::CSelectPanelUI*>(QStringLiteral("mousepad_device_key_light"));
  if (panel_) {
    // A device reporting 0 LEDs gets 15, one reporting 8 gets 8, and one reporting 20 is cut to 15
    // by the min below.
    const int count = device_.GetLedCount() > 0 ? device_.GetLedCount() : kPadLeds;
    ui::BuildMousepadPicture(panel_, std::min(count, kPadLeds));
    // Only direct children of the panel are collected, and their order here is the child index
    // used by PanelChildren, SetLightColour and IsPanelChildVisible.
    for (auto* led :
         panel_->findChildren<ui::CDeviceKeyButtonUI*>(QString(), Qt::FindDirectChildrenOnly))
      leds_.emplace_back(led);
  }
  // Reached even when the panel was not found; the device then sees an empty LED list.
  device_.SetPageView(this);
  device_.BindPage();
}

MousepadPage::~MousepadPage() { device_.SetPageView(nullptr); }

QWidget* MousepadPage::ProfileContainer() const {
  return page_ ? page_->findChild<QWidget*>(QStringLiteral("DeviceProfileItem")) : nullptr;
}

QWidget* MousepadPage::LightControlContainer() const {
  return page_ ? page_->findChild<QWidget*>(QStringLiteral("LightControlItem")) : nullptr;
}

std::vector<PageControl> MousepadPage::ContainerChildren() const {
  if (!panel_) return {};
  return {{"SelectPanel", panel_->objectName().toStdString(), ""}};
}

std::vector<PageControl> MousepadPage::PanelChildren(int panel) const {
  std::vector<PageControl> out;
  if (panel != 0) return out;
  for (const auto& led : leds_) {
    if (!led) {
      // A deleted LED still takes an empty slot, so the indices of the later LEDs keep matching
      // leds_.
      out.push_back({});
      continue;
    }
    out.push_back({"DeviceKeyButton", led->objectName().toStdString(),
                   led->property("userdata").toString().toStdString()});
  }
  return out;
}

ui::CDeviceKeyButtonUI* MousepadPage::Led(int child) const {
  // A negative index or one past the end gives null, and the callers then do nothing.
  if (child < 0 || static_cast<size_t>(child) >= leds_.size()) return nullptr;
  return leds_[static_cast<size_t>(child)];
}

void MousepadPage::SetLightColour(int child, uint32_t tint, uint8_t brightness, bool tintOn) {
  if (auto* led = Led(child)) led->SetLightColour(tint, brightness, tintOn);
}

bool MousepadPage::IsPanelChildVisible(int child) const {
  auto* led = Led(child);
  return led && panel_ && led->isVisibleTo(panel_);
}

// The mousepad page has no function tabs, so it never selects a tab pair.
bool MousepadPage::SelectFunctionTabs(int /*outer*/, int /*inner*/) { return false; }

void MousepadPage::RepaintKeyPanel() {
  if (panel_) panel_->update();
}

}  // namespace tr527
