// The power widget built from its shipped layout, offscreen: what a power block shows.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <memory>
#include <vector>

#include "ui/control_factory.h"
#include "ui/controls/device_power_ui.h"
#include "ui/skin_loader.h"
#include "ui/skin_resources.h"
#include "ui/text_catalogue.h"

namespace tr527::ui {
namespace {

// SetKind runs only when the cast succeeded. Otherwise the null pointer is returned and the
// caller's ASSERT_TRUE stops the test.
std::unique_ptr<CMpDevicePowerUI> LoadPower(int kind) {
  RegisterCustomControls();
  SkinLoader loader;
  // The layouts name the control by its toolkit class name.
  loader.SetCreateControl([](const QString& tag, QWidget* parent) -> QWidget* {
    return tag == QLatin1String("MpDevicePower") ? new CMpDevicePowerUI(parent) : nullptr;
  });
  std::unique_ptr<CMpDevicePowerUI> power(qobject_cast<CMpDevicePowerUI*>(loader.LoadLayout(
      SkinResources::Instance().LayoutFile("XML/CustomControlXML/MpDevicePower.xml"))));
  if (power) power->SetKind(kind, 0);
  return power;
}

// A snapshot of what the widget shows after a block: the value text, the bar's value and
// visibility, the wireless mark and the status background.
struct Shown {
  QString value;
  int progress;
  bool progressVisible;
  bool wireless;
  QString status;
};

// isHidden is used instead of isVisible because the widget is never shown, so isVisible would be
// false for every child.
Shown Read(CMpDevicePowerUI& p) {
  auto* progress = p.findChild<QProgressBar*>("device_Power_progress");
  return {p.findChild<QLabel*>("device_power_value")->text(), progress->value(),
          !progress->isHidden(), !p.findChild<QWidget*>("device_wuxian_logo")->isHidden(),
          CMpDevicePowerUI::BackgroundOf(p.findChild<QLabel*>("device_power_status"))};
}

TEST(MpDevicePower, ShowsLevelChargeStateAndWirelessMarkOfKeyboardsAndMice) {
  struct Row {
    int kind;
    std::vector<uint8_t> block;
    Shown shown;
  };
  // The status background for each value of byte 1: 0 powered, 1 charging, 2 on battery.
  const QString powered = "file='power/powered.png'";
  const QString charging = "file='power/powering.png'";
  const QString battery = "file='power/power.png'";
  // Byte 0 is the level and the bar holds 100 minus the level. For example, level 73 gives 27 and
  // level 0 gives 100. The bar is hidden only when a keyboard or mouse is charging and shows the
  // wireless mark from byte 3.
  const Row rows[] = {
      // Charging behind the receiver: the bar gives way to the wireless mark.
      {1, {50, 1, 0, 1, 0, 0}, {"50%", 50, false, true, charging}},
      {2, {50, 1, 0, 0, 0, 0}, {"50%", 50, true, false, charging}},
      {2, {100, 0, 0, 1, 0, 0}, {"100%", 0, true, true, powered}},
      {1, {0, 2, 0, 1, 0, 0}, {"0%", 100, true, true, battery}},
      {2, {73, 2, 0, 0, 0, 0}, {"73%", 27, true, false, battery}},
      // A level the device cannot have is shown as full.
      {2, {250, 2, 0, 0, 0, 0}, {"100%", 0, true, false, battery}},
      // A short block is padded with zeros: powered, no wireless mark.
      {1, {30}, {"30%", 70, true, false, powered}},
      // The headset has no wireless mark whatever byte 3 says.
      {7, {40, 1, 0, 1, 0, 0}, {"40%", 60, true, false, charging}},
  };
  for (const Row& row : rows) {
    auto power = LoadPower(row.kind);
    ASSERT_TRUE(power);
    // The size is passed as it is, so a short block reaches the widget short.
    power->ShowPowerBlock(row.block.data(), row.block.size());
    const Shown s = Read(*power);
    const std::string what = "kind " + std::to_string(row.kind) + " level " +
                             std::to_string(row.block[0]) +
                             (row.block.size() > 1 ? " state " + std::to_string(row.block[1]) : "");
    EXPECT_EQ(s.value, row.shown.value) << what;
    EXPECT_EQ(s.progress, row.shown.progress) << what;
    EXPECT_EQ(s.progressVisible, row.shown.progressVisible) << what;
    EXPECT_EQ(s.wireless, row.shown.wireless) << what;
    EXPECT_EQ(s.status, row.shown.status) << what;
  }
}

TEST(MpDevicePower, AnUnknownChargeStateLeavesTheStatusAsItWas) {
  auto power = LoadPower(2);
  ASSERT_TRUE(power);
  const uint8_t first[] = {60, 1, 0, 1, 0, 0};
  // The first block sets charging and hides the bar, because this mouse shows the wireless mark.
  power->ShowPowerBlock(first, sizeof first);
  const uint8_t odd[] = {61, 9, 0, 1, 0, 0};
  // State 9 is none of the known three. The level still updates to "61%", but the status and the
  // hidden bar keep what the first block set.
  power->ShowPowerBlock(odd, sizeof odd);
  const Shown s = Read(*power);
  EXPECT_EQ(s.value, "61%");
  EXPECT_FALSE(s.progressVisible);
  EXPECT_EQ(s.status, "file='power/powering.png'");
}

TEST(MpDevicePower, MousepadShowsThePhoneOnItsCharger) {
  struct Row {
    uint8_t phone;
    const char* text;
  };
  // Byte 5 names the phone. 1, 2 and 3 are the known types, while 0 and values past 3, such as 4
  // and 255, give "no device".
  const Row rows[] = {{1, "Phone_type_iphone"},    {2, "Phone_type_samsung"},
                      {3, "Phone_type_other"},     {0, "Phone_type_no_device"},
                      {4, "Phone_type_no_device"}, {255, "Phone_type_no_device"}};
  for (const Row& row : rows) {
    auto power = LoadPower(3);
    ASSERT_TRUE(power);
    const uint8_t block[] = {90, 0, 0, 1, 0, row.phone};
    power->ShowPowerBlock(block, sizeof block);
    auto* phone = power->findChild<QLabel*>("device_phone_type");
    EXPECT_EQ(TextCatalogue::TextIdOf(phone), row.text) << int(row.phone);
    // The label's text id and its background picture are both named after the phone type.
    EXPECT_EQ(CMpDevicePowerUI::BackgroundOf(phone),
              QStringLiteral("file='power/%1.png'").arg(row.text))
        << int(row.phone);
    EXPECT_FALSE(phone->isHidden());
    // Kind 3 never shows the wireless mark, even though byte 3 is 1 here.
    EXPECT_TRUE(power->findChild<QWidget*>("device_wuxian_logo")->isHidden())
        << "a mousepad has no receiver";
  }
  // A short block: no phone.
  auto power = LoadPower(3);
  const uint8_t shortBlock[] = {90, 0};
  // This block has no byte 5, so the phone reads as "no device".
  power->ShowPowerBlock(shortBlock, sizeof shortBlock);
  EXPECT_EQ(TextCatalogue::TextIdOf(power->findChild<QLabel*>("device_phone_type")),
            "Phone_type_no_device");
}

TEST(MpDevicePower, NothingIsShownUntilAllSixChildrenExist) {
  const uint8_t block[] = {50, 2, 0, 1, 7, 2};
  CMpDevicePowerUI bare;
  bare.SetKind(1, 0);
  // A control built without its layout has none of the six children, so the block is ignored.
  bare.ShowPowerBlock(block, sizeof block);
  EXPECT_EQ(bare.BlocksShown(), 0);

  auto power = LoadPower(3);
  ASSERT_TRUE(power);
  // Removing one child is enough to stop a block from showing: the counter stays 0, and the value
  // and status stay empty.
  delete power->findChild<QLabel*>("device_phone_type");
  power->ShowPowerBlock(block, sizeof block);
  EXPECT_EQ(power->BlocksShown(), 0);
  EXPECT_EQ(power->findChild<QLabel*>("device_power_value")->text(), "");
  EXPECT_EQ(CMpDevicePowerUI::BackgroundOf(power->findChild<QLabel*>("device_power_status")), "");
}

TEST(MpDevicePower, ReportsByteFourAndHidesWithoutABattery) {
  auto power = LoadPower(2);
  ASSERT_TRUE(power);
  std::vector<int> reports;
  // powerReport carries byte 4 of each block shown, so the value 77 is reported once.
  QObject::connect(power.get(), &CMpDevicePowerUI::powerReport,
                   [&](int w) { reports.push_back(w); });
  const uint8_t block[] = {50, 2, 0, 1, 77, 0};
  power->ShowPowerBlock(block, sizeof block);
  EXPECT_EQ(reports, std::vector<int>{77});
  auto* layout = power->findChild<QWidget*>("device_power_Layout");
  // SetBatteryPowered hides and shows the whole power layout.
  power->SetBatteryPowered(false);
  EXPECT_TRUE(layout->isHidden());
  power->SetBatteryPowered(true);
  EXPECT_FALSE(layout->isHidden());
}

TEST(MpDevicePower, EveryImageItNamesIsDrawn) {
  for (const char* name : {"power/powered.png", "power/powering.png", "power/power.png",
                           "power/Phone_type_iphone.png", "power/Phone_type_samsung.png",
                           "power/Phone_type_other.png", "power/Phone_type_no_device.png"}) {
    // Each .png name must resolve to an existing .svg.
    const QString file = SkinResources::ImageFile(name);
    EXPECT_TRUE(file.endsWith(".svg") && QFileInfo::exists(file)) << name;
  }
}

}  // namespace
}  // namespace tr527::ui
