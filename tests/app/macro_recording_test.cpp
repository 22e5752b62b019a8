// Recording a macro on the simulated keyboard's macro page through the window's own input:
// Qt's test events go to the window as a user's would, the page fills the steps, and the
// recorded macro reaches the device.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include "app/key_set_page.h"
#include "app/macro_page.h"
#include "app/window_input_source.h"
#include "macros/device_images.h"
#include "profiles/json_file.h"
#include "support/fake_input_source.h"
#include "support/simulated_app.h"

namespace tr527 {
namespace {

// Runs the whole simulated application with the keyboard plugged in. The keyboard's page is open
// on its macro tab with one empty macro selected.
class MacroRecordingTest : public ::testing::Test {
 protected:
  // The skin is loaded once per suite, before any window is built.
  static void SetUpTestSuite() { test_support::SimulatedApp::LoadSkin(); }
  void SetUp() override {
    app_.SetUp();
    app_.Start();
    app_.PlugKeyboard();
    window_ = &app_.Window();
    sim_ = &app_.Sim();
    kb_ = app_.Keyboard();
    ASSERT_NE(kb_, nullptr);
    // The keyboard's page on its macro tab.
    window_->Devices()->SelectEntry(1);
    auto* pages = window_->FindControl<QStackedWidget>("function_pages");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pages->currentWidget()->objectName() == QLatin1String("keyboarddevice"); },
        3000));
    page_ = pages->currentWidget();
    window_->FindControl<QAbstractButton>("macro_Op_tab")->click();
    page_macros_ = window_->CurrentMacroPage();
    ASSERT_NE(page_macros_, nullptr);
    // Every prompt is recorded and answered yes, so warnings do not block a test.
    page_macros_->SetAsker([this](const char* id, bool) {
      asked_.push_back(id);
      return true;
    });
    // Creates macro 0, which Saved() reads from.
    page_macros_->AddMacro();
    ASSERT_EQ(page_macros_->Library().Count(), 1);
    // Only the window's own input, whatever this machine's X server or input devices offer.
    window_->Capture()->SetSources(std::make_unique<WindowInputSource>(), {});
  }
  void TearDown() override { app_.TearDown(); }
  // Uses EXPECT_NE and not ASSERT_NE, because gtest ASSERT macros can only be used in functions
  // returning void. A missing control therefore returns null after the failure is logged.
  template <typename T>
  T* Control(const char* name) {
    auto* w = page_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QWindow* Win() { return window_->windowHandle(); }
  // Converts the widget's centre to window coordinates, because QTest sends mouse events to the
  // QWindow and not to the widget.
  QPoint InWindow(QWidget* w) { return w->mapTo(window_, w->rect().center()); }
  // Key events go to the QWindow, as real input would, and not straight to the focused widget.
  void Key(Qt::Key key, bool down) {
    if (down)
      QTest::keyPress(Win(), key);
    else
      QTest::keyRelease(Win(), key);
  }
  // Reads macro 0's events from its saved JSON file, which is what the page has stored and not
  // what it shows.
  std::vector<macros::MacroEvent> Saved() {
    return macros::EventsOf(ReadJsonDocument(page_macros_->Library().MacroPath(0)));
  }
  bool SelectorEnabled() { return window_->FindControl("device_select_layout")->isEnabled(); }

  test_support::SimulatedApp app_;
  CMainWnd* window_ = nullptr;
  sim::Simulator* sim_ = nullptr;
  QWidget* page_ = nullptr;
  CQuilletFamilyDevice* kb_ = nullptr;
  MacroPage* page_macros_ = nullptr;
  std::vector<std::string> asked_;
};

