// The device-bar entry built from its shipped layout, offscreen: images and names by kind
// and role, the synchro option, selection and its notifications, and its timers.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <memory>

#include "support/qt_print.h"
#include "ui/control_factory.h"
#include "ui/controls/device_option_ui.h"
#include "ui/notify_pump.h"
#include "ui/skin_loader.h"
#include "ui/skin_resources.h"
#include "ui/text_catalogue.h"

namespace tr527::ui {
namespace {

using Image = CDeviceOptionUI::Image;

// The loader turns the "DeviceOption" tag into a CDeviceOptionUI and builds nothing itself for
// other tags. qobject_cast gives null when the root is not that class, which the ASSERT_TRUE(e) in
// every test catches.
std::unique_ptr<CDeviceOptionUI> LoadEntry() {
  RegisterCustomControls();
  SkinLoader loader;
  loader.SetCreateControl([](const QString& tag, QWidget* parent) -> QWidget* {
    return tag == QLatin1String("DeviceOption") ? new CDeviceOptionUI(parent) : nullptr;
  });
  return std::unique_ptr<CDeviceOptionUI>(qobject_cast<CDeviceOptionUI*>(loader.LoadLayout(
      SkinResources::Instance().LayoutFile("XML/CustomControlXML/DeviceOption.xml"))));
}

// Records only "selectchanged", as the sender's name, a space and the type, paired with the
// wParam.
class Listener : public INotifyUI {
 public:
  std::vector<std::pair<QString, intptr_t>> seen;  // (sender "selectchanged", wParam)
  void Notify(TNotifyUI& msg) override {
    if (msg.sType == QLatin1String("selectchanged"))
      seen.emplace_back(msg.senderName + " " + msg.sType, msg.wParam);
  }
};

// Dereferences the "device_select" button without a check, so the shipped layout must contain that
// button.
QString Option(CDeviceOptionUI& e, const char* property) {
  return e.findChild<QAbstractButton*>("device_select")->property(property).toString();
}

TEST(DeviceOption, ImagesAndNameByKindAndRole) {
  struct Row {
    int kind;
    int role;
    const char* stem;
  };
  // Kinds 4 and 7 share hd_device. Kind 3 picks hard or soft by role, kind 2 looks the same for
  // role 5 as for role 0, and kinds 9 and 0 are unknown. For example, 3/1 gives
  // "common/device_ico/soft_mp_device_normal.png" and the name id "soft_mp_device_name_text".
  const Row rows[] = {{1, 0, "kb_device"},      {2, 0, "ms_device"},      {2, 5, "ms_device"},
                      {3, 0, "hard_mp_device"}, {3, 1, "soft_mp_device"}, {4, 0, "hd_device"},
                      {7, 0, "hd_device"},      {5, 0, "hub_device"},     {9, 0, "unknow_device"},
                      {0, 0, "unknow_device"}};
  for (const Row& row : rows) {
    // Each row loads a fresh entry, so no kind or role is left over from the row before.
    auto e = LoadEntry();
    ASSERT_TRUE(e);
    e->SetKindAndRole(row.kind, row.role);
    const QString stem = "common/device_ico/" + QString::fromLatin1(row.stem);
    const std::string what = std::to_string(row.kind) + "/" + std::to_string(row.role);
    EXPECT_EQ(e->ImageName(Image::kNormal), stem + "_normal.png") << what;
    EXPECT_EQ(e->ImageName(Image::kSelected), stem + "_selected.png") << what;
    EXPECT_EQ(e->ImageName(Image::kSynchroNormal), stem + "_synchro_normal.png") << what;
    EXPECT_EQ(e->ImageName(Image::kSynchroSelected), stem + "_synchro_selected.png") << what;
    EXPECT_EQ(e->NameTextId(), QString::fromLatin1(row.stem) + "_name_text") << what;
    // The button's own image properties follow the kind too, not just ImageName.
    EXPECT_EQ(Option(*e, "normalimage"), stem + "_normal.png") << what;
    EXPECT_EQ(Option(*e, "selectedimage"), stem + "_selected.png") << what;
    // Every state of every family is drawn.
    for (int i = 0; i < 4; ++i) {
      // The names end in .png, but ImageFile must resolve each of the four states, 0 to 3 cast to
      // Image, to an existing .svg.
      const QString file = SkinResources::ImageFile(e->ImageName(static_cast<Image>(i)));
      EXPECT_TRUE(file.endsWith(".svg") && QFileInfo::exists(file)) << file.toStdString();
    }
  }
}

TEST(DeviceOption, ANewEntryIsUnknownAndAMousepadOfAnotherRoleKeepsItsLook) {
  auto e = LoadEntry();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->ImageName(Image::kNormal), "common/device_ico/unknow_device_normal.png");
  EXPECT_EQ(e->NameTextId(), "unknow_device_name_text");
  e->SetKindAndRole(3, 1);
  // Role 2 after role 1 keeps the soft picture, while Kind and Role still report the new values 3
  // and 2.
  e->SetKindAndRole(3, 2);
  EXPECT_EQ(e->ImageName(Image::kNormal), "common/device_ico/soft_mp_device_normal.png");
  EXPECT_EQ(e->Kind(), 3);
  EXPECT_EQ(e->Role(), 2);
}

TEST(DeviceOption, SynchroOptionSwitchesThePicturesToTheSynchroPair) {
  auto e = LoadEntry();
  ASSERT_TRUE(e);
  Listener listener;
  NotifyPump pump(&listener);
  // Attaching the pump routes the entry's notifications to the listener.
  pump.Attach(e.get());
  e->SetKindAndRole(1, 0);
  e->ShowSynchro(false);
  EXPECT_FALSE(e->IsSynchroShown());
  e->ShowSynchro(true);
  EXPECT_TRUE(e->IsSynchroShown());
  // Showing the synchro option alone does not change the pictures; only SetSynchro(true) does.
  EXPECT_EQ(Option(*e, "normalimage"), "common/device_ico/kb_device_normal.png");
  e->SetSynchro(true);
  EXPECT_TRUE(e->IsSynchro());
  EXPECT_EQ(Option(*e, "normalimage"), "common/device_ico/kb_device_synchro_normal.png");
  EXPECT_EQ(Option(*e, "selectedimage"), "common/device_ico/kb_device_synchro_selected.png");
  // Checked before back(), so an empty list is never read.
  ASSERT_FALSE(listener.seen.empty());
  EXPECT_EQ(listener.seen.back(),
            std::make_pair(QString("synchro_device_select selectchanged"), intptr_t{1}));
  e->SetSynchro(false);
  EXPECT_EQ(Option(*e, "normalimage"), "common/device_ico/kb_device_normal.png");
}

TEST(DeviceOption, SelectionRaisesSelectchangedUnlessQuietAndAClickOnTheEntrySelectsIt) {
  auto e = LoadEntry();
  ASSERT_TRUE(e);
  Listener listener;
  NotifyPump pump(&listener);
  pump.Attach(e.get());
  // The second argument false keeps the selection quiet: the entry and its "selected" property
  // change, but nothing is sent.
  e->Select(true, false);
  EXPECT_TRUE(e->IsSelected());
  EXPECT_TRUE(e->property("selected").toBool()) << "the card looks selected";
  EXPECT_TRUE(listener.seen.empty());
  // With the second argument left out, deselecting sends selectchanged with wParam 0.
  e->Select(false);
  EXPECT_EQ(listener.seen,
            (std::vector<std::pair<QString, intptr_t>>{{"device_select selectchanged", 0}}));
  EXPECT_FALSE(e->property("selected").toBool());
  listener.seen.clear();
  // The entry is resized so that the click point (120, 10) lies inside it.
  e->resize(180, 64);
  QTest::mouseClick(e.get(), Qt::LeftButton, {}, QPoint(120, 10));
  EXPECT_TRUE(e->IsSelected());
  // A click selects the entry and reports it as "device_select" with wParam 1.
  EXPECT_EQ(listener.seen,
            (std::vector<std::pair<QString, intptr_t>>{{"device_select selectchanged", 1}}));
}

TEST(DeviceOption, PagesTabAndVisibility) {
  auto e = LoadEntry();
  ASSERT_TRUE(e);
  // -1 means no tab is bound yet.
  EXPECT_EQ(e->GetTabIndex(), -1);
  e->BindTab("device_switch", 3);
  EXPECT_EQ(e->GetTabIndex(), 3);
  EXPECT_EQ(e->GetPowerPageIndex(), -1);
  e->SetPowerPage("device_power_switch", 2);
  // The name is taken again, but -1 does not replace the stored index 2.
  e->SetPowerPage("device_power_switch", -1);
  EXPECT_EQ(e->GetPowerPageName(), "device_power_switch");
  EXPECT_EQ(e->GetPowerPageIndex(), 2) << "a negative index is not stored";
  EXPECT_TRUE(e->IsVisible());
  // SetVisible(false) hides the widget itself, as isHidden shows.
  e->SetVisible(false);
  EXPECT_FALSE(e->IsVisible());
  EXPECT_TRUE(e->isHidden());
  e->SetName("device_name_mouse");
  // SetName changes the name label's text id, not its literal text.
  EXPECT_EQ(TextCatalogue::TextIdOf(e->findChild<QLabel*>("device_select_name")),
            "device_name_mouse");
}

TEST(DeviceOption, TimersAreOneShotAndReachTheHandler) {
  auto e = LoadEntry();
  ASSERT_TRUE(e);
  std::vector<int> fired;
  // Every timer that fires calls this handler with its id.
  e->SetTimerHandler([&](int id) { fired.push_back(id); });
  e->StartConnectTimer();
  EXPECT_TRUE(e->IsTimerArmed(1001));
  e->KillTimer(1001);
  EXPECT_FALSE(e->IsTimerArmed(1001));
  e->StartPresenceTimer(10);
  // With no device there is no open channel, so the presence timer stays unarmed.
  EXPECT_FALSE(e->IsTimerArmed(1007)) << "no device, no open channel";
  e->ArmTimer(1005, 1);
  // A 1 ms timer gets 30 ms of event processing. It fires exactly once and is then no longer
  // armed, which shows it is one-shot.
  QTest::qWait(30);
  EXPECT_EQ(fired, std::vector<int>{1005});
  EXPECT_FALSE(e->IsTimerArmed(1005));
}

}  // namespace
}  // namespace tr527::ui
