// The mouse page from its shipped layout, offscreen, bound to a mouse on the simulator:
// what the page shows for the mouse's scale and what a change on it sends.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QWidget>
#include <algorithm>

#include "app/mouse_page.h"
#include "devices/mouse_device.h"
#include "sim/sim_test_support.h"
#include "ui/control_factory.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/skin_loader.h"

namespace tr527 {
namespace {

using sim::Family;
using sim::LinkKind;

// Plugs a simulated mouse by cable, opens its command interface and marks the channel open. It
// then builds the page, adopts the tables read from the device and sets two stages. RefreshPages
// comes after both, so the page shows those values.
TEST(MousePageTest, ShowsTheMousesStagesAndSendsASliderChange) {
  sim::testing::TempBus bus;
  // An empty folder means the temporary bus could not be made, and the simulator would have
  // nowhere to run.
  ASSERT_FALSE(bus.folder().empty());
  sim::Simulator simulator(bus.folder());
  sim::SimDevice& device = simulator.device(Family::kMouse);
  ASSERT_TRUE(device.Plug(LinkKind::kCable));
  CQuilletMouseDevice mouse;
  auto& ch = mouse.CommandChannel();
  ASSERT_TRUE(ch.WiredLink().Open(
      sim::testing::InterfacePath(device, LinkKind::kCable, sim::testing::kCommandCollection), true,
      true));
  ch.SetWirelessMode(1);
  ch.SetOpen(true);

  ui::RegisterCustomControls();
  ui::SkinLoader loader;
  QWidget parent;
  MousePage page(loader, &parent, mouse);
  ASSERT_NE(page.Page(), nullptr);
  const std::optional<MouseTables> tables = mouse.ReadDeviceTables();
  ASSERT_TRUE(tables);
  mouse.AdoptTables(*tables);
  // The second stage's 0,255,0 shows up below as opaque green, 0xFF00FF00.
  mouse.SetStageList({{1, 0, 15, 15, 255, 0, 0}, {1, 0, 52, 52, 0, 255, 0}});
  mouse.RefreshPages();

  auto* slider = page.Page()->findChild<QSlider*>("DPI_slider_0");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->maximum(), 84);
  EXPECT_EQ(slider->value(), 15);
  EXPECT_EQ(page.Page()->findChild<QLineEdit*>("DPI_edit_0")->text(), "1600");
  // For the first stage, (x+1)*100 gives 1600 for 15, and later 3200 for 31; the second stage's 52
  // instead shows 5700, not 5300.
  EXPECT_EQ(page.Page()->findChild<QLineEdit*>("DPI_edit_1")->text(), "5700");  // two-rate
  EXPECT_EQ(page.Colour("DPI_color_option_1"), 0xFF00FF00u);

  slider->setValue(31);  // a click on the groove
  // DrainIo waits for the queued write, so the write result and the simulator's memory can be
  // checked.
  mouse.DrainIo();
  EXPECT_EQ(page.Page()->findChild<QLineEdit*>("DPI_edit_0")->text(), "3200");
  EXPECT_EQ(mouse.GetStageList()[0].x, 31);
  EXPECT_EQ(mouse.LastWriteResult(), 1);
  // Settings byte 14+2 holds the first stage's new value.
  EXPECT_EQ(device.Bytes(sim::Memory::kSettings)[14 + 2], 31);

  // A report-rate option: only the chosen one stays selected.
  page.Page()->findChild<QRadioButton*>("polling_rate_option_3")->click();
  mouse.DrainIo();
  // Settings byte 11 takes the chosen option's index.
  EXPECT_EQ(device.Bytes(sim::Memory::kSettings)[11], 3);
  EXPECT_FALSE(page.Page()->findChild<QRadioButton*>("polling_rate_option_0")->isChecked());
  // Workers are stopped before the mouse goes out of scope.
  mouse.StopWorkers();
}

// Runs once with a known KDE Wayland session and once with an empty one. Each run builds a mouse
// with 11 keys and 15 LEDs from its layout and checks four things: every key and LED got a picture
// button, a frame streamed after LED 4 is set to red reaches light_0_4, the setting tabs follow
// their options, and the desktop settings entry is hidden only when the desktop is unknown.
TEST(MousePageTest, ThePictureShowsTheMousesLedsAndTheTabsFollowTheirOptions) {
  ui::RegisterCustomControls();
  ui::SkinLoader loader;
  for (const SessionInfo& session : {SessionInfo{"KDE", "", "wayland-0"}, SessionInfo{}}) {
    CQuilletMouseDevice mouse;
    mouse.SetKeyCount(11);
    mouse.SetLedCount(15);
    mouse.SetModelName("XML/DeviceXml/mousedevice.xml");
    QWidget parent;
    MousePage page(loader, &parent, mouse, nullptr, session);
    ASSERT_NE(page.Page(), nullptr);
    for (int k = 0; k < 11; ++k) EXPECT_GE(mouse.KeyButtons()[k], 0) << k;
    const std::vector<int>& leds = mouse.LightZeroButtons();
    ASSERT_EQ(leds.size(), 15u);
    EXPECT_EQ(std::count(leds.begin(), leds.end(), -1), 0);
    EXPECT_GE(mouse.LogoButton(), 0);

    parent.resize(900, 600);
    parent.show();
    mouse.SetLedColour(4, PackLedColour({0xFF, 0x00, 0x00, 0xFF}));
    mouse.StreamFrame();
    auto* led = page.Panel()->findChild<ui::CDeviceKeyButtonUI*>("light_0_4");
    ASSERT_NE(led, nullptr);
    EXPECT_EQ(led->LightColour(), QColor(0xFF, 0x00, 0x00));

    auto* tabs = page.Page()->findChild<QStackedWidget*>("mouse_device_seting_layout");
    page.Page()->findChild<QRadioButton*>("mouse_device_seting_option_1")->click();
    EXPECT_EQ(tabs->currentIndex(), 1);
    page.Page()->findChild<QRadioButton*>("mouse_device_seting_option_0")->click();
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_FALSE(
        page.Page()->findChild<QRadioButton*>("mouse_device_seting_option_1")->isChecked());

    // The desktop's own settings programs are offered only where we know them.
    const bool known = !session.currentDesktop.empty();
    EXPECT_EQ(page.Page()->findChild<QWidget*>("windowdeviceset_1")->isHidden(), !known);
    mouse.StopWorkers();
  }
}

}  // namespace
}  // namespace tr527