TEST_F(MacroRecordingTest, RecordedThroughTheWindowAndUploaded) {
  // A control outside the page has focus: what reaches it shows what the capture lets by.
  auto* other = new QLineEdit(window_);
  other->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  other->setFocus();
  int reached = 0;
  // Counts the key presses that reach the field. Returning false lets every event pass on.
  struct Counter : QObject {
    int* n;
    explicit Counter(int* count) : n(count) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress) ++*n;
      return false;
    }
  } counter(&reached);
  other->installEventFilter(&counter);

  auto* start = Control<QPushButton>("macro_btn_starredio");
  auto* stop = Control<QPushButton>("macro_btn_stopredio");
  ASSERT_TRUE(start->isVisible());
  // The click goes through the window at the button's position, like a user's click.
  QTest::mouseClick(Win(), Qt::LeftButton, {}, InWindow(start));
  ASSERT_TRUE(page_macros_->Recording());
  // Focus is put back on the outside field after the start click, so the key checks below test
  // what the capture lets through.
  QTest::qWait(50);  // the stop button takes its place
  other->setFocus();
  EXPECT_TRUE(stop->isVisible());
  EXPECT_FALSE(start->isVisible());
  EXPECT_TRUE(Control<QWidget>("macro_record_indicator")->isVisible());
  EXPECT_FALSE(SelectorEnabled());
  EXPECT_EQ(window_->Capture()->Mode(), macros::kModeMacroAppend);
  EXPECT_TRUE(window_->Capture()->WindowOnly());

  Key(Qt::Key_A, true);
  QTest::qWait(120);
  Key(Qt::Key_A, false);
  // A is taken by the recording: no press reached the field and no text was typed.
  EXPECT_EQ(reached, 0);  // the key is the recording's, not the focused control's
  EXPECT_TRUE(other->text().isEmpty());
  Key(Qt::Key_CapsLock, true);
  // Caps Lock is recorded and also passed on, so its press reaches the field.
  EXPECT_EQ(reached, 1);  // Caps Lock goes on
  Key(Qt::Key_CapsLock, false);
  // The right click on the indicator is recorded as a step.
  QTest::mouseClick(Win(), Qt::RightButton, {},
                    InWindow(Control<QWidget>("macro_record_indicator")));
  // The stop button's own click ends the recording and adds no step.
  QTest::mouseClick(Win(), Qt::LeftButton, {}, InWindow(stop));
  EXPECT_FALSE(page_macros_->Recording());
  EXPECT_FALSE(window_->Capture()->Running());
  EXPECT_TRUE(SelectorEnabled());
  EXPECT_TRUE(start->isVisible());

  const auto steps = Saved();
  ASSERT_EQ(steps.size(), 6u);
  // A gives the first pair (type 10, 0x04), Caps Lock the second (type 10, 0x39) and the right
  // click the third (type 1, 0x02). Down and up alternate, starting with down.
  const std::pair<int, int> want[] = {{10, 0x04}, {10, 0x04}, {10, 0x39},
                                      {10, 0x39}, {1, 0x02},  {1, 0x02}};
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].type, want[i].first) << i;
    EXPECT_EQ(steps[i].button, want[i].second) << i;
    EXPECT_EQ(steps[i].down, i % 2 == 0) << i;
  }
  // A step's delay is the time until the next event. A was held for 120 ms, so step 0's delay is
  // at least 115 and below 1000. The last step has no following event, so its delay is 0.
  EXPECT_GE(steps[0].delay, 115);  // real time: A held 120 ms
  EXPECT_LT(steps[0].delay, 1000);
  EXPECT_EQ(steps[5].delay, 0);

  // The key that plays it, and the device's copy of the macro.
  KeyRecord k = kb_->KeyList().at(8);
  // Key 8 is pointed at macro 0 so that the key upload also sends the macro.
  k.assignment = {0x70, 0x00, 0x00};
  ASSERT_TRUE(kb_->StoreKey(8, k));
  ASSERT_TRUE(kb_->UploadKeys({}));
  // The expected image is built from the recorded macro alone and must match the start of the
  // simulator's macro memory once the upload has finished.
  const auto image = macros::BuildMacroImage({steps});
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const auto area = sim_->device(sim::Family::kKeyboard).Bytes(sim::Memory::kMacros);
        return !kb_->UploadRunning() && area.size() >= image.size() &&
               std::equal(image.begin(), image.end(), area.begin());
      },
      5000));
}

