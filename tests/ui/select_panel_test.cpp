// CSelectPanelUI: area selection over its key pictures by dragging, on the panel or
// starting on a key, and what a click without a drag leaves alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "support/qt_print.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/controls/select_panel_ui.h"
#include "ui/notify_pump.h"

namespace tr527::ui {
namespace {

struct Recorder : INotifyUI {
  int selectEnds = 0;
  void Notify(TNotifyUI& msg) override {
    if (msg.sType == QLatin1String("click_select_end")) ++selectEnds;
  }
};

void SendMouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)),
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

// A panel with a row of five 40 x 40 keys at x = 10, 60, 110, 160, 210 (y 10…49).
class SelectPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    panel_.resize(300, 120);
    for (int i = 0; i < 5; ++i) {
      auto* key = new CDeviceKeyButtonUI(&panel_);
      key->setObjectName(QStringLiteral("key_%1").arg(i));
      key->setGeometry(10 + 50 * i, 10, 40, 40);
    }
    pump_.Attach(&panel_);
    panel_.show();
  }
  void Drag(QWidget& on, QPoint from, QPoint to) {
    SendMouse(on, QEvent::MouseButtonPress, from, Qt::LeftButton);
    SendMouse(on, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    SendMouse(on, QEvent::MouseMove, to, Qt::LeftButton);
    SendMouse(on, QEvent::MouseButtonRelease, to, Qt::NoButton);
  }

  CSelectPanelUI panel_;
  Recorder recorder_;
  NotifyPump pump_{&recorder_};
};

TEST_F(SelectPanel, ADragMarksExactlyTheKeysItTouchesAndASecondDragClearsThem) {
  // From below the row, across keys 1, 2 and 3 only.
  Drag(panel_, {70, 100}, {170, 45});
  EXPECT_EQ(panel_.AreaSelectedNames(), (QStringList{"key_1", "key_2", "key_3"}));
  EXPECT_EQ(recorder_.selectEnds, 1);
  EXPECT_EQ(panel_.SelectionRect(), QRect(QPoint(70, 45), QPoint(170, 100)));
  Drag(panel_, {200, 110}, {290, 30});
  EXPECT_EQ(panel_.AreaSelectedNames(), QStringList{"key_4"});
  EXPECT_EQ(recorder_.selectEnds, 2);
}

TEST_F(SelectPanel, AClickWithoutAMoveSendsNothingAndKeepsTheSelection) {
  Drag(panel_, {5, 5}, {55, 55});
  ASSERT_EQ(panel_.AreaSelectedNames(), QStringList{"key_0"});
  SendMouse(panel_, QEvent::MouseButtonPress, {280, 100}, Qt::LeftButton);
  SendMouse(panel_, QEvent::MouseButtonRelease, {280, 100}, Qt::NoButton);
  EXPECT_EQ(recorder_.selectEnds, 1);
  EXPECT_EQ(panel_.AreaSelectedNames(), QStringList{"key_0"});
  EXPECT_FALSE(panel_.ButtonDown());
  EXPECT_FALSE(panel_.Dragging());
}

TEST_F(SelectPanel, ADragStartedOnAKeySelectsAndAClickOnAKeyDoesNot) {
  auto* key2 = panel_.findChild<CDeviceKeyButtonUI*>("key_2");
  ASSERT_TRUE(key2);
  // From the middle of key 2 to the right edge of key 4, in key 2's coordinates.
  Drag(*key2, {20, 20}, {170, 20});
  EXPECT_EQ(panel_.AreaSelectedNames(), (QStringList{"key_2", "key_3", "key_4"}));
  EXPECT_EQ(recorder_.selectEnds, 1);
  // A click with a jitter of a pixel is a click.
  SendMouse(*key2, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
  SendMouse(*key2, QEvent::MouseMove, {21, 20}, Qt::LeftButton);
  SendMouse(*key2, QEvent::MouseButtonRelease, {21, 20}, Qt::NoButton);
  EXPECT_EQ(recorder_.selectEnds, 1);
  EXPECT_EQ(panel_.AreaSelectedNames(), (QStringList{"key_2", "key_3", "key_4"}));
}

TEST_F(SelectPanel, ADisabledPanelSelectsNothing) {
  panel_.setEnabled(false);
  Drag(panel_, {5, 5}, {290, 100});
  EXPECT_TRUE(panel_.AreaSelectedNames().isEmpty());
  EXPECT_EQ(recorder_.selectEnds, 0);
}

}  // namespace
}  // namespace tr527::ui
