// The mousepad page from its shipped layout, offscreen: the ring picture bound to the pad's
// LEDs, painted by the preview, and the places left for the profile bar and lighting page.

#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <set>

#include "app/mousepad_page.h"
#include "devices/mousepad_device.h"
#include "ui/control_factory.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/mousepad_picture.h"
#include "ui/skin_loader.h"

namespace tr527 {
namespace {

TEST(MousepadPageTest, TheRingPictureShowsEveryLedOfThePad) {
  ui::RegisterCustomControls();
  ui::SkinLoader loader;
  CQuilletMousePadDevice pad;
  pad.SetLedCount(15);
  pad.SetModelName("XML/DeviceXml/mousepaddevice.xml");
  QWidget parent;
  MousepadPage page(loader, &parent, pad);
  ASSERT_NE(page.Page(), nullptr);
  EXPECT_NE(page.ProfileContainer(), nullptr);
  EXPECT_NE(page.LightControlContainer(), nullptr);
  const std::vector<int>& leds = pad.LightButtons();
  ASSERT_EQ(leds.size(), 15u);
  EXPECT_EQ(std::set<int>(leds.begin(), leds.end()).size(), 15u);  // each its own picture
  EXPECT_EQ(std::count(leds.begin(), leds.end(), -1), 0);

  parent.resize(900, 600);
  parent.show();
  pad.SetLedColour(7, PackLedColour({0x00, 0xFF, 0x00, 0xFF}));
  pad.StreamFrame();
  auto* led = page.Panel()->findChild<ui::CDeviceKeyButtonUI*>("pad_light_7");
  ASSERT_NE(led, nullptr);
  EXPECT_EQ(led->LightColour(), QColor(0x00, 0xFF, 0x00));
  pad.StopWorkers();
}

TEST(MousepadPicture, TheRingGoesClockwiseAlongTheEdgeFromTheTopLeft) {
  const double w = ui::kMousepadUnits.width(), h = ui::kMousepadUnits.height();
  std::set<std::pair<double, double>> seen;
  for (int i = 0; i < 15; ++i) {
    const QPointF c = ui::MousepadLedCentre(i, 15);
    seen.insert({c.x(), c.y()});
    const bool onEdge = c.y() < 1 || c.y() > h - 1 || c.x() < 1 || c.x() > w - 1;
    EXPECT_TRUE(onEdge) << i;
  }
  EXPECT_EQ(seen.size(), 15u);
  // Top edge left to right, then down the right side.
  EXPECT_LT(ui::MousepadLedCentre(0, 15).x(), ui::MousepadLedCentre(1, 15).x());
  EXPECT_LT(ui::MousepadLedCentre(0, 15).y(), 1.0);
  EXPECT_GT(ui::MousepadLedCentre(14, 15).y(), ui::MousepadLedCentre(0, 15).y());
  EXPECT_LT(ui::MousepadLedCentre(14, 15).x(), 1.0);  // the last one on the left side
  EXPECT_EQ(ui::MousepadLedCentre(99, 15), ui::MousepadLedCentre(14, 15));  // range-checked
}

}  // namespace
}  // namespace tr527
