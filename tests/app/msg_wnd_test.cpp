// The message box closed other than by its buttons, and its fonts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QWindow>
#include <functional>

#include "app/msg_wnd.h"
#include "support/modal_guard.h"
#include "ui/control_factory.h"
#include "ui/font_set.h"
#include "ui/skin_resources.h"

namespace tr527 {
namespace {

// Registers controls and loads the skin once, before any box layout is built.
class MsgWndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::RegisterCustomControls();
    ui::SkinResources::Instance().Load();
  }
};

// Returns the first visible message box among the top-level widgets, or nullptr while none is
// open.
CMsgWnd* OpenBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<CMsgWnd*>(w); box && box->isVisible()) return box;
  return nullptr;
}

// What the window manager does when the user closes the window: a close event on the
// native window.
void WindowManagerClose(CMsgWnd* box) {
  QCloseEvent close;
  QApplication::sendEvent(box->windowHandle(), &close);
}

// Both ways of closing must end the modal call with 0, as a cancel would; the guard's callback
// closes the box while ShowMessageBox is still waiting.
TEST_F(MsgWndTest, ClosedByTheWindowManagerCountsAsCancel) {
  struct Row {
    const char* what;
    std::function<void(CMsgWnd*)> close;
  } rows[] = {
      {"window manager", WindowManagerClose},
      {"close()", [](CMsgWnd* box) { box->close(); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const test_support::ModalGuard guard(
        [&] {
          CMsgWnd* box = OpenBox();
          ASSERT_NE(box, nullptr);
          r.close(box);
        },
        3000);
    EXPECT_EQ(ShowMessageBox(nullptr, "", "message_text_22", 96, true, 1), 0);
  }
}

// The close arrives from the shown signal, as the box appears, and ShowModal must still return 0
// rather than keep waiting; the guard's empty callback only bounds the wait.
TEST_F(MsgWndTest, ClosedWhileBeingShownReturnsAtOnce) {
  CMsgWnd box;
  ASSERT_TRUE(box.Create("XML_MSG"));
  QObject::connect(&box, &CMsgWnd::shown, &box, [&box] { WindowManagerClose(&box); });
  const test_support::ModalGuard guard([] {}, 3000);
  EXPECT_EQ(box.ShowModal(), 0);
}

// The family and application font are restored before the checks, so later tests keep their fonts
// even when an expectation fails.
TEST_F(MsgWndTest, BoxBuiltAfterTheFontsWereInstalledUsesThem) {
  const QString family = ui::FontSet::Instance().Family();
  const QFont appFont = QApplication::font();
  ui::FontSet::Instance().InstallFonts("Noto Sans CJK TC Regular");
  CMsgWnd box;
  ASSERT_TRUE(box.Create("XML_MSG"));
  const QFont title = box.FindControl("MessageTitle")->font();
  ui::FontSet::Instance().InstallFonts(family);
  QApplication::setFont(appFont);
  EXPECT_EQ(title.family().toStdString(), "Noto Sans CJK TC Regular");
  // The title must take the installed family, which means the box read the font set when it was
  // built.
  EXPECT_EQ(title.pixelSize(), 16);  // font id 4; the default font is 14
}

}  // namespace
}  // namespace tr527
