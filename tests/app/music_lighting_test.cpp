// The music lighting of the main window: frames from the capture thread reach the selected
// keyboard every third frame, and the music-style window edits, stores and shows them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <thread>

#include "app/music_lighting.h"
#include "devices/device_hub.h"
#include "profiles/json_file.h"
#include "support/modal_guard.h"
#include "ui/control_factory.h"
#include "ui/controls/audio_record_ui.h"
#include "ui/monitor_fit.h"
#include "ui/skin_resources.h"

namespace tr527 {
namespace {

// A DeviceHub whose overrides do nothing, except that it reports `rows` as the connected keyboard
// rows and keeps a copy of every spectrum fed to the selected keyboard, so a test can count and
// read the feeds.
class RecordingHub : public DeviceHub {
 public:
  void SetStreamingEnabled(bool) override {}
  void SetPreviewEnabled(bool) override {}
  void SetPowerPollPaused(bool) override {}
  void ShowFunctionPage(int) override {}
  bool ApplyTemporaryLightMode(int) override { return false; }
  void RestoreOwnLightMode() override {}
  void FeedBandLevels(const int*, int) override {}
  bool AnyDeviceVisible() const override { return true; }
  void OnDeviceArrived(int, std::function<void(bool)>) override {}
  void OnDeviceRemoved(int) override {}
  // A test sets rows to 0 to act as if no keyboard were connected; the first test does this before
  // its second batch of frames.
  int ConnectedKeyboardRows() override { return rows; }
  void FeedSpectrumToSelectedKeyboard(const int* values, int count) override {
    // Each feed becomes its own vector of count values, so fed.size() is the number of feeds and
    // fed[i] is that feed's data.
    fed.emplace_back(values, values + count);
  }
  int rows = 1;
  std::vector<std::vector<int>> fed;
};

// Factory styles written to factory.json before each test. Style 0 is selected, so the green
// slider starts at 2, and the fourth style (index 3) has the levels 9, 0, 1 that the fourth tab
// shows. The third name is "Jazz", which the close case expects to find unchanged.
constexpr const char* kFactory = R"({"Device":{"AudioLightInfo":{"nAudioStyle":0,
  "nStyleName1":"Pop","nStyleName2":"Rock","nStyleName3":"Jazz","nStyleName4":"Dance",
  "nStyleR0":1,"nStyleG0":2,"nStyleB0":3,"nStyleR1":4,"nStyleG1":5,"nStyleB1":6,
  "nStyleR2":7,"nStyleG2":8,"nStyleB2":9,"nStyleR3":9,"nStyleG3":0,"nStyleB3":1}}})";

// Each test gets a fresh temporary folder with the factory file and a user file path, and a
// MusicLighting that has already loaded its styles from both. hub_ is declared before music_, so
// it is destroyed after music_, and the hub lambda's pointer stays valid for music_'s whole life.
class MusicLightingTest : public ::testing::Test {
 protected:
  // Runs once per suite: registers the custom controls and loads the skin, so the music window can
  // be built and its controls found by name.
  static void SetUpTestSuite() {
    ui::RegisterCustomControls();
    ui::SkinResources::Instance().Load();
  }
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    factory_ = dir_.filePath("factory.json").toStdString();
    user_ = dir_.filePath("user.json").toStdString();
    Json::Value root;
    ASSERT_TRUE(ParseJsonText(kFactory, root));
    ASSERT_TRUE(WriteJsonDocument(factory_, root));
    auto capture = std::make_unique<FakeAudioCapture>();
    // Raw pointer into the capture that music_ owns after the move; it is valid only as long as
    // music_ exists.
    capture_ = capture.get();
    music_ = std::make_unique<MusicLighting>(
        std::move(capture), [this] { return &hub_; }, AudioStyleStore(factory_, user_));
    music_->LoadAudioStyles();
  }

  QTemporaryDir dir_;
  std::string factory_;
  std::string user_;
  RecordingHub hub_;
  FakeAudioCapture* capture_ = nullptr;
  std::unique_ptr<MusicLighting> music_;
};

