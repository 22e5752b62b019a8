// CDeviceKeyButtonUI: its light follows the previews' tint (red | blue << 8 | green << 16)
// and brightness, nothing of it shows with the tint off, the attributes of its layouts, and
// a double click sends "dbclick".
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "control_render.h"
#include "support/qt_print.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/notify_pump.h"

namespace tr527::ui {
namespace {

// Whether some pixel of the key's picture is clearly red, green or blue (the key's own cap
// and legend are grey).
struct Tinted {
  bool red = false, green = false, blue = false;
};
Tinted TintedPixels(const QImage& image) {
  Tinted t;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      t.red |= c.red() > c.green() + 50 && c.red() > c.blue() + 50;
      t.green |= c.green() > c.red() + 50 && c.green() > c.blue() + 50;
      t.blue |= c.blue() > c.red() + 50 && c.blue() > c.green() + 50;
    }
  }
  return t;
}

TEST(DeviceKeyButton, LightFollowsTintAndBrightnessAndIsAbsentWithTintOff) {
  struct Row {
    uint32_t tint;
    uint8_t brightness;
    bool tintOn;
    QColor light;  // LightColour()
    bool redShows, greenShows, blueShows;
  } rows[] = {
      // red 255, blue 0, green 0
      {0x0000FF, 255, true, QColor(255, 0, 0), true, false, false},
      // blue 255 is bits 8-15, green 255 bits 16-23
      {0x00FF00, 255, true, QColor(0, 0, 255), false, false, true},
      {0xFF0000, 255, true, QColor(0, 255, 0), false, true, false},
      {0x0000FF, 128, true, QColor(128, 0, 0), true, false, false},
      // tint off: whatever the colour, no light is drawn
      {0x0000FF, 255, false, QColor(255, 0, 0), false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << r.tint << " " << int{r.brightness} << (r.tintOn ? " on" : " off"));
    CDeviceKeyButtonUI key;
    key.resize(40, 40);
    key.setText("A");
    key.SetLightColour(r.tint, r.brightness, r.tintOn);
    EXPECT_EQ(key.LightColour(), r.light);
    const Tinted t = TintedPixels(test::RenderControl(key));
    EXPECT_EQ(t.red, r.redShows);
    EXPECT_EQ(t.green, r.greenShows);
    EXPECT_EQ(t.blue, r.blueShows);
  }
}

TEST(DeviceKeyButton, DefaultsAndLayoutAttributes) {
  CDeviceKeyButtonUI key;
  EXPECT_FALSE(key.TintOn());
  EXPECT_EQ(key.TintColour(), 255u);
  EXPECT_EQ(key.Brightness(), 200);
  EXPECT_TRUE(key.KeySetImageHidden());
  EXPECT_TRUE(key.KeyUnsetImageHidden());
  EXPECT_FALSE(key.IsAreaSelected());
  EXPECT_EQ(key.GmNameColourValue(), 0xFF000000u);
  key.setProperty("gmnametextcolor", "#FF112233");
  EXPECT_EQ(key.GmNameColourValue(), 0xFF112233u);
  key.setProperty("gmnametextcolor", "00AA00");
  EXPECT_EQ(key.GmNameColourValue(), 0x00AA00u);
  key.setProperty("gmnametextcolor", "not a colour");
  EXPECT_EQ(key.GmNameColourValue(), 0x00AA00u);
  key.setProperty("lightimage", "light.svg");
  EXPECT_EQ(key.LightImage(), "light.svg");
}

TEST(DeviceKeyButton, DoubleClickSendsDbclickOnlyWhenEnabled) {
  struct Recorder : INotifyUI {
    QStringList seen;
    void Notify(TNotifyUI& msg) override {
      if (msg.sType == QLatin1String("dbclick")) seen << msg.senderName;
    }
  } recorder;
  QWidget window;
  auto* key = new CDeviceKeyButtonUI(&window);
  key->setObjectName("key_7");
  key->resize(40, 40);
  NotifyPump pump(&recorder);
  pump.Attach(&window);
  window.show();
  auto doubleClick = [&] {
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(20, 20), key->mapToGlobal(QPointF(20, 20)),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(key, &e);
  };
  doubleClick();
  EXPECT_EQ(recorder.seen, QStringList{"key_7"});
  EXPECT_TRUE(key->isDown());
  key->setEnabled(false);
  doubleClick();
  EXPECT_EQ(recorder.seen, QStringList{"key_7"});
}

}  // namespace
}  // namespace tr527::ui
