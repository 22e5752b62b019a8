// The device bar of the main window with its devices (none attached: a private, empty
// bus): entries and power widgets as built, selection by the arrows and by the entries,
// the power page that follows the selection, and when synchronised lighting is offered.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QStackedWidget>
#include <QTemporaryDir>

#include "app/main_wnd.h"
#include "devices/connection_manager.h"
#include "link/hid_interfaces.h"
#include "link/virtual_bus.h"
#include "support/qt_print.h"
#include "ui/control_factory.h"
#include "ui/controls/device_option_ui.h"
#include "ui/controls/device_power_ui.h"
#include "ui/skin_resources.h"

namespace tr527 {
namespace {

// A language store that always reports id 1033 and accepts every write without storing it.
class NullStore : public LanguageStore {
 public:
  std::optional<int> ReadLanguageId() override { return 1033; }
  bool WriteLanguageId(int) override { return true; }
};

// Builds the whole main window over an empty virtual bus in a temporary folder, then collects the
// device-bar entries by their entryIndex property and the stacked widget of power pages.
class DeviceBarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::RegisterCustomControls();
    ui::SkinResources::Instance().Load();
  }
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The bus and XDG_DATA_HOME are set before the window is created, so that everything the
    // window starts uses the temporary folder.
    ASSERT_TRUE(link::CreateVirtualBus((dir_.path() + "/bus").toStdString()));
    qputenv(link::kVirtualBusVariable, (dir_.path() + "/bus").toUtf8());
    qputenv("XDG_DATA_HOME", (dir_.path() + "/data").toUtf8());
    // The window keeps a pointer to store_, which is declared before window_ and so is destroyed
    // after it.
    window_ = std::make_unique<CMainWnd>(&store_, true);
    ASSERT_TRUE(window_->Create("XML_MAIN", "root"));
    manager_ = window_->Devices();
    ASSERT_NE(manager_, nullptr);
    for (auto* e : window_->findChildren<ui::CDeviceOptionUI*>())
      entries_[static_cast<size_t>(e->property("entryIndex").toInt())] = e;
    powers_ = window_->FindControl<QStackedWidget>("device_power_switch");
    ASSERT_NE(powers_, nullptr);
  }
  void TearDown() override {
    // The window goes first, while the bus variable it was built with is still set.
    window_.reset();
    qunsetenv(link::kVirtualBusVariable);
    qunsetenv("XDG_DATA_HOME");
  }
  void Click(const char* name) {
    auto* b = window_->FindControl<QAbstractButton>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
  }
  // One flag per entry, in entry-index order, including hidden entries.
  std::vector<bool> SynchroShown() const {
    std::vector<bool> shown;
    for (auto* e : entries_) shown.push_back(e->IsSynchroShown());
    return shown;
  }

  QTemporaryDir dir_;
  NullStore store_;
  std::unique_ptr<CMainWnd> window_;
  ConnectionManager* manager_ = nullptr;
  std::array<ui::CDeviceOptionUI*, kDefinitionCount> entries_{};
  QStackedWidget* powers_ = nullptr;
};

TEST_F(DeviceBarTest, EveryDeviceHasAHiddenEntryWithItsPictureAndAPowerWidgetOfItsKind) {
  // stems[i] is the picture stem expected for entry i.
  const char* stems[] = {"ms_device", "kb_device", "hard_mp_device", "hd_device"};
  ASSERT_EQ(powers_->count(), 4);
  for (size_t i = 0; i < kDefinitionCount; ++i) {
    ASSERT_NE(entries_[i], nullptr) << i;
    EXPECT_EQ(entries_[i]->ImageName(ui::CDeviceOptionUI::Image::kNormal),
              QStringLiteral("common/device_ico/%1_normal.png").arg(stems[i]));
    EXPECT_FALSE(entries_[i]->IsVisible());
    EXPECT_EQ(entries_[i]->GetDevice(), manager_->Device(i));
    EXPECT_EQ(manager_->Device(i)->GetDeviceBarEntry(), entries_[i]);
    auto* power =
        qobject_cast<ui::CMpDevicePowerUI*>(powers_->widget(entries_[i]->GetPowerPageIndex()));
    ASSERT_NE(power, nullptr) << i;
    EXPECT_EQ(power->Kind(), DeviceDefinitions()[i].kind);
    EXPECT_EQ(manager_->Device(i)->GetPowerIndicator(), power);
    // Only the battery-powered mouse shows its charge.
    EXPECT_EQ(!power->findChild<QWidget*>("device_power_Layout")->isHidden(), i == 0) << i;
  }
}

