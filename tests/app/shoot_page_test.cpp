// The mouse's shooting page in the main window against the simulated mouse: bullet
// navigation stops at the ends, a direction alone is not written, an edit losing focus
// writes the bullet's six steps, imports are checked, and the upload leaves the image of
// the four gun files in the mouse.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "app/main_wnd.h"
#include "app/msg_wnd.h"
#include "base/atomic_file.h"
#include "devices/connection_manager.h"
#include "devices/mouse_device.h"
#include "macros/device_images.h"
#include "macros/gun_patterns.h"
#include "profiles/json_file.h"
#include "profiles/profile_paths.h"
#include "sim/simulator.h"
#include "support/simulated_app.h"
#include "ui/controls/recoil_pattern_ui.h"
#include "ui/controls/shoot_control_ui.h"
#include "ui/file_dialogs.h"
#include "ui/text_catalogue.h"

namespace tr527 {
namespace {

// Both dialogs return the preset answer; an empty answer gives no path.
class FakeDialogs : public ui::FileDialogs {
 public:
  std::optional<QString> answer;
  std::optional<QString> OpenFile(QWidget*, const ui::OpenFileRequest&) override { return answer; }
  std::optional<QString> SaveFile(QWidget*, const ui::OpenFileRequest&) override { return answer; }
};

class ShootPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::SimulatedApp::LoadSkin(); }
  void SetUp() override {
    app_.SetUp();
    // Installed before Start so the fake is current from the moment the window runs, and cleared
    // only after the app is torn down.
    ui::FileDialogs::SetCurrent(&dialogs_);
    app_.Start();
    ASSERT_TRUE(app_.Sim().Plug(sim::Family::kMouse, sim::LinkChoice::kCable));
    // Polls for up to five seconds until device 0 exists as the mouse type and its light thread
    // runs; the page is opened only after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Mouse() && Mouse()->LightThreadRunning(); }, 5000));
    app_.Window().Devices()->SelectEntry(0);
    Click("cursor_Op_tab");
    shoot_ = app_.Window().findChild<ui::CShootControlUI*>("ShootControlItem");
    ASSERT_NE(shoot_, nullptr);
    ASSERT_TRUE(shoot_->ControlsFound());
    ASSERT_TRUE(shoot_->isVisible());
  }
  void TearDown() override {
    app_.TearDown();
    ui::FileDialogs::SetCurrent(nullptr);
  }
  CQuilletMouseDevice* Mouse() {
    // dynamic_cast yields null for a null pointer or a device of another type, so the wait in
    // SetUp keeps polling until the mouse is there.
    return dynamic_cast<CQuilletMouseDevice*>(app_.Window().Devices()->Device(0));
  }
  template <typename T = QAbstractButton>
  T* Control(const QString& name) {
    T* c = app_.Window().findChild<T*>(name);
    // EXPECT, not ASSERT: a missing control is reported and null is returned, so callers must
    // check. Click does; Index does not.
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
  }
  void Click(const QString& name) {
    if (auto* b = Control(name)) b->click();
  }
  // The edit loses its focus, as when the user goes to another control.
  void LeaveEdit(const char* name, const QString& text) {
    auto* e = Control<QLineEdit>(name);
    if (!e) return;
    e->setText(text);
    // The event is sent synchronously, so whatever the edit does on losing focus has finished when
    // LeaveEdit returns.
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(e, &out);
  }
  QString Index() { return Control<QLabel>("bullet_select_index")->text(); }
  std::string GunPath(int gun) {
    // The gun's file in the mouse's user folder, which edits on the page change.
    return GetUserFolder(Mouse()->GetDeviceFolder()) + macros::GunFileName(gun);
  }
  static std::string Read(const std::string& path) {
    std::string text;
    ReadWholeFile(path, text);
    return text;
  }

  test_support::SimulatedApp app_;
  FakeDialogs dialogs_;
  ui::CShootControlUI* shoot_ = nullptr;
};

