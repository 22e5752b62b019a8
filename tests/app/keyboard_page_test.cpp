// The keyboard's page in the main window against a simulated keyboard: once the keyboard
// has started, its picture shows the live colours of its LEDs, an option chosen on the
// page reaches the keyboard's settings block, and a block the keyboard refuses is told.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>

#include "app/main_wnd.h"
#include "app/msg_wnd.h"
#include "base/debug_channel.h"
#include "devices/connection_manager.h"
#include "link/hid_interfaces.h"
#include "link/virtual_bus.h"
#include "sim/simulator.h"
#include "support/qt_print.h"
#include "ui/control_factory.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/skin_resources.h"
#include "ui/text_catalogue.h"

namespace tr527 {
namespace {

class NullStore : public LanguageStore {
 public:
  std::optional<int> ReadLanguageId() override { return 1033; }
  bool WriteLanguageId(int) override { return true; }
};

class KeyboardPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::RegisterCustomControls();
    ui::SkinResources::Instance().Load();
  }
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    bus_ = (dir_.path() + "/bus").toStdString();
    ASSERT_TRUE(link::CreateVirtualBus(bus_));
    qputenv(link::kVirtualBusVariable, QByteArray::fromStdString(bus_));
    qputenv("XDG_DATA_HOME", (dir_.path() + "/data").toUtf8());
    sim_ = std::make_unique<sim::Simulator>(bus_);
    window_ = std::make_unique<CMainWnd>(&store_, true);
    ASSERT_TRUE(window_->Create("XML_MAIN", "root"));
    window_->show();
  }
  void TearDown() override {
    window_.reset();
    sim_.reset();
    qunsetenv(link::kVirtualBusVariable);
    qunsetenv("XDG_DATA_HOME");
  }

  QTemporaryDir dir_;
  std::string bus_;
  NullStore store_;
  std::unique_ptr<sim::Simulator> sim_;
  std::unique_ptr<CMainWnd> window_;
};

TEST_F(KeyboardPageTest, PictureShowsLiveColoursAndOptionsReachTheDevice) {
  ASSERT_TRUE(sim_->Plug(sim::Family::kKeyboard, sim::LinkChoice::kCable));
  CQuilletFamilyDevice* keyboard = window_->Devices()->Device(1);
  ASSERT_NE(keyboard, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard->LightThreadRunning(); }, 5000));
  auto* pages = window_->FindControl<QStackedWidget>("function_pages");
  ASSERT_NE(pages, nullptr);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return pages->currentWidget()->objectName() == "keyboarddevice"; }, 3000));

  // The picture's keys take the previews' colours: some lit, not all the same (the mouse's
  // picture has keys of the same names).
  auto* esc = pages->currentWidget()->findChild<ui::CDeviceKeyButtonUI*>("key_0");
  auto* pad = pages->currentWidget()->findChild<ui::CDeviceKeyButtonUI*>("key_117");
  ASSERT_TRUE(esc && pad);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return esc->TintOn() && esc->LightColour().value() > 0 &&
               esc->LightColour() != pad->LightColour();
      },
      3000));

  // Options chosen on the page go into the block of slot 0.
  sim::SimDevice& device = sim_->device(sim::Family::kKeyboard);
  // The mouse's page has options of the same names: these are the keyboard's.
  QWidget* page = pages->currentWidget();
  auto* polling = page->findChild<QAbstractButton*>("polling_rate_option_2");
  auto* winLock = page->findChild<QAbstractButton*>("winlockflag_option");
  ASSERT_TRUE(polling && winLock);
  polling->click();
  winLock->click();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const auto block = device.Bytes(sim::Memory::kSettings);
        return block[22] == 2 && block[21] == 1;
      },
      3000));
  EXPECT_TRUE(polling->isChecked());
  EXPECT_FALSE(page->findChild<QAbstractButton*>("polling_rate_option_0")->isChecked());
}

TEST_F(KeyboardPageTest, ARefusedSettingsWriteIsToldOncePerBurst) {
  ASSERT_TRUE(sim_->Plug(sim::Family::kKeyboard, sim::LinkChoice::kCable));
  CQuilletFamilyDevice* keyboard = window_->Devices()->Device(1);
  ASSERT_NE(keyboard, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard->LightThreadRunning(); }, 5000));
  auto* pages = window_->FindControl<QStackedWidget>("function_pages");
  ASSERT_NE(pages, nullptr);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return pages->currentWidget()->objectName() == "keyboarddevice"; }, 3000));
  QWidget* page = pages->currentWidget();

  // The device reports each refused write in the debug output just before its listener.
  std::atomic<int> failures{0};
  SetDebugSink([&](std::string_view t) {
    if (t.find("settings block not written") != std::string_view::npos) ++failures;
  });
  // Answers each message once every failure of its burst has come in (or after 5 s).
  int expected = 0;
  std::vector<QString> texts;
  QElapsedTimer boxOpen;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<CMsgWnd*>(w);
      if (!box || !box->isVisible()) continue;
      if (!boxOpen.isValid()) boxOpen.start();
      if (failures < expected && boxOpen.elapsed() < 5000) return;
      auto* text = box->FindControl<QLabel>("MessageText");
      texts.push_back(text ? text->text() : QString());
      boxOpen.invalidate();
      if (auto* confirm = box->FindControl<QPushButton>("confirm_btn")) confirm->click();
      return;
    }
  });
  answer.start(20);

  sim::SimDevice& device = sim_->device(sim::Family::kKeyboard);
  const auto before = device.Bytes(sim::Memory::kSettings);
  // Two choices against a keyboard that refuses both: one message.
  expected = 2;
  device.AddFault({sim::FaultKind::kRejected, 2, 0x06, 0});
  page->findChild<QAbstractButton*>("polling_rate_option_2")->click();
  page->findChild<QAbstractButton*>("winlockflag_option")->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return texts.size() == 1; }, 5000));
  QTest::qWait(150);
  EXPECT_EQ(failures, 2);
  EXPECT_EQ(texts.size(), 1u);
  EXPECT_EQ(device.Bytes(sim::Memory::kSettings), before);
  // A later refusal is a new burst: told again.
  expected = 3;
  device.AddFault({sim::FaultKind::kRejected, 1, 0x06, 0});
  page->findChild<QAbstractButton*>("polling_rate_option_1")->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return texts.size() == 2; }, 5000));
  QTest::qWait(150);
  answer.stop();
  SetDebugSink(nullptr);
  EXPECT_EQ(failures, 3);
  ASSERT_EQ(texts.size(), 2u);
  const QString told = ui::TextCatalogue::Instance().Text("keyboard_settings_not_written");
  EXPECT_NE(told, "keyboard_settings_not_written");
  EXPECT_EQ(texts[0], told);
  EXPECT_EQ(texts[1], told);
}

}  // namespace
}  // namespace tr527
