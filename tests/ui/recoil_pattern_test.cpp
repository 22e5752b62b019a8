// The drawn recoil: where each shot lands for the moves of the bullets before it, the
// whole pattern inside the view, and the mark on the bullet being edited.
#include <gtest/gtest.h>

#include "control_render.h"
#include "ui/controls/recoil_pattern_ui.h"

namespace tr527::ui {
namespace {

using macros::Bullet;

TEST(RecoilPattern, ShotsClimbAgainstTheMoves) {
  struct Row {
    const char* what;
    Bullet first;
    QPointF second;
  } rows[] = {
      {"pulled down 5", {0, 5, false, false, 0}, {0, -5}},
      {"pulled up 5", {0, 5, false, true, 0}, {0, 5}},
      {"pulled left 3", {3, 0, true, false, 0}, {3, 0}},
      {"pulled right 3, down 2", {3, 2, false, false, 0}, {-3, -2}},
      // Only the low eight bits of a distance reach the mouse.
      {"distance 260", {0, 260, false, false, 0}, {0, -4}},
  };
  for (const Row& r : rows) {
    const auto shots = CRecoilPatternUI::ShotPositions({r.first, Bullet{}});
    ASSERT_EQ(shots.size(), 2u) << r.what;
    EXPECT_EQ(shots[0], QPointF(0, 0)) << r.what;
    EXPECT_EQ(shots[1], r.second) << r.what;
  }
}

TEST(RecoilPattern, ThePatternFitsTheViewAndTheEditedBulletIsMarked) {
  CRecoilPatternUI view;
  view.resize(200, 240);
  std::vector<Bullet> bullets(30, Bullet{1, 4, false, false, 80});
  view.SetPattern(bullets);
  view.SetCurrentBullet(29);
  const QImage image = test::RenderControl(view);
  // Pulled down and right: the first shot at the bottom, the last one top left; all inside.
  const QPointF first = view.ShotOnWidget(0), last = view.ShotOnWidget(29);
  EXPECT_GT(first.y(), last.y());
  EXPECT_GT(first.x(), last.x());
  for (int i = 0; i < 30; ++i) {
    const QPointF p = view.ShotOnWidget(i);
    EXPECT_TRUE(QRectF(0, 0, 200, 240).contains(p)) << i;
  }
  EXPECT_EQ(image.pixelColor(last.toPoint()), QColor(0xff, 0x8a, 0x3d));
  EXPECT_NE(image.pixelColor(first.toPoint()), QColor(0xff, 0x8a, 0x3d));
  view.SetCurrentBullet(-1);
  EXPECT_NE(test::RenderControl(view).pixelColor(last.toPoint()), QColor(0xff, 0x8a, 0x3d));
}

}  // namespace
}  // namespace tr527::ui
