#pragma once
// "CRecoilPatternUI": the recoil of one gun drawn as the path of its 30 shots. Each bullet's
// moves pull the aim one way; the shots climb the opposite way, so shot i is drawn at minus
// the sum of the moves before it, the first shot at the start. The bullet being edited is
// marked.

#include <QPointF>
#include <QWidget>
#include <vector>

#include "macros/gun_patterns.h"

namespace tr527::ui {

class CRecoilPatternUI : public QWidget {
  Q_OBJECT
 public:
  explicit CRecoilPatternUI(QWidget* parent = nullptr);

  void SetPattern(const std::vector<macros::Bullet>& bullets);
  // -1: none marked.
  void SetCurrentBullet(int bullet);
  int CurrentBullet() const { return current_; }

  // Where shot i lands, in the mouse's counts (x right, y down), as the mouse moves: only
  // the low eight bits of a distance reach it.
  static std::vector<QPointF> ShotPositions(const std::vector<macros::Bullet>& bullets);
  const std::vector<QPointF>& Shots() const { return shots_; }
  // Shot i in widget coordinates.
  QPointF ShotOnWidget(int i) const;

  QSize sizeHint() const override { return {260, 260}; }
  QSize minimumSizeHint() const override { return {160, 160}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<QPointF> shots_;
  int current_ = -1;
};

}  // namespace tr527::ui