TEST_F(ShootPageTest, BulletNavigationStopsAtTheEnds) {
  EXPECT_EQ(shoot_->CurrentGun(), 0);
  EXPECT_EQ(shoot_->CurrentBullet(), 0);
  EXPECT_EQ(Index(), "1");
  struct Step {
    const char* click;
    int bullet;
    const char* index;
  };
  // Each entry is a click and the bullet and label expected after it. Traced: prev at bullet 0
  // stays at 0, "bullet_op_29" jumps to 29, next at 29 stays there, prev goes to 28, and next
  // after "bullet_op_7" gives 8. The label shows the bullet plus one, so 8 reads "9".
  const Step steps[] = {
      {"bullet_selected_prev", 0, "1"},
      {"bullet_op_29", 29, "30"},
      {"bullet_selected_next", 29, "30"},
      {"bullet_selected_prev", 28, "29"},
      {"bullet_op_7", 7, "8"},
      {"bullet_selected_next", 8, "9"},
  };
  for (const Step& s : steps) {
    Click(s.click);
    EXPECT_EQ(shoot_->CurrentBullet(), s.bullet) << s.click;
    EXPECT_EQ(Index(), s.index) << s.click;
    // Exactly the current bullet's option is marked.
    for (int b = 0; b < 30; ++b)
      EXPECT_EQ(Control(QStringLiteral("bullet_op_%1").arg(b))->isChecked(), b == s.bullet);
  }
  Click("shoot_gun_op_3");
  EXPECT_EQ(shoot_->CurrentGun(), 3);
  // Switching to gun 3 shows page 3 of the picture stack.
  EXPECT_EQ(Control<QStackedWidget>("shoot_image_display_switch")->currentIndex(), 3);
  EXPECT_EQ(shoot_->CurrentBullet(), 8);  // the bullet stays, its values are gun 3's
  const macros::Bullet gun3 = macros::ReadBullet(ReadJsonDocument(GunPath(3)), 8);
  EXPECT_EQ(Control<QLineEdit>("bullet_y_eidt")->text(), QString::number(gun3.vertical));
}

TEST_F(ShootPageTest, ABulletEditedOnThePageIsWrittenOnFocusLossAndUploaded) {
  Click("shoot_gun_op_1");
  Click("bullet_op_2");
  auto* x = Control("bullet_x_check");
  const std::string before = Read(GunPath(1));
  // Clicking twice when already checked and once otherwise leaves the box checked either way; for
  // y the box is left unchecked.
  if (x->isChecked()) x->click();
  x->click();
  ASSERT_TRUE(x->isChecked());
  EXPECT_EQ(ui::TextCatalogue::TextIdOf(x), "mouse_move_to_left_text");
  auto* y = Control("bullet_y_check");
  if (y->isChecked()) y->click();
  EXPECT_EQ(ui::TextCatalogue::TextIdOf(y), "mouse_move_to_down_text");
  // A direction alone changes nothing on disk.
  EXPECT_EQ(Read(GunPath(1)), before);

  Control<QLineEdit>("bullet_x_eidt")->setText("3");
  Control<QLineEdit>("bullet_y_eidt")->setText("7");
  // Only the delay edit gets a focus-out, yet the written bullet carries the x and y texts set
  // just before, so the write reads all three edits.
  LeaveEdit("bullet_delay_eidt", "40");
  const Json::Value events = ReadJsonDocument(GunPath(1))["Events"];
  // There are 30 bullets of six events each, so bullet 2 starts at event 2 × 6 = 12.
  ASSERT_EQ(events.size(), 180u);
  struct Want {
    int type, button;
    const char* action;
    int delay;
  };
  // Traced: x 3 becomes the Button of event 14, and y 7 becomes the Button of event 15, which also
  // carries the 40 ms delay.
  const Want want[] = {{1, 1, "down", 10}, {1, 1, "up", 0},   {4, 3, "down", 5},
                       {5, 7, "up", 40},   {4, 0, "down", 0}, {5, 0, "up", 0}};
  for (int i = 0; i < 6; ++i) {
    const Json::Value& e = events[12 + i];
    EXPECT_EQ(e["Type"].asInt(), want[i].type) << 12 + i;
    EXPECT_EQ(e["Button"].asInt(), want[i].button) << 12 + i;
    EXPECT_EQ(e["Action"].asString(), want[i].action) << 12 + i;
    EXPECT_EQ(e["Delay"].asInt(), want[i].delay) << 12 + i;
  }
  // The drawing of gun 1 follows the file and marks the bullet.
  auto* view = Control<ui::CRecoilPatternUI>("shoot_pattern_view_1");
  EXPECT_EQ(view->CurrentBullet(), 2);
  ASSERT_EQ(view->Shots().size(), 30u);
  // Shot 3 lies (3, -7) from shot 2: this is bullet 2's move of 3 and 7 as the drawing plots it.
  EXPECT_EQ(view->Shots()[3] - view->Shots()[2], QPointF(3, -7));

  sim::SimDevice& device = app_.Sim().device(sim::Family::kMouse);
  Click("shootdate_save_btn");
  const macros::GunFiles guns(GetUserFolder(Mouse()->GetDeviceFolder()), GetDefaultDataFolder());
  // The expected image is built from the gun files now on disk, so it includes the edit above.
  const std::vector<uint8_t> image = macros::BuildMacroImage(guns.Blocks());
  ASSERT_EQ(image.size(), 2920u);
  auto holds = [&] {
    const std::vector<uint8_t> area = device.Bytes(sim::Memory::kShoot);
    // The device area may be longer than the image; only its leading bytes must match.
    return area.size() >= image.size() && std::equal(image.begin(), image.end(), area.begin());
  };
  EXPECT_TRUE(QTest::qWaitFor(holds, 5000));
  // Bullet 2 of gun 1: the vertical move of 7 downward with the 40 ms pause.
  const std::vector<uint8_t> area = device.Bytes(sim::Memory::kShoot);
  // 748 + 4 + 4 × 15 = 812. The four bytes there are 40, 0, 5 and 7, matching event 15's Delay 40,
  // Type 5 and Button 7 in the file.
  const size_t step = 748 + 4 + 4 * 15;
  EXPECT_EQ(std::vector<uint8_t>(area.begin() + step, area.begin() + step + 4),
            (std::vector<uint8_t>{40, 0, 0x05, 7}));
}

