// The message box closed other than by its buttons, and its fonts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "app/msg_wnd.h"
#include "ui/control_factory.h"
#include "ui/font_set.h"
#include "ui/skin_resources.h"

namespace tr527 {
namespace {

class MsgWndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::RegisterCustomControls();
    ui::SkinResources::Instance().Load();
  }
};

CMsgWnd* FindBox(bool visibleOnly) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<CMsgWnd*>(w); box && (box->isVisible() || !visibleOnly))
      return box;
  return nullptr;
}

// What the window manager does when the user closes the window: a close event on the
// native window.
void WindowManagerClose(CMsgWnd* box) {
  QCloseEvent close;
  QApplication::sendEvent(box->windowHandle(), &close);
}

TEST_F(MsgWndTest, ClosedByTheWindowManagerCountsAsCancel) {
  struct Row {
    const char* what;
    std::function<void(CMsgWnd*)> close;
  } rows[] = {
      {"window manager", WindowManagerClose},
      {"close()", [](CMsgWnd* box) { box->close(); }},
  };
  for (const Row& r : rows) {
    bool closed = false;
    QTimer::singleShot(0, [&] {
      if (CMsgWnd* box = FindBox(true)) {
        r.close(box);
        closed = true;
      }
    });
    // Should the close go unanswered, confirm after a while (on the box even if the close
    // hid it) so the test ends, and fails.
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] {
      if (CMsgWnd* box = FindBox(false)) box->FindControl<QPushButton>("confirm_btn")->click();
    });
    fallback.start(3000);
    EXPECT_EQ(ShowMessageBox(nullptr, "", "message_text_22", 96, true, 1), 0) << r.what;
    EXPECT_TRUE(closed) << r.what;
    EXPECT_TRUE(fallback.isActive()) << r.what << ": the box did not return on close";
  }
}

TEST_F(MsgWndTest, ClosedWhileBeingShownReturnsAtOnce) {
  CMsgWnd box;
  ASSERT_TRUE(box.Create("XML_MSG"));
  QObject::connect(&box, &CMsgWnd::shown, &box, [&box] { WindowManagerClose(&box); });
  QTimer fallback;
  fallback.setSingleShot(true);
  QObject::connect(&fallback, &QTimer::timeout, &box,
                   [&box] { box.FindControl<QPushButton>("confirm_btn")->click(); });
  fallback.start(3000);
  EXPECT_EQ(box.ShowModal(), 0);
  EXPECT_TRUE(fallback.isActive());
}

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
  EXPECT_EQ(title.pixelSize(), 16);  // font id 4; the default font is 14
}

}  // namespace
}  // namespace tr527
