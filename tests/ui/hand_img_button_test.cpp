// CHandImgButtonUI: the delete zone (20 x 20 at 96 DPI, 30 left of the right edge and 29
// above the bottom, scaled by the DPI), what a release inside and outside it sends, and the
// zone's picture following the pointer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include "control_render.h"
#include "support/qt_print.h"
#include "ui/controls/hand_img_button_ui.h"
#include "ui/notify_pump.h"

namespace tr527::ui {
namespace {

// Enter and leave are left out, so each press and release should leave exactly one entry.
struct Recorder : INotifyUI {
  QStringList seen;
  void Notify(TNotifyUI& msg) override {
    if (msg.sType != QLatin1String(notify_type::kMouseEnter) &&
        msg.sType != QLatin1String(notify_type::kMouseLeave))
      seen << msg.sType;
  }
};

// The event carries the left button for a press or release and no button for a move. The held
// buttons are passed separately, and sendEvent delivers the event at once.
void SendMouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)),
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

TEST(HandImgButton, ReleaseInTheZoneDeletesElsewhereClicks) {
  // A 120 x 80 button: at 96 DPI the zone is x 90…109, y 51…70; at 144 DPI x 75…104,
  // y 37…66.
  struct Row {
    int dpi;
    QPoint at;
    bool deleteEnabled;
    const char* expected;
  } rows[] = {
      {96, {90, 51}, true, "click_handdelete"},
      {96, {109, 70}, true, "click_handdelete"},
      {96, {89, 60}, true, "click"},
      {96, {110, 60}, true, "click"},
      {96, {100, 50}, true, "click"},
      {96, {100, 71}, true, "click"},
      {96, {100, 60}, false, "click"},
      {144, {75, 37}, true, "click_handdelete"},
      {144, {104, 66}, true, "click_handdelete"},
      {144, {74, 50}, true, "click"},
      {144, {90, 67}, true, "click"},
      {144, {100, 60}, true, "click_handdelete"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.dpi << " dpi at " << r.at.x() << "," << r.at.y()
                                    << (r.deleteEnabled ? "" : " delete off"));
    QWidget window;
    // A fresh window and button per row keep the DPI and pressed state of one row out of the next.
    auto* button = new CHandImgButtonUI(&window);
    button->setGeometry(0, 0, 120, 80);
    button->SetDpi(r.dpi);
    // With delete off, even a point inside the zone gives a plain "click".
    button->SetDeleteEnabled(r.deleteEnabled);
    Recorder recorder;
    NotifyPump pump(&recorder);
    pump.Attach(&window);
    window.show();
    SendMouse(*button, QEvent::MouseButtonPress, r.at, Qt::LeftButton);
    // The press alone sends nothing that counts; the release decides between "click" and
    // "click_handdelete".
    EXPECT_TRUE(button->isDown());
    SendMouse(*button, QEvent::MouseButtonRelease, r.at, Qt::NoButton);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(recorder.seen, QStringList{r.expected});
  }
}

TEST(HandImgButton, ZonePictureIsHotOnlyUnderThePointer) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Writes an 8 × 8 single-colour PNG into the temporary folder and returns its path, so that the
  // zone's colour shows which picture is in use.
  const auto solid = [&](const char* name, QColor c) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(c);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
  };
  CHandImgButtonUI button;
  button.setProperty("deletenormalimage", solid("normal.png", Qt::red));
  button.setProperty("deletehotimage", solid("hot.png", Qt::green));
  button.resize(120, 80);
  button.show();
  // Taken from the control's own zone, so the test does not recompute its geometry.
  const QPoint zoneCentre = button.DeleteZone().center();
  struct Step {
    QPoint pointer;
    QColor zone;
  } steps[] = {{{10, 10}, Qt::red}, {zoneCentre, Qt::green}, {{60, 60}, Qt::red}};
  for (const Step& s : steps) {
    SendMouse(button, QEvent::MouseMove, s.pointer, Qt::NoButton);
    EXPECT_EQ(test::RenderControl(button).pixelColor(zoneCentre), s.zone)
        << "pointer at " << s.pointer.x() << "," << s.pointer.y();
  }
  SendMouse(button, QEvent::MouseMove, zoneCentre, Qt::NoButton);
  // Leaving while the pointer is over the zone also brings back the normal picture.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  EXPECT_EQ(button.DeleteImageInUse(), button.DeleteNormalImage());
}

}  // namespace
}  // namespace tr527::ui
