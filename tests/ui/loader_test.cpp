/*
 * Tests that a SkinWindow built from a layout id in the skin's resource table creates its
 * controls, reports user actions, timers and language switches to its Notify, and leaves program
 * changes unreported. SkinFixture writes a temporary skin folder with one layout, a resource table
 * and two language files. It points the program folder at that folder, registers the custom
 * controls, and loads the resources and English texts before any test creates a window.
 * RecordingWindow keeps every notification, so a test can clear it at a chosen point and then
 * filter the traffic by sender.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "base/environment_paths.h"
#include "support/qt_print.h"
#include "ui/control_factory.h"
#include "ui/custom_controls.h"
#include "ui/skin_resources.h"
#include "ui/skin_window.h"
#include "ui/text_catalogue.h"

namespace tr527::ui {
namespace {

// Notify keeps a copy of each notification in arrival order; InitWindow only raises a flag, so a
// test can see that Create reached it.
class RecordingWindow : public SkinWindow {
 public:
  std::vector<TNotifyUI> seen;
  bool initialised = false;
  void Notify(TNotifyUI& msg) override { seen.push_back(msg); }
  // Returns the sType of each notification from one sender, in order, so traffic from other
  // controls does not disturb a test.
  std::vector<QString> Types(const QString& sender) const {
    std::vector<QString> out;
    for (const auto& m : seen)
      if (m.senderName == sender) out.push_back(m.sType);
    return out;
  }

 protected:
  void InitWindow() override { initialised = true; }
};

// A skin folder with one layout, a resource table and two languages.
class SkinFixture : public ::testing::Test {
 protected:
  // The files are written and the program folder is redirected before
  // SkinResources::Instance().Load(), so the load sees this temporary skin and not the real one.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QDir(dir_.path()).mkpath("skin/lang");
    Write("skin/res.xml", R"(<Res><Xml id="XML_TEST" file="test.ui"/></Res>)");
    Write("skin/test.ui", R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><widget class="QWidget" name="root">
 <layout class="QVBoxLayout" name="l">
  <item><widget class="CDeviceKeyButtonUI" name="key_12"><property name="text"><string>key_text</string></property></widget></item>
  <item><widget class="circleprogress_alias" name="progress"/></item>
  <item><widget class="QLabel" name="title"><property name="text"><string>hello_text</string></property></widget></item>
  <item><widget class="QSlider" name="deng_light_slider"><property name="orientation"><enum>Qt::Horizontal</enum></property></widget></item>
  <item><widget class="QLabel" name="text_test"><property name="visible"><bool>false</bool></property></widget></item>
 </layout></widget></ui>)");
    Write("skin/lang/en.json", R"({"hello_text": "Hello", "key_text": "Key"})");
    Write("skin/lang/de.json", R"({"hello_text": "Hallo", "key_text": "Taste"})");
    SetProgramFolderOverride(dir_.path().toStdString());
    RegisterCustomControls();
    // Registered in mixed case while test.ui names the class in lower case; the first test passes
    // only if the factory matches both spellings.
    ControlFactory::Instance().RegistControl("CircleProgress_Alias",
                                             [](QWidget* p) { return new CCircleProgressUI(p); });
    ASSERT_TRUE(SkinResources::Instance().Load());
    ASSERT_TRUE(TextCatalogue::Instance().LoadLanguage("lang/en.json"));
  }
  // Clears the override so later tests do not resolve paths into a temporary directory that has
  // been removed.
  void TearDown() override { SetProgramFolderOverride(""); }
  // The path is relative to the temporary directory; std::ofstream creates no directories, so
  // "skin/lang" must already exist from the mkpath in SetUp.
  void Write(const char* rel, const char* text) {
    std::ofstream(dir_.filePath(rel).toStdString()) << text;
  }
  QTemporaryDir dir_;
};

TEST_F(SkinFixture, BuildsRegisteredCustomClassesWhateverTheirCase) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create("XML_TEST", "root"));
  EXPECT_TRUE(w.initialised);
  EXPECT_NE(w.FindControl<CDeviceKeyButtonUI>("key_12"), nullptr);
  EXPECT_NE(w.FindControl<CCircleProgressUI>("progress"), nullptr);
  EXPECT_EQ(w.FindControl("no_such_control"), nullptr);
  ASSERT_FALSE(w.seen.empty());
  EXPECT_EQ(w.seen.front().sType, "windowinit");
}

TEST_F(SkinFixture, MissingLayoutFailsCleanly) {
  RecordingWindow w;
  // The id is absent from res.xml, so Create must return false and leave the window without a
  // root.
  EXPECT_FALSE(w.Create("XML_NOT_THERE"));
  EXPECT_EQ(w.Root(), nullptr);
}

TEST_F(SkinFixture, ClickReachesTheListenerWithTheSendersName) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create("XML_TEST"));
  // Cleared after Create, so creation-time messages such as "windowinit" do not count as the
  // click's.
  w.seen.clear();
  QTest::mouseClick(w.FindControl<QPushButton>("key_12"), Qt::LeftButton);
  const auto types = w.Types("key_12");
  EXPECT_NE(std::find(types.begin(), types.end(), "click"), types.end());
}

TEST_F(SkinFixture, SliderReportsUserChangesOnly) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create("XML_TEST"));
  auto* slider = w.FindControl<QSlider>("deng_light_slider");
  w.seen.clear();
  // setValue is a change made by the program and must raise nothing; triggerAction below stands
  // for the user and must raise exactly one "valuechanged", with wParam holding the new value.
  slider->setValue(40);  // the program's own change
  EXPECT_TRUE(w.Types("deng_light_slider").empty());
  slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
  ASSERT_EQ(w.Types("deng_light_slider"), std::vector<QString>{"valuechanged"});
  EXPECT_EQ(w.seen.back().wParam, slider->value());
  w.seen.clear();
  // A drag with the handle held reports "movevaluechanged" while it moves, then one "valuechanged"
  // when the handle is released.
  slider->setSliderDown(true);
  slider->setSliderPosition(70);
  slider->setSliderDown(false);
  EXPECT_EQ(w.Types("deng_light_slider"),
            (std::vector<QString>{"movevaluechanged", "valuechanged"}));
}

TEST_F(SkinFixture, TextIdsFollowTheLanguage) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create("XML_TEST"));
  auto* title = w.FindControl<QLabel>("title");
  EXPECT_EQ(title->text(), "Hello");
  EXPECT_EQ(w.LookUpText("key_text"), "Key");
  // Loading a language is not enough on its own; ReloadText then rewrites the shown texts of the
  // tracked controls.
  ASSERT_TRUE(TextCatalogue::Instance().LoadLanguage("lang/de.json"));
  TextCatalogue::Instance().ReloadText();
  EXPECT_EQ(title->text(), "Hallo");
  EXPECT_EQ(w.FindControl<QPushButton>("key_12")->text(), "Taste");
  EXPECT_EQ(w.LookUpText("hello_text"), "Hallo");
  // An id with no entry comes back unchanged as its own text.
  EXPECT_EQ(w.LookUpText("unknown_id"), "unknown_id");
  // A literal text stays as it is across switches.
  TextCatalogue::SetPlainText(title, "R 12");
  ASSERT_TRUE(TextCatalogue::Instance().LoadLanguage("lang/en.json"));
  TextCatalogue::Instance().ReloadText();
  EXPECT_EQ(title->text(), "R 12");
}

TEST_F(SkinFixture, TimersRepeatUntilKilled) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create("XML_TEST"));
  QWidget* key = w.FindControl("key_12");
  w.seen.clear();
  // Timer id 1007 fires every 5 ms; the wait allows up to 2000 ms for two firings, which shows
  // that the timer repeats.
  ASSERT_TRUE(w.SetTimer(key, 1007, 5));
  QTRY_VERIFY_WITH_TIMEOUT(w.Types("key_12").size() >= 2, 2000);
  EXPECT_EQ(w.seen.back().sType, "timer");
  EXPECT_EQ(w.seen.back().wParam, 1007);
  EXPECT_TRUE(w.KillTimer(key, 1007));
  // The second kill finds no timer left and returns false.
  EXPECT_FALSE(w.KillTimer(key, 1007));
  const size_t count = w.seen.size();
  // A 30 ms wait spans six periods, so any timer still running would have grown the count.
  QTest::qWait(30);
  EXPECT_EQ(w.seen.size(), count);
}

}  // namespace
}  // namespace tr527::ui
