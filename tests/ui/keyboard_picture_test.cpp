// The keyboard picture: each key sits in the row the key matrix gives its LED, keys of a
// row follow the matrix's column order, no two overlap, and every key is named for its key
// and LED.
#include <gtest/gtest.h>

#include <map>

#include "lighting/keyboard_layout_tables.h"
#include "support/qt_print.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/controls/select_panel_ui.h"
#include "ui/keyboard_picture.h"

namespace tr527::ui {
namespace {

TEST(KeyboardPicture, KeysFollowTheKeyMatrix) {
  const auto& places = KeyboardPlaces();
  ASSERT_GT(places.size(), 100u);
  std::map<int, std::vector<std::pair<double, int>>> rows;  // matrix row -> (x, column)
  for (const KeyPlace& p : places) {
    SCOPED_TRACE(testing::Message() << "key " << p.pageKey << " " << p.caption);
    const MatrixPlace m = FirstMatrixPlace(static_cast<uint32_t>(p.pageKey));
    ASSERT_TRUE(m.Valid());
    // The picture's rows are 1.35 (function row) and then 1 unit apart.
    const int row = p.units.y() < 0.5 ? 0 : static_cast<int>(p.units.y() - 0.35 + 0.5);
    EXPECT_EQ(row, m.row);
    rows[m.row].push_back({p.units.x(), m.column});
  }
  for (auto& [row, keys] : rows) {
    std::sort(keys.begin(), keys.end());
    for (size_t i = 1; i < keys.size(); ++i)
      EXPECT_LT(keys[i - 1].second, keys[i].second) << "row " << row << " at x " << keys[i].first;
  }
  for (size_t i = 0; i < places.size(); ++i)
    for (size_t j = i + 1; j < places.size(); ++j)
      EXPECT_FALSE(places[i].units.intersects(places[j].units))
          << places[i].pageKey << " and " << places[j].pageKey;
}

TEST(KeyboardPicture, KeysAreNamedForTheirKeyAndLedAndScaleWithThePanel) {
  CSelectPanelUI panel;
  panel.resize(800, 240);
  BuildKeyboardPicture(&panel);
  panel.show();
  const auto keys = panel.findChildren<CDeviceKeyButtonUI*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(keys.size(), static_cast<qsizetype>(KeyboardPlaces().size()));
  auto* space = panel.findChild<CDeviceKeyButtonUI*>("key_108");
  auto* a = panel.findChild<CDeviceKeyButtonUI*>("key_64");
  ASSERT_TRUE(space && a);
  EXPECT_EQ(a->property("userdata").toString(), "Light_64");
  EXPECT_EQ(a->text(), "A");
  // The space bar is six keys wide; the picture fits the panel.
  EXPECT_NEAR(space->width(), 6 * (a->width() + 2), 6 * 3);
  for (auto* k : keys)
    EXPECT_TRUE(panel.rect().contains(k->geometry())) << k->objectName().toStdString();
  const int before = a->width();
  panel.resize(400, 120);
  EXPECT_LT(a->width(), before);
}

}  // namespace
}  // namespace tr527::ui
