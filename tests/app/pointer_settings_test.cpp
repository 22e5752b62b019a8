// Desktop pointer settings through GIO's memory backend: which desktops are written, the
// mapping of each value, and the mouse page reading and writing them.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QLabel>
#include <QSlider>
#include <QWidget>
#include <cmath>

#include "app/mouse_page.h"
#include "app/pointer_settings.h"
#include "devices/mouse_device.h"
#include "ui/control_factory.h"
#include "ui/skin_loader.h"

namespace tr527 {
namespace {

class PointerSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    // Chosen at the first use in the process; nothing here reaches the user's desktop.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    backend_ = MakeGSettingsPointer();
    if (!backend_) GTEST_SKIP() << "the desktop's mouse schema is not installed";
    settings_ = g_settings_new("org.gnome.desktop.peripherals.mouse");
    g_settings_set_double(settings_, "speed", 0.0);
    g_settings_set_string(settings_, "accel-profile", "default");
    g_settings_set_int(settings_, "double-click", 400);
  }
  void TearDown() override {
    if (settings_) g_object_unref(settings_);
  }
  double Speed() const { return g_settings_get_double(settings_, "speed"); }
  std::string Profile() const {
    gchar* p = g_settings_get_string(settings_, "accel-profile");
    std::string s = p;
    g_free(p);
    return s;
  }
  int DoubleClick() const { return g_settings_get_int(settings_, "double-click"); }

  std::unique_ptr<PointerSettingsBackend> backend_;
  GSettings* settings_ = nullptr;
};

TEST(PointerMapping, LevelsAndSpeedsAndTheDesktopsWeWriteTo) {
  for (const auto& [level, speed] :
       {std::pair{1, -0.9}, {10, 0.0}, {15, 0.5}, {20, 1.0}, {25, 1.0}})
    EXPECT_DOUBLE_EQ(SpeedFromLevel(level), speed) << level;
  for (const auto& [speed, level] :
       {std::pair{-1.0, 1}, {0.0, 10}, {0.46, 15}, {1.0, 20}, {NAN, 10}})
    EXPECT_EQ(LevelFromSpeed(speed), level) << speed;
  setenv("GSETTINGS_BACKEND", "memory", 1);
  if (MakeGSettingsPointer()) {
    for (const char* desktop : {"GNOME", "ubuntu:GNOME", "Unity"})
      EXPECT_NE(DetectPointerBackend({desktop, "", ""}), nullptr) << desktop;
  }
  // Unknown desktops, Wayland sessions and no session at all are left alone (the X
  // display named here does not exist, so a wrong choice would also show as null: the
  // bare-X case is in the X11 test).
  for (const SessionInfo& s : {SessionInfo{"", "", ""}, SessionInfo{"XFCE", ":0", ""},
                               SessionInfo{"sway", "", "wayland-0"},
                               SessionInfo{"GNOMEISH", "", ""}, SessionInfo{"", ":0", "wayland-0"}})
    EXPECT_EQ(DetectPointerBackend(s), nullptr) << s.currentDesktop;
}

TEST(PointerMapping, TheDesktopsOwnSettingsPrograms) {
  using Command = std::vector<std::string>;
  struct Case {
    const char* desktop;
    int n;
    Command command;
  };
  for (const Case& c : {Case{"ubuntu:GNOME", 0, {"gnome-control-center", "keyboard"}},
                        Case{"GNOME", 1, {"gnome-control-center", "mouse"}},
                        Case{"KDE", 0, {"systemsettings", "kcm_keyboard"}},
                        Case{"KDE", 1, {"systemsettings", "kcm_mouse"}}, Case{"KDE", 2, {}},
                        Case{"GNOME", -1, {}}, Case{"XFCE", 1, {}}, Case{"", 0, {}}})
    EXPECT_EQ(DesktopSettingsCommand({c.desktop, ":0", ""}, c.n), c.command)
        << c.desktop << " " << c.n;
}

TEST_F(PointerSettings, WritesAndReadsTheDesktopsValues) {
  DesktopPointer p;
  p.speedLevel = 15;
  p.precision = false;
  p.doubleClickMs = 700;
  ASSERT_TRUE(backend_->Write(p));
  EXPECT_DOUBLE_EQ(Speed(), 0.5);
  EXPECT_EQ(Profile(), "flat");
  EXPECT_EQ(DoubleClick(), 700);
  EXPECT_EQ(backend_->Read(), p);
}

TEST_F(PointerSettings, ThePageShowsTheDesktopAndWritesOnlyADesktopItKnows) {
  ui::RegisterCustomControls();
  ui::SkinLoader loader;
  g_settings_set_double(settings_, "speed", 0.4);      // level 14: slider 6
  g_settings_set_int(settings_, "double-click", 300);  // slider 8 of 10
  {
    QWidget parent;
    CQuilletMouseDevice mouse;
    MousePage page(loader, &parent, mouse, MakeGSettingsPointer());
    ASSERT_NE(page.Page(), nullptr);
    auto* speed = page.Page()->findChild<QSlider*>("pointer_speed_slider");
    auto* doubleClick = page.Page()->findChild<QSlider*>("double_click_slider");
    EXPECT_EQ(speed->value(), 6);
    EXPECT_EQ(doubleClick->value(), 8);
    doubleClick->setValue(5);  // 600 ms
    EXPECT_EQ(DoubleClick(), 600);
    EXPECT_DOUBLE_EQ(Speed(), 0.4);
    EXPECT_EQ(mouse.GetMouseSettings().DoubleClickTime, 5);  // kept in the profile too
    mouse.StopWorkers();
  }
  {
    QWidget parent;
    CQuilletMouseDevice mouse;
    MousePage page(loader, &parent, mouse, nullptr);  // a desktop we do not know
    page.Page()->findChild<QSlider*>("double_click_slider")->setValue(2);
    EXPECT_EQ(DoubleClick(), 600);
    EXPECT_EQ(mouse.GetMouseSettings().DoubleClickTime, 2);
    EXPECT_FALSE(page.Page()->findChild<QLabel*>("pointer_desktop_note")->text().isEmpty());
    mouse.StopWorkers();
  }
}

}  // namespace
}  // namespace tr527
