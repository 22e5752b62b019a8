// CChartViewUI: pie sectors from 12 o'clock clockwise in proportion to the values, pillar
// heights relative to the largest value, and the layout attributes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "control_render.h"
#include "ui/controls/chart_view_ui.h"

namespace tr527::ui {
namespace {

TEST(ChartView, PieSectorsFollowTheValuesClockwiseFromTwelve) {
  // A NaN value checks that such values count as nothing, just as negative ones do.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* what;
    QVector<ChartItem> items;
    int expected[4];  // item whose colour shows at 1:30, 4:30, 7:30, 10:30; -1: none
  } rows[] = {
      {"quarters", {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}, {0, 1, 2, 3}},
      {"one to three", {{"a", 1}, {"b", 3}}, {0, 1, 1, 1}},
      {"three to one", {{"a", 3}, {"b", 1}}, {0, 0, 0, 1}},
      {"negative and NaN count as nothing", {{"a", -4}, {"b", nan}, {"c", 2}}, {2, 2, 2, 2}},
      {"all zero: empty", {{"a", 0}, {"b", 0}}, {-1, -1, -1, -1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CChartViewUI chart;
    chart.setProperty("view", "pie");
    chart.resize(216, 216);
    chart.SetItems(r.items);
    ASSERT_EQ(chart.Kind(), CChartViewUI::ViewKind::kPie);
    // Each sample lies at a quarter of the pie's width from its centre, which is half the radius,
    // at the middle of each clock quarter. With "one to three", item a spans 12 to 3, so only 1:30
    // shows a. With "three to one", a spans 12 to 9, so only 10:30 shows b.
    const QRectF pie = chart.PieRect();
    const QImage image = test::RenderControl(chart);
    const double hours[] = {1.5, 4.5, 7.5, 10.5};
    for (int k = 0; k < 4; ++k) {
      const QColor seen = image.pixelColor(test::AtHour(pie.center(), pie.width() / 4, hours[k]));
      if (r.expected[k] < 0) {
        // An empty pie must show no item's colour at any sample point.
        for (int i = 0; i < r.items.size(); ++i) EXPECT_NE(seen, CChartViewUI::ItemColour(i));
      } else {
        EXPECT_EQ(seen, CChartViewUI::ItemColour(r.expected[k])) << "at " << hours[k];
      }
    }
  }
}

TEST(ChartView, PillarsStandOnOneLineWithHeightsRelativeToTheLargest) {
  CChartViewUI chart;
  chart.setProperty("view", "histpgram");
  chart.setProperty("pillarimagewidth", 20);
  chart.resize(300, 200);
  // Heights are relative to the largest value, 4, so a, b and c get a quarter, a half and the full
  // height. The value -1 gives a pillar of zero height.
  chart.SetItems({{"a", 1}, {"b", 2}, {"c", 4}, {"d", -1}});
  const QVector<QRectF> pillars = chart.PillarRects();
  ASSERT_EQ(pillars.size(), 4);
  for (const QRectF& p : pillars) {
    EXPECT_DOUBLE_EQ(p.bottom(), pillars[0].bottom());
    EXPECT_DOUBLE_EQ(p.width(), 20);
    // The shrink by one pixel allows for toAlignedRect rounding the right and bottom edges
    // outward.
    EXPECT_TRUE(chart.rect().contains(p.toAlignedRect().adjusted(0, 0, -1, -1))) << p.top();
  }
  EXPECT_NEAR(pillars[1].height(), 2 * pillars[0].height(), 0.01);
  EXPECT_NEAR(pillars[2].height(), 4 * pillars[0].height(), 0.01);
  EXPECT_EQ(pillars[3].height(), 0);
  // Pillars follow the item order from left to right and do not touch.
  EXPECT_LT(pillars[0].right(), pillars[1].left());

  const QImage image = test::RenderControl(chart);
  const QPoint insideTallest = pillars[2].center().toPoint();
  const QPoint aboveShortest(pillars[0].center().toPoint().x(), int(pillars[0].top()) - 4);
  // Four pixels above the shortest pillar lies transparent background.
  EXPECT_EQ(image.pixelColor(aboveShortest).alpha(), 0);
  EXPECT_GT(image.pixelColor(insideTallest).alpha(), 0);
  // Only the hue is compared, so any shading or alpha in the fill does not matter.
  EXPECT_EQ(image.pixelColor(insideTallest).hue(), CChartViewUI::ItemColour(2).hue());
}

// Only the exact word "true" turns an attribute on. "yes", "1", "TRUE" and the empty string leave
// it off.
TEST(ChartView, AttributesTakeOnlyTheirOwnWords) {
  struct Row {
    const char* attribute;
    QVariant value;
    bool on;
  } rows[] = {{"showtext", "true", true}, {"showtext", "yes", false},  {"showtext", "1", false},
              {"showhtml", "true", true}, {"showhtml", "TRUE", false}, {"showhtml", "", false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.attribute << " = " << r.value.toString().toStdString());
    CChartViewUI chart;
    chart.setProperty(r.attribute, r.value);
    EXPECT_EQ(QString(r.attribute) == "showtext" ? chart.ShowText() : chart.ShowHtml(), r.on);
  }
  CChartViewUI chart;
  chart.setProperty("view", "PIE");
  // "PIE" still gives a pie, so the view word is matched without regard to case. "bars" gives a
  // histogram.
  EXPECT_EQ(chart.Kind(), CChartViewUI::ViewKind::kPie);
  chart.setProperty("view", "bars");
  EXPECT_EQ(chart.Kind(), CChartViewUI::ViewKind::kHistogram);
}

}  // namespace
}  // namespace tr527::ui