TEST_F(MacroRecordingTest, FixedDelayBelowTenIsWarnedAndRaised) {
  // A fixed delay of 5 is below the minimum. Starting warns with message_text_31, raises the field
  // to 10, and every recorded step gets delay 10.
  Control<QCheckBox>("macro_check_time")->setChecked(true);
  Control<QLineEdit>("macro_fixed_time_edit")->setText("5");
  Control<QPushButton>("macro_btn_starredio")->click();
  ASSERT_TRUE(page_macros_->Recording());
  EXPECT_EQ(asked_, (std::vector<std::string>{"message_text_31"}));
  EXPECT_EQ(Control<QLineEdit>("macro_fixed_time_edit")->text(), "10");
  Key(Qt::Key_B, true);
  Key(Qt::Key_B, false);
  Control<QPushButton>("macro_btn_stopredio")->click();
  const auto steps = Saved();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].delay, 10);
  EXPECT_EQ(steps[1].delay, 10);
}

// With row 0 selected, the ignore-time insert places the recorded C key down/up (0x06, delay 0)
// ahead of the middle-click pair, which follows with button 0x04.
TEST_F(MacroRecordingTest, InsertingBeforeTheFirstRowKeepsTheOrder) {
  page_macros_->InsertSteps(macros::ButtonSteps("middle_click", 30));
  page_macros_->Steps()->setCurrentRow(0);
  ASSERT_TRUE(page_macros_->OnMenuItem("redio_previous_ignore_time"));
  EXPECT_EQ(window_->Capture()->Mode(), macros::kModeMacroBefore);
  Key(Qt::Key_C, true);
  Key(Qt::Key_C, false);
  page_macros_->StopRecording();
  const auto steps = Saved();
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0], (macros::MacroEvent{10, 0x06, true, 0}));
  EXPECT_EQ(steps[1], (macros::MacroEvent{10, 0x06, false, 0}));
  EXPECT_EQ(steps[2].button, 0x04);
  EXPECT_TRUE(steps[2].down);
  EXPECT_FALSE(steps[3].down);
}

// Hook messages without positions are fed in directly. The cursor is placed on the stop button, so
// the left down/up pair is taken as the stop click and dropped, and only the right press (0x02) is
// recorded.
TEST_F(MacroRecordingTest, AClickWithoutPositionIsWhereTheCursorIs) {
  // Input devices report buttons without a position: a left click with the cursor on the
  // stop button is the stop click.
  ASSERT_TRUE(
      page_macros_->StartRecording(macros::kModeMacroAppend, macros::RecordingMode::kNoDelay));
  // Gives the stop button time to appear before its position is taken.
  QTest::qWait(50);
  auto* stop = Control<QPushButton>("macro_btn_stopredio");
  QCursor::setPos(stop->mapToGlobal(stop->rect().center()));
  for (auto [button, down] :
       {std::pair{macros::MouseButton::kLeft, true}, std::pair{macros::MouseButton::kLeft, false},
        std::pair{macros::MouseButton::kRight, true}}) {
    const auto e = test_support::Button(button, down);
    page_macros_->OnHookMessage(
        {macros::HookMessageFor(macros::kModeMacroAppend, e.kind), macros::kModeMacroAppend, e});
  }
  page_macros_->StopRecording();
  const auto steps = Saved();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].button, 0x02);
}

// A source that fails to start leaves the page idle. The prompt macro_record_failed is shown, the
// start button is visible again and the device selector is enabled again.
TEST_F(MacroRecordingTest, AStartThatFailsIsShownAndThePageStaysIdle) {
  window_->Capture()->SetSources(std::make_unique<test_support::FakeInputSource>("window", false),
                                 {});
  Control<QPushButton>("macro_btn_starredio")->click();
  EXPECT_FALSE(page_macros_->Recording());
  EXPECT_EQ(asked_, (std::vector<std::string>{"macro_record_failed"}));
  EXPECT_TRUE(Control<QPushButton>("macro_btn_starredio")->isVisible());
  EXPECT_FALSE(Control<QPushButton>("macro_btn_stopredio")->isVisible());
  EXPECT_TRUE(SelectorEnabled());
}

