// CWndUI keeps its hosted window on the control: placed on every move or resize (its own
// or a parent's) and shown or hidden with it.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "ui/controls/wnd_ui.h"

namespace tr527::ui {
namespace {

TEST(WndUI, ChildWindowFollowsTheControlAndItsParents) {
  QWidget window;
  window.resize(400, 300);
  auto* panel = new QWidget(&window);
  panel->setGeometry(20, 30, 300, 200);
  auto* host = new CWndUI(panel);
  host->setGeometry(10, 15, 100, 50);
  auto* hostParent = new QWidget(&window);  // elsewhere in the window
  hostParent->setGeometry(5, 5, 390, 290);
  auto* hosted = new QWidget(hostParent);
  window.show();
  host->Attach(hosted);

  const auto expected = [&] {
    return QRect(hostParent->mapFrom(&window, host->mapTo(&window, QPoint())), host->size());
  };
  EXPECT_EQ(hosted->geometry(), QRect(25, 40, 100, 50));
  EXPECT_TRUE(hosted->isVisible());

  host->setGeometry(40, 20, 120, 60);
  EXPECT_EQ(hosted->geometry(), expected());
  panel->move(60, 70);  // only a parent moves
  EXPECT_EQ(hosted->geometry(), expected());
  EXPECT_EQ(hosted->geometry().topLeft(), QPoint(95, 85));

  host->hide();
  EXPECT_FALSE(hosted->isVisible());
  host->show();
  EXPECT_TRUE(hosted->isVisible());
  panel->hide();  // hidden through a parent
  EXPECT_FALSE(hosted->isVisible());
}

TEST(WndUI, OwnWindowIsPlacedOnTheScreenWithoutActivation) {
  QWidget window;
  window.setGeometry(100, 80, 400, 300);
  auto* host = new CWndUI(&window);
  host->setGeometry(10, 20, 100, 50);
  auto hosted = std::make_unique<QWidget>();
  window.show();
  host->Attach(hosted.get());
  EXPECT_TRUE(hosted->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(hosted->isVisible());
  EXPECT_EQ(hosted->geometry(), QRect(host->mapToGlobal(QPoint()), QSize(100, 50)));
  window.move(150, 90);
  EXPECT_EQ(hosted->geometry().topLeft(), host->mapToGlobal(QPoint()));
  // The hosted window may go first; the control forgets it.
  hosted.reset();
  host->setGeometry(0, 0, 10, 10);
  EXPECT_EQ(host->Hosted(), nullptr);
}

}  // namespace
}  // namespace tr527::ui
