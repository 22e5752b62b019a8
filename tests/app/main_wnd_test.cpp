/*
 * Exercises the main window and what surrounds it: the table that maps a notification's type and
 * control name to a handler target, the monitor-fit helpers, the message box and the filter for
 * external requests. The window tests go through FakeHub, which records each hub call as a short
 * string. MainWndTest builds a fresh CMainWnd for every test from the XML_MAIN layout, wires it to
 * the fake hub and a language store, and clears the call log after creation. Each test then
 * compares the recorded strings against the exact sequence its own actions should cause.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "app/device_bar.h"
#include "app/external_messages.h"
#include "app/main_wnd.h"
#include "app/msg_wnd.h"
#include "app/notify_routes.h"
#include "base/debug_channel.h"
#include "devices/family_devices.h"
#include "devices/mouse_device.h"
#include "support/modal_guard.h"
#include "ui/control_factory.h"
#include "ui/monitor_fit.h"
#include "ui/skin_resources.h"
#include "ui/text_catalogue.h"

namespace tr527 {
namespace {

// Stands in for the device hub: each overridden call appends a record such as "stream 1" to calls,
// so tests can check both which calls happened and their order; std::to_string prints a bool as 0
// or 1.
class FakeHub : public DeviceHub {
 public:
  std::vector<std::string> calls;
  // What AnyDeviceVisible reports; tests flip it to drive the no-device hint.
  bool visible = false;
  // ApplyTemporaryLightMode refuses modes at or above this count and logs nothing for them, e.g.
  // mode 42 against the default 10.
  int modeCount = 10;
  void SetStreamingEnabled(bool on) override { calls.push_back("stream " + std::to_string(on)); }
  void SetPreviewEnabled(bool on) override { calls.push_back("preview " + std::to_string(on)); }
  void SetPowerPollPaused(bool p) override { calls.push_back("pause " + std::to_string(p)); }
  void ShowFunctionPage(int page) override { calls.push_back("page " + std::to_string(page)); }
  bool ApplyTemporaryLightMode(int mode) override {
    if (mode >= modeCount) return false;
    calls.push_back("mode " + std::to_string(mode));
    return true;
  }
  void RestoreOwnLightMode() override { calls.push_back("restore"); }
  void FeedBandLevels(const int*, int) override {}
  bool AnyDeviceVisible() const override { return visible; }
  // Logs the arrival and reports success through the callback at once, so the window's completion
  // path runs inside the same call.
  void OnDeviceArrived(int slot, std::function<void(bool)> done) override {
    calls.push_back("arrived " + std::to_string(slot));
    done(true);
  }
  void OnDeviceRemoved(int slot) override { calls.push_back("removed " + std::to_string(slot)); }
};

// Language store that always reads id 1033 and accepts every write, so the window never touches
// persisted settings.
class NullStore : public LanguageStore {
 public:
  std::optional<int> ReadLanguageId() override { return 1033; }
  bool WriteLanguageId(int) override { return true; }
};

class MainWndTest : public ::testing::Test {
 protected:
  // Controls and skin resources are registered once for the suite, before any Create loads a
  // layout.
  static void SetUpTestSuite() {
    ui::RegisterCustomControls();
    ui::SkinResources::Instance().Load();
  }
  // The hub is attached before Create so the window's start-up calls reach the fake, and the log
  // is cleared afterwards so those start-up calls stay out of every expectation.
  void SetUp() override {
    window_ = std::make_unique<CMainWnd>(&store_);
    window_->SetDeviceHub(&hub_);
    ASSERT_TRUE(window_->Create("XML_MAIN", "root"));
    hub_.calls.clear();
  }
  NullStore store_;
  FakeHub hub_;
  // Declared last, so it is destroyed first, while the store and hub it points to still exist.
  std::unique_ptr<CMainWnd> window_;
};

// Checks FindRoute row by row: an unrouted row must get nullptr, and a routed row must name the
// expected target and, for function tabs, the page number. The bare "key_" prefix and "key_Op_tab"
// under click show that a matching prefix alone does not route.
TEST(NotifyRoutes, Table) {
  struct Row {
    const char* type;
    const char* name;
    bool routed;
    RouteTarget target;
    int tab;
  } rows[] = {
      {"click", "closebtn", true, RouteTarget::kWindow, 0},
      {"click", "key_12", true, RouteTarget::kKeyPicture, 0},
      {"click", "key_butt_keysave", true, RouteTarget::kKeyAssignment, 0},
      {"click", "key_", false, RouteTarget::kIgnored, 0},
      {"click", "key_Op_tab", false, RouteTarget::kIgnored, 0},
      {"click", "color_option_3", true, RouteTarget::kLighting, 0},
      {"click", "DPI_color_option_3", true, RouteTarget::kMouseSettings, 0},
      {"click", "windowdeviceset_2", true, RouteTarget::kDeviceSettings, 0},
      {"selectchanged", "deng_Op_tab", true, RouteTarget::kFunctionTabs, 1},
      {"selectchanged", "cursor_Op_tab", true, RouteTarget::kFunctionTabs, 5},
      {"selectchanged", "Virtual7.1_Op_tab", true, RouteTarget::kFunctionTabs, 8},
      {"selectchanged", "device_select", true, RouteTarget::kDeviceBar, 0},
      {"valuechanged", "6533_eq_hz_slider_4", true, RouteTarget::kHeadsetAudio, 0},
      {"movevaluechanged", "tavik_DPI_edit_2", true, RouteTarget::kMouseSettings, 0},
      {"itemselect", "light_combo_modeSelect", true, RouteTarget::kLighting, 0},
      {"killfocus", "bullet_delay_eidt", true, RouteTarget::kShooting, 0},
      {"msenter", "tavikms_key_7", true, RouteTarget::kKeyHover, 0},
      {"click_wpadd", "anything", true, RouteTarget::kIgnored, 0},
      {"timer", "root", false, RouteTarget::kIgnored, 0},
      {"itemselect", "unknown_combo", false, RouteTarget::kIgnored, 0},
  };
  for (const Row& row : rows) {
    const NotifyRoute* r = FindRoute(row.type, row.name);
    // ASSERT stops at the first routing mismatch, because a missing route leaves no target or tab
    // to compare.
    ASSERT_EQ(r != nullptr, row.routed) << row.type << " " << row.name;
    if (!r) continue;
    EXPECT_EQ(r->target, row.target) << row.type << " " << row.name;
    EXPECT_EQ(r->tab, row.tab) << row.name;
  }
}

// The same unrouted click is dispatched twice; both calls return false, yet only one "unrouted:"
// line reaches the debug sink, and the echo of the notification itself comes first.
TEST(NotifyRoutes, UnroutedPageIsReportedOnce) {
  std::vector<std::string> debug;
  SetDebugSink([&](std::string_view t) { debug.emplace_back(t); });
  NotifyRouter router;
  ui::TNotifyUI msg{"click", "macro_btn_save", nullptr, 0, 0};
  EXPECT_FALSE(router.Dispatch(msg));
  EXPECT_FALSE(router.Dispatch(msg));
  // The sink is reset before counting because its lambda refers to this test's local vector.
  SetDebugSink(nullptr);
  const auto unrouted = std::count_if(debug.begin(), debug.end(), [](const std::string& s) {
    // rfind at position 0 is a starts-with test.
    return s.rfind("unrouted:", 0) == 0;
  });
  EXPECT_EQ(unrouted, 1);
  EXPECT_EQ(debug.front(), "click macro_btn_save");  // every notification is echoed
}

// Only 1920x1080 gives 144; a smaller width or height, as in 1500x1080 or 2560x960, falls back to
// 96.
TEST(MonitorFit, DpiRule) {
  EXPECT_EQ(DpiForMonitor(1920, 1080), 144);
  EXPECT_EQ(DpiForMonitor(1366, 768), 96);
  EXPECT_EQ(DpiForMonitor(1500, 1080), 96);
  EXPECT_EQ(DpiForMonitor(2560, 960), 96);
}

// PlaceInside moves a frame without resizing it: a 369x276 frame at 900,600 is pushed back to
// 1000-369=631 and 730-276=454, so its far edges meet the area's. A frame larger than the area is
// pinned at the area's top-left, 0,30.
TEST(MonitorFit, AWindowIsPlacedInsideTheFreeArea) {
  const QRect area(0, 30, 1000, 700);  // a panel takes the top 30 pixels
  struct Case {
    const char* what;
    QRect frame;
    QPoint expected;
  } cases[] = {
      {"inside stays", {100, 100, 369, 276}, {100, 100}},
      {"off the left and top", {-50, 0, 369, 276}, {0, 30}},
      {"off the right and bottom", {900, 600, 369, 276}, {631, 454}},
      {"larger than the area: its top-left in the corner", {-10, 500, 1200, 800}, {0, 30}},
  };
  for (const Case& c : cases) {
    const QRect r = PlaceInside(c.frame, area);
    EXPECT_EQ(r.topLeft(), c.expected) << c.what;
    EXPECT_EQ(r.size(), c.frame.size()) << c.what;
  }
}

// Other hub calls caused by the clicks are filtered out, so only the order of the page requests is
// compared: pages 2 to 8 for the tabs in click order, then 1.
TEST_F(MainWndTest, TabsReachTheCurrentDevicesFunctionPage) {
  // The lighting tab starts selected, so it comes last.
  const char* tabs[] = {"key_Op_tab",        "macro_Op_tab", "system_Op_tab",     "cursor_Op_tab",
                        "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab", "deng_Op_tab"};
  for (const char* name : tabs) {
    auto* tab = window_->FindControl<QPushButton>(name);
    ASSERT_NE(tab, nullptr) << name;
    tab->click();
  }
  std::vector<std::string> pages;
  for (const auto& c : hub_.calls)
    if (c.rfind("page ", 0) == 0) pages.push_back(c);
  EXPECT_EQ(pages, (std::vector<std::string>{"page 2", "page 3", "page 4", "page 5", "page 6",
                                             "page 7", "page 8", "page 1"}));
}

// A kill event applies mode 3 through the hub, and firing the game-light timer by hand restores
// the device's own mode. Mode 42 is at or above FakeHub's modeCount of 10, so nothing is logged
// for it.
TEST_F(MainWndTest, GameKillLightsTheModeAndRestoresOnTheTimer) {
  window_->OnGameEvent("Game_Kill", 0, 3);
  EXPECT_EQ(hub_.calls, std::vector<std::string>{"mode 3"});
  window_->OnTimer(CMainWnd::kTimerGameLight);
  EXPECT_EQ(hub_.calls, (std::vector<std::string>{"mode 3", "restore"}));
  hub_.calls.clear();
  window_->OnGameEvent("Game_Start", 1, 42);  // not a mode of the family
  EXPECT_TRUE(hub_.calls.empty());
}

// While suspended, only streaming is switched off and slot events are held back; on resume,
// streaming comes back first and the held events are replayed in the order they came.
TEST_F(MainWndTest, SlotEventsWhileSuspendedAreAppliedOnResume) {
  window_->OnSuspend();
  window_->OnSlotArrived(0);
  window_->OnSlotRemoved(4);
  window_->OnSlotArrived(1);
  EXPECT_EQ(hub_.calls, std::vector<std::string>{"stream 0"});
  window_->OnResume();
  EXPECT_EQ(hub_.calls, (std::vector<std::string>{"stream 0", "stream 1", "arrived 0", "removed 4",
                                                  "arrived 1"}));
}

// Closing may either hide or minimise the window, so both are accepted. The tray toggle must bring
// it back, not minimised, at its fixed size, and power polling is paused on close and resumed on
// show.
TEST_F(MainWndTest, CloseHidesAndTrayClickShows) {
  window_->show();
  window_->FindControl<QPushButton>("closebtn")->click();
  EXPECT_TRUE(!window_->isVisible() || window_->isMinimized());
  window_->ToggleFromTray();
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(window_->isMinimized());
  EXPECT_EQ(window_->size(), QSize(CMainWnd::kWidth, CMainWnd::kHeight));
  EXPECT_EQ(hub_.calls, (std::vector<std::string>{"pause 1", "pause 0"}));
}

// One click on the toggle turns light control off: the state reads 0, the label's text id changes,
// the announcement fires once with 0 as its second argument, and streaming stops.
TEST_F(MainWndTest, LightControlToggleFlipsLabelStreamingAndAnnounces) {
  QSignalSpy announced(window_.get(), &CMainWnd::lightControlAnnounced);
  window_->FindControl<QPushButton>("control_light_status")->click();
  EXPECT_EQ(window_->LightControl(), 0);
  EXPECT_EQ(ui::TextCatalogue::TextIdOf(window_->FindControl("control_light_status")),
            "不控制灯光");
  ASSERT_EQ(announced.count(), 1);
  EXPECT_EQ(announced.at(0).at(1).toInt(), 0);
  EXPECT_EQ(hub_.calls, std::vector<std::string>{"stream 0"});
}

// With FakeHub reporting no visible device, the stack shows the no-device page; once visible is
// true, a slot arrival alone switches it back to the content.
TEST_F(MainWndTest, NoDeviceHintFollowsTheDevices) {
  auto* stack = window_->FindControl<QStackedWidget>("main_stack");
  window_->UpdateNoDeviceHint();
  EXPECT_EQ(stack->currentWidget()->objectName(), "No_device_Link");
  hub_.visible = true;
  window_->OnSlotArrived(0);
  EXPECT_EQ(stack->currentWidget()->objectName(), "device_content");
}

// The label shows the catalogue text for its id and keeps the raw error only in the tooltip.
// ReloadText re-translates a label that is already showing, and ClearProblem hides it.
TEST_F(MainWndTest, DeviceProblemIsATranslatedTextAndGoesAwayAgain) {
  auto* label = window_->FindControl<QLabel>("device_problem_label");
  ASSERT_NE(label, nullptr);
  auto& texts = ui::TextCatalogue::Instance();
  texts.SetTexts({{"device_problem_text", "first language"}});
  DeviceBar bar(*window_);
  bar.ReportProblem("cannot open /dev/hidraw3: Permission denied");
  EXPECT_TRUE(label->isVisibleTo(window_.get()));
  EXPECT_EQ(label->text(), "first language");
  EXPECT_TRUE(label->toolTip().contains("/dev/hidraw3"));
  texts.SetTexts({{"device_problem_text", "second language"}});
  texts.ReloadText();
  EXPECT_EQ(label->text(), "second language");
  bar.ClearProblem();
  EXPECT_FALSE(label->isVisibleTo(window_.get()));
}

// Synthetic enter and leave events switch the preview on and off and echo to the debug sink. Then
// real activation, first of the window and then of another top-level widget, must end in preview
// on and preview off.
TEST_F(MainWndTest, ActivationAndHoverSwitchThePreviews) {
  std::vector<std::string> debug;
  SetDebugSink([&](std::string_view t) { debug.emplace_back(t); });
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(window_.get(), &enter);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(window_.get(), &leave);
  SetDebugSink(nullptr);
  EXPECT_EQ(hub_.calls, (std::vector<std::string>{"preview 1", "preview 0"}));
  EXPECT_EQ(debug, (std::vector<std::string>{"鼠标移入", "鼠标移出"}));

  // Showing may bring an enter event as well; what counts is the last word.
  hub_.calls.clear();
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  ASSERT_FALSE(hub_.calls.empty());
  EXPECT_EQ(hub_.calls.back(), "preview 1");
  hub_.calls.clear();
  // Activating a second top-level widget takes activation from the main window, which must then
  // send exactly one preview off.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(hub_.calls, std::vector<std::string>{"preview 0"});
}

// Two entries, one selected. A device page counts as visible only when its entry is shown and
// selected and the window itself is shown and not minimised. Each step below changes one of these
// conditions and checks both pages.
TEST_F(MainWndTest, OnlyTheSelectedDevicesPageOnAShownWindowIsVisible) {
  CQuilletMouseDevice mouse;
  CQuilletKeyboardDevice keyboard;
  DeviceBar bar(*window_);
  ASSERT_NE(bar.CreateEntry(0, mouse), nullptr);
  ASSERT_NE(bar.CreateEntry(1, keyboard), nullptr);
  bar.SetEntryShown(0, true, true);
  bar.SetEntryShown(1, true, false);
  EXPECT_FALSE(window_->PagesShown());
  EXPECT_FALSE(mouse.GetPageVisible()) << "the window is still hidden";
  EXPECT_FALSE(keyboard.GetPageVisible());

  window_->show();
  EXPECT_TRUE(window_->PagesShown());
  EXPECT_TRUE(mouse.GetPageVisible());
  EXPECT_FALSE(keyboard.GetPageVisible()) << "not the selected device";

  bar.SetEntryShown(0, true, false);
  bar.SetEntryShown(1, true, true);
  EXPECT_FALSE(mouse.GetPageVisible());
  EXPECT_TRUE(keyboard.GetPageVisible());

  window_->showMinimized();
  EXPECT_FALSE(window_->PagesShown());
  EXPECT_FALSE(keyboard.GetPageVisible());
  window_->showNormal();
  EXPECT_TRUE(keyboard.GetPageVisible());

  // Closing hides to the tray (minimises where there is no tray).
  window_->FindControl<QPushButton>("closebtn")->click();
  EXPECT_FALSE(keyboard.GetPageVisible());
  window_->ToggleFromTray();
  EXPECT_TRUE(keyboard.GetPageVisible());
  window_->hide();
  EXPECT_FALSE(keyboard.GetPageVisible());
  window_->ToggleFromTray();
  EXPECT_TRUE(keyboard.GetPageVisible());

  // Shutdown runs before the devices on the stack are destroyed, while the bar's entries still
  // refer to them.
  bar.SetEntryShown(1, false, false);  // the device went away
  EXPECT_FALSE(keyboard.GetPageVisible());
  bar.Shutdown();
}

// For each button, the ModalGuard callback finds the visible message box and clicks that button
// while ShowMessageBox waits; only confirm_btn gives 1.
TEST(MessageBox, ReturnsOneForConfirmAndZeroOtherwise) {
  ui::RegisterCustomControls();
  ui::SkinResources::Instance().Load();
  struct Row {
    const char* button;
    int expected;
  } rows[] = {{"confirm_btn", 1}, {"cancel_btn", 0}, {"closebtn", 0}};
  for (const Row& row : rows) {
    CMsgWnd* seen = nullptr;
    const test_support::ModalGuard guard([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<CMsgWnd*>(w); box && box->isVisible()) seen = box;
      ASSERT_NE(seen, nullptr);
      auto* button = seen->FindControl<QPushButton>(row.button);
      ASSERT_NE(button, nullptr);
      button->click();
    });
    EXPECT_EQ(ShowMessageBox(nullptr, "", "message_text_22", 96, true, 1), row.expected)
        << row.button;
  }
}

// 144 is kept as given, while 100 is replaced by 96 and reported on the debug sink.
TEST(MessageBox, UnknownDpiFallsBackTo96) {
  std::vector<std::string> debug;
  SetDebugSink([&](std::string_view t) { debug.emplace_back(t); });
  CMsgWnd box;
  box.SetDpi(144);
  EXPECT_EQ(box.Dpi(), 144);
  box.SetDpi(100);
  SetDebugSink(nullptr);
  EXPECT_EQ(box.Dpi(), 96);
  EXPECT_NE(std::find(debug.begin(), debug.end(), "MSG_WND DPI SET ERROR"), debug.end());
}

// The calls mix one accepted request of each kind with malformed ones: another event name,
// out-of-range arguments and a band list of only three values. Each signal must fire exactly once.
TEST(ExternalMessages, OnlyWellFormedRequestsGetThrough) {
  ExternalMessages m;
  QSignalSpy game(&m, &ExternalMessages::gameEventRequested);
  QSignalSpy light(&m, &ExternalMessages::lightControlStatusRequested);
  QSignalSpy bands(&m, &ExternalMessages::bandLevelsRequested);
  m.GameEvent("Game_Kill", 0, 3);
  m.GameEvent("Game_Over", 0, 3);
  m.GameEvent("Game_End", 3, 1);
  m.GameEvent("Game_End", 2, -1);
  m.LightControlStatus(1, 0);
  m.LightControlStatus(1, 7);
  m.LightControlStatus(0, 1);
  m.BandLevels({1, 2, 3, 4, 5, 6});
  m.BandLevels({1, 2, 3});
  EXPECT_EQ(game.count(), 1);
  EXPECT_EQ(light.count(), 1);
  EXPECT_EQ(bands.count(), 1);
}

}  // namespace
}  // namespace tr527