TEST_F(ShootPageTest, ImportTakesAGunFileAndRefusesAnythingElse) {
  const std::string mine = GunPath(0);
  const std::string before = Read(mine);
  const QString junk = app_.Folder() + "/junk.shoot";
  ASSERT_TRUE(WriteFileAtomically(junk.toStdString(), "not a pattern"));
  dialogs_.answer = junk;
  // The refusal is told in a message box, answered here.
  QString told;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<CMsgWnd*>(w); box && box->isVisible()) {
        if (auto* text = box->FindControl<QLabel>("MessageText")) told = text->text();
        if (auto* ok = box->FindControl<QPushButton>("confirm_btn")) ok->click();
      }
    }
  });
  // The timer fires every 20 ms and can only run during the import click, so the refusal box must
  // run its own event loop for "told" to be filled.
  answer.start(20);
  Click("shootdate_import_btn");
  answer.stop();
  EXPECT_EQ(told, ui::TextCatalogue::Instance().Text("shoot_import_refused"));
  // The refused file leaves gun 0's file unchanged, byte for byte.
  EXPECT_EQ(Read(mine), before);

  // Gun 2's file taken as gun 0: the page shows its values at once.
  dialogs_.answer = QString::fromStdString(GunPath(2));
  Click("shootdate_import_btn");
  // The import copies gun 2's file byte for byte over gun 0's file.
  EXPECT_EQ(Read(mine), Read(GunPath(2)));
  const macros::Bullet first = macros::ReadBullet(ReadJsonDocument(GunPath(2)), 0);
  EXPECT_EQ(Control<QLineEdit>("bullet_delay_eidt")->text(), QString::number(first.pause));

  // Export writes the gun's file elsewhere; reset brings back the factory copy.
  const QString out = app_.Folder() + "/out.shoot";
  dialogs_.answer = out;
  Click("shootdate_export_btn");
  EXPECT_EQ(Read(out.toStdString()), Read(mine));
  Click("shootdate_reset_btn");
  EXPECT_EQ(Read(mine), Read(GetDefaultDataFolder() + macros::GunFileName(0)));
}

}  // namespace
}  // namespace tr527