// Each exit path must stop the capture, end the recording and re-enable the selector. Each entry's
// back step restores the window for the next entry.
TEST_F(MacroRecordingTest, TheCaptureEndsOnEveryExitPath) {
  struct Exit {
    const char* what;
    std::function<void()> act;
    std::function<void()> back;
  };
  // Unplugging comes last because it has no back step and the keyboard stays gone afterwards.
  const Exit exits[] = {
      {"stop button", [&] { Control<QPushButton>("macro_btn_stopredio")->click(); }, [] {}},
      {"window hidden", [&] { window_->hide(); }, [&] { window_->show(); }},
      {"page changed", [&] { window_->FindControl<QAbstractButton>("deng_Op_tab")->click(); },
       [&] { window_->FindControl<QAbstractButton>("macro_Op_tab")->click(); }},
      {"device removed", [&] { sim_->Unplug(sim::Family::kKeyboard); }, [] {}},
  };
  for (const Exit& e : exits) {
    SCOPED_TRACE(e.what);
    ASSERT_TRUE(
        page_macros_->StartRecording(macros::kModeMacroAppend, macros::RecordingMode::kNoDelay));
    ASSERT_TRUE(window_->Capture()->Running());
    e.act();
    // Some exits end the capture asynchronously, so the check polls.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window_->Capture()->Running(); }, 3000));
    EXPECT_FALSE(page_macros_->Recording());
    EXPECT_TRUE(SelectorEnabled());
    e.back();
  }
}

TEST_F(MacroRecordingTest, QuittingEndsTheRecordingAndKeepsWhatItRecorded) {
  // The path is taken before the exit command, because the page and its library go away with it.
  const std::string file = page_macros_->Library().MacroPath(0);
  ASSERT_TRUE(
      page_macros_->StartRecording(macros::kModeMacroAppend, macros::RecordingMode::kNoDelay));
  Key(Qt::Key_D, true);
  Key(Qt::Key_D, false);
  window_->OnMenuCommand("exit");  // the pages go with the devices
  EXPECT_FALSE(window_->Capture()->Running());
  // The D press and release recorded before the exit are saved in the file.
  EXPECT_EQ(macros::EventsOf(ReadJsonDocument(file)).size(), 2u);
}

// The key field of the key-set page starts single-key capture when it gains focus and stops when
// it loses focus. The pressed G becomes key 8's assignment.
TEST_F(MacroRecordingTest, TheKeyFieldCapturesWhileItHasFocus) {
  window_->FindControl<QAbstractButton>("key_Op_tab")->click();
  page_->findChild<QAbstractButton*>("key_8")->click();
  auto* field = Control<QLineEdit>("keyset_keyboard_text_edit");
  auto* combo = Control<QComboBox>("keyset_function_combo");
  // The function combo is given data 6. activated is emitted by hand because setCurrentIndex does
  // not emit it in Qt.
  combo->setCurrentIndex(combo->findData(6));
  emit combo->activated(combo->currentIndex());
  field->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 1000));
  EXPECT_EQ(window_->Capture()->Mode(), macros::kModeSingleKey);
  Key(Qt::Key_G, true);
  Key(Qt::Key_G, false);
  // The G press and release are stored as key 8's assignment {0x20, 0x00, 0x0A}.
  EXPECT_EQ(kb_->KeyList()[8].assignment, (KeyAssignment{0x20, 0x00, 0x0A}));
  // Moving focus to another control is what ends the capture.
  Control<QComboBox>("keyset_function_combo")->setFocus();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window_->Capture()->Running(); }, 1000));
}

}  // namespace
}  // namespace tr527