// Returns the first visible top-level MusicWnd, or null. It is called from the ModalGuard
// callbacks while OpenStylesWindow is showing the window.
MusicWnd* OpenMusicWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* wnd = qobject_cast<MusicWnd*>(w); wnd && wnd->isVisible()) return wnd;
  return nullptr;
}

TEST_F(MusicLightingTest, FramesFromTheCaptureThreadFeedEveryThirdOne) {
  music_->StartCapture();
  ASSERT_TRUE(capture_->Running());
  SpectrumFrame frame{};
  frame[2] = 4000;
  // The feed count is checked only after join and processEvents. The test therefore holds whether
  // frames from this thread reach the hub directly or are queued to the main thread.
  std::thread capture([&] {
    for (int i = 0; i < 6; ++i) {
      frame[2] = i % 2 ? 0 : 4000;
      capture_->Emit(frame);
    }
  });
  capture.join();
  QCoreApplication::processEvents();
  ASSERT_EQ(hub_.fed.size(), 2u);
  // A feed has 500 values even though the hub reports a single row.
  EXPECT_EQ(hub_.fed[0].size(), 500u);
  // 4000, 0, 4000: d = 4000 each time; B = (B + 4000) / 4 → 1000, 1250, 1312.
  EXPECT_EQ(hub_.fed[0][0], 1312);
  // A bin that never had a signal stays 0 after smoothing.
  EXPECT_EQ(hub_.fed[0][1], 0);

  hub_.rows = 0;  // no keyboard: nothing more reaches it
  // OnFrame is called directly here; with rows at 1, six frames would have given two more feeds.
  for (int i = 0; i < 6; ++i) music_->OnFrame(frame);
  EXPECT_EQ(hub_.fed.size(), 2u);
  music_->StopCapture();
  EXPECT_FALSE(capture_->Running());
}

TEST_F(MusicLightingTest, StyleWindowEditsStoresAndShowsTheSpectrum) {
  struct Case {
    const char* button;
    int result;
  } cases[] = {{"closebtn", 0}, {"okbtn", 1}};
  // closebtn runs first, so the okbtn pass starts from the stored styles again, and green is back
  // at 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // The callback runs while OpenStylesWindow blocks below. It must end by clicking a button so
    // that the call returns with the case's result.
    const test_support::ModalGuard guard(
        [&] {
          MusicWnd* wnd = OpenMusicWindow();
          ASSERT_NE(wnd, nullptr);
          auto* tab4 = wnd->FindControl<QAbstractButton>("audio_select_tab4");
          auto* green = wnd->FindControl<QSlider>("audio_g_slider");
          auto* name3 = wnd->FindControl<QLineEdit>("audio_edit_name3");
          ASSERT_TRUE(tab4 && green && name3);
          EXPECT_EQ(green->value(), 2) << "style 1 at start";
          tab4->click();
          EXPECT_EQ(wnd->FindControl<QSlider>("audio_r_slider")->value(), 9);
          EXPECT_EQ(green->value(), 0);
          EXPECT_EQ(wnd->FindControl<QSlider>("audio_b_slider")->value(), 1);
          // A single step takes green from 0 to 1; the OK case expects this value as levels[3][1]
          // and as nStyleG3 in the user file.
          green->triggerAction(QAbstractSlider::SliderSingleStepAdd);
          name3->clear();
          QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
          // A name field emptied and then left is filled again with a default name and is not
          // stored empty.
          QApplication::sendEvent(name3, &out);
          EXPECT_EQ(name3->text().toStdString(), "第三组");

          SpectrumFrame frame{};
          frame[5] = 8192;
          frame[6] = 2048;
          // On the square-root scale a level is sqrt(v / 8192) * 8192, so 8192 stays 8192 and 2048
          // gives sqrt(0.25) * 8192 = 4096.
          music_->OnFrame(frame);
          auto* view = wnd->FindControl<ui::CAudioRecordUI>("audio_spectrum");
          ASSERT_NE(view, nullptr);
          ASSERT_GT(view->Levels().size(), 6);
          EXPECT_EQ(view->Levels()[4], 8192);  // bin 5
          EXPECT_EQ(view->Levels()[5], 4096);  // bin 6 on the square-root scale
          EXPECT_EQ(view->Levels()[0], 0);

          wnd->FindControl<QAbstractButton>(c.button)->click();
        },
        5000);
    // The result is the button's result: 0 for closebtn and 1 for okbtn.
    EXPECT_EQ(music_->OpenStylesWindow(nullptr, 96), c.result);
    const AudioStyleSet set = music_->ReadAudioStyles();
    const Json::Value saved = ReadJsonDocument(user_)["Device"]["AudioLightInfo"];
    if (c.result == 1) {
      // The selection moved to index 3 because tab4 was clicked.
      EXPECT_EQ(set.selected, 3);
      EXPECT_EQ(set.levels[3][1], 1);
      EXPECT_EQ(set.names[2], "第三组");
      EXPECT_EQ(saved["nStyleName3"].asString(), "第三组");
      EXPECT_EQ(saved["nStyleG3"].asInt(), 1);
    } else {
      EXPECT_EQ(set.names[2], "Jazz") << "a closed window's set is dropped";
      EXPECT_EQ(saved["nStyleName3"].asString(), "Jazz");
    }
  }
}