TEST_F(DeviceBarTest, ArrowsVisitTheVisibleEntriesWithoutWrappingAndThePowerPageFollows) {
  // Entry 1 is never shown, so from entry 0 the next arrow lands on 2. The arrows stop at 3 and at
  // 0 rather than wrapping around.
  manager_->ShowDeviceEntry(0, true, true);
  manager_->ShowDeviceEntry(2, true, false);
  manager_->ShowDeviceEntry(3, true, false);
  const struct {
    const char* arrow;
    int current;
  } steps[] = {{"device_select_next", 2}, {"device_select_next", 3}, {"device_select_next", 3},
               {"device_select_prev", 2}, {"device_select_prev", 0}, {"device_select_prev", 0}};
  for (const auto& s : steps) {
    Click(s.arrow);
    EXPECT_EQ(manager_->CurrentEntry(), s.current) << s.arrow;
    for (size_t i = 0; i < kDefinitionCount; ++i)
      EXPECT_EQ(entries_[i]->IsSelected(), static_cast<int>(i) == s.current) << s.arrow << i;
    EXPECT_EQ(powers_->currentIndex(),
              entries_[static_cast<size_t>(s.current)]->GetPowerPageIndex());
  }
  // Choosing an entry in the bar.
  entries_[3]->findChild<QAbstractButton*>("device_select")->click();
  EXPECT_EQ(manager_->CurrentEntry(), 3);
  EXPECT_EQ(powers_->currentIndex(), entries_[3]->GetPowerPageIndex());
  // A click on the selected one keeps it selected.
  entries_[3]->findChild<QAbstractButton*>("device_select")->click();
  EXPECT_EQ(manager_->CurrentEntry(), 3);
  EXPECT_TRUE(entries_[3]->IsSelected());
}

TEST_F(DeviceBarTest, SynchronisedLightingIsOfferedOnlyWithTwoVisibleEntriesAndNeedsTwoChoices) {
  manager_->ShowDeviceEntry(1, true, true);
  // With one visible entry no synchro control is offered. Once a second entry is visible, all four
  // entries report it shown, hidden ones included.
  EXPECT_EQ(SynchroShown(), (std::vector<bool>{false, false, false, false}));
  manager_->ShowDeviceEntry(2, true, false);
  EXPECT_EQ(SynchroShown(), (std::vector<bool>{true, true, true, true}));

  // One choice alone is no synchronisation: it is taken back at the next show or hide.
  entries_[1]->SetSynchro(true);
  // Showing entry 3 drops the lone choice made on entry 1.
  manager_->ShowDeviceEntry(3, true, false);
  EXPECT_FALSE(entries_[1]->IsSynchro());

  entries_[1]->SetSynchro(true);
  entries_[2]->SetSynchro(true);
  // Both the entries and the devices' command channels are marked, and hiding entry 3 keeps a pair
  // of choices intact.
  manager_->Device(1)->CommandChannel().SetSyncLightingMember(true);
  manager_->Device(2)->CommandChannel().SetSyncLightingMember(true);
  manager_->HideDeviceEntry(3);
  EXPECT_TRUE(entries_[1]->IsSynchro());
  EXPECT_TRUE(entries_[2]->IsSynchro());
  // A synchronised entry's button uses the synchro picture as its normal image.
  EXPECT_EQ(entries_[1]->ImageName(ui::CDeviceOptionUI::Image::kSynchroNormal),
            entries_[1]->findChild<QAbstractButton*>("device_select")->property("normalimage"));

  // Down to one device: no synchro controls, nobody synchronised.
  manager_->HideDeviceEntry(2);
  EXPECT_EQ(SynchroShown(), (std::vector<bool>{false, false, false, false}));
  EXPECT_FALSE(entries_[1]->IsSynchro());
  EXPECT_FALSE(entries_[2]->IsSynchro());
  EXPECT_FALSE(manager_->Device(1)->CommandChannel().SyncLightingMember());
  EXPECT_FALSE(manager_->Device(2)->CommandChannel().SyncLightingMember());
}

TEST_F(DeviceBarTest, WithoutAVisibleEntryThePowerContainerIsHidden) {
  // The power container is shown while at least one entry is visible, and hidden again once the
  // last entry goes.
  manager_->ShowDeviceEntry(0, true, true);
  EXPECT_FALSE(powers_->isHidden());
  manager_->HideDeviceEntry(0);
  EXPECT_TRUE(powers_->isHidden());
}

}  // namespace
}  // namespace tr527
