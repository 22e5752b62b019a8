// Window-level behaviour of layout windows: moving by the caption, fonts of windows built
// after the font set was installed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "support/qt_print.h"
#include "ui/font_set.h"
#include "ui/skin_window.h"

namespace tr527::ui {
namespace {

// A 300 × 200 root with zero left and top margins. A caption strip fixed at 40 pixels high holds a
// label with fontId 4, and below it is a body label with fontId 50; fontId is a dynamic property,
// as stdset="0" marks.
constexpr const char* kLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><widget class="QWidget" name="root">
 <property name="minimumSize"><size><width>300</width><height>200</height></size></property>
 <layout class="QVBoxLayout" name="l">
  <property name="leftMargin"><number>0</number></property>
  <property name="topMargin"><number>0</number></property>
  <item><widget class="QWidget" name="caption">
   <property name="minimumSize"><size><width>0</width><height>40</height></size></property>
   <property name="maximumSize"><size><width>16777215</width><height>40</height></size></property>
   <layout class="QHBoxLayout" name="cl"><item><widget class="QLabel" name="title">
    <property name="fontId" stdset="0"><number>4</number></property>
   </widget></item></layout>
  </widget></item>
  <item><widget class="QLabel" name="body">
   <property name="fontId" stdset="0"><number>50</number></property>
  </widget></item>
 </layout></widget></ui>)";

// Writes kLayout to a temporary file that each test creates its window from.
class SkinWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QFile f(dir_.filePath("w.ui"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The QFile is closed by its destructor at the end of SetUp, so the data is written out before
    // a test reads the file.
    f.write(kLayout);
  }
  QString Layout() const { return dir_.filePath("w.ui"); }
  QTemporaryDir dir_;
};

// Each row is built on a fresh window; the columns give the answer of the stubbed system move, how
// many system moves must start, and whether the window must then move itself.
TEST_F(SkinWindowTest, CaptionPressHandsTheMoveToTheWindowSystem) {
  struct Row {
    const char* what;
    const char* control;
    bool systemMoves;    // what the window system answers
    int expectedCalls;   // system moves started
    bool windowFollows;  // the window moves itself with the pointer
  } rows[] = {
      {"caption, system moves", "caption", true, 1, false},
      {"label on the caption", "title", true, 1, false},
      {"caption, system cannot", "caption", false, 1, true},
      {"body", "body", true, 0, false},
  };
  for (const Row& r : rows) {
    SkinWindow w;
    ASSERT_TRUE(w.Create(Layout()));
    int calls = 0;
    QWindow* seen = nullptr;
    // The stub counts its calls, records the native handle it was given and answers with the row's
    // value.
    w.SetSystemMove([&](QWindow* handle) {
      ++calls;
      seen = handle;
      return r.systemMoves;
    });
    w.move(100, 100);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QPoint start = w.pos();
    QWidget* target = w.FindControl(r.control);
    ASSERT_NE(target, nullptr) << r.control;
    // A press at (5, 5) and a move to (45, 25) drag 40 pixels right and 20 down. Only a press on
    // the caption or its label starts a system move; if the system declines, the window must
    // follow the pointer by itself.
    QTest::mousePress(target, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(target, QPoint(45, 25));
    QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(45, 25));
    EXPECT_EQ(calls, r.expectedCalls) << r.what;
    if (calls) {
      EXPECT_EQ(seen, w.windowHandle()) << r.what;
    }
    EXPECT_EQ(w.pos() != start, r.windowFollows) << r.what;
  }
}

// Fonts are applied when a tree is built, not only to what existed at InstallFonts.
TEST_F(SkinWindowTest, WindowBuiltLaterGetsTheInstalledFonts) {
  // The family and the application font are saved here and restored before any check, so a failed
  // expectation does not leave the other fonts in use for later tests.
  const QString family = FontSet::Instance().Family();
  const QFont appFont = QApplication::font();
  FontSet::Instance().InstallFonts("Noto Sans Thai");
  SkinWindow w;
  ASSERT_TRUE(w.Create(Layout()));
  const QFont title = w.FindControl("title")->font();
  const QFont body = w.FindControl("body")->font();
  FontSet::Instance().InstallFonts(family);
  QApplication::setFont(appFont);
  // The expected pixel sizes and weight are what FontSet gives fontIds 4 and 50 under this family.
  EXPECT_EQ(title.family(), "Noto Sans Thai");
  EXPECT_EQ(title.pixelSize(), 16);
  EXPECT_EQ(body.family(), "Noto Sans Thai");
  EXPECT_EQ(body.pixelSize(), 18);
  EXPECT_TRUE(body.bold());
}

}  // namespace
}  // namespace tr527::ui