// The window follows its monitor's scale: a DPI it is not laid out for falls back to 96, and
// a change of the monitor's scale moves the window back inside the monitor's free area.
TEST_F(MusicLightingTest, StyleWindowTakesANewDpiAndMovesInsideItsMonitor) {
  const test_support::ModalGuard guard(
      [&] {
        MusicWnd* wnd = OpenMusicWindow();
        ASSERT_NE(wnd, nullptr);
        EXPECT_EQ(wnd->Dpi(), 192);
        // 100 is not a laid-out DPI, so the window drops to 96. It moves to the suggested
        // rectangle's top-left but keeps its own fixed size and ignores the rectangle's 10x10.
        wnd->OnDpiChanged(100, QRect(40, 30, 10, 10));
        EXPECT_EQ(wnd->Dpi(), 96);
        EXPECT_EQ(wnd->pos(), QPoint(40, 30));
        EXPECT_EQ(wnd->size(), QSize(MusicWnd::kWidth, MusicWnd::kHeight));

        // The window is put back to 192, so the signal below brings a different scale. The second
        // signal, with the scale unchanged, must then leave the window where it is.
        wnd->SetDpi(192);
        QScreen* screen = wnd->screen();
        ASSERT_NE(screen, nullptr);
        const QRect area = screen->availableGeometry();
        // 200 pixels left of the free area and 20 above its bottom edge, so the frame sticks out
        // on the left and below. After the move, x lands exactly on area.left().
        wnd->move(area.left() - 200, area.bottom() - 20);
        emit screen->logicalDotsPerInchChanged(screen->logicalDotsPerInch());
        EXPECT_EQ(wnd->Dpi(), DpiForScreen(*screen));
        EXPECT_TRUE(area.contains(wnd->frameGeometry())) << "moved inside";
        EXPECT_EQ(wnd->x(), area.left());

        // The same scale again: the window stays where the user put it.
        wnd->move(area.left() - 200, area.top());
        emit screen->logicalDotsPerInchChanged(screen->logicalDotsPerInch());
        EXPECT_EQ(wnd->x(), area.left() - 200);
        wnd->FindControl<QAbstractButton>("closebtn")->click();
      },
      5000);
  EXPECT_EQ(music_->OpenStylesWindow(nullptr, 192), 0);
}

}  // namespace
}  // namespace tr527
