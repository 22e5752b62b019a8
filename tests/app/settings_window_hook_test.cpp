// The main window's side of the settings window: opening it from "setbtn" and the menu,
// the update mark, the updater's reports and the language choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/command_line.h"
#include "app/external_messages.h"
#include "app/main_wnd.h"
#include "app/msg_wnd.h"
#include "support/modal_guard.h"
#include "ui/control_factory.h"
#include "ui/skin_resources.h"
#include "ui/text_catalogue.h"
#include "update/set_wnd.h"
#include "update/update_list_item.h"

namespace tr527 {
namespace {

// A language store held in memory: ReadLanguageId returns whatever WriteLanguageId last stored,
// starting from 1033, and every write succeeds.
class MemoryStore : public LanguageStore {
 public:
  std::optional<int> ReadLanguageId() override { return id; }
  bool WriteLanguageId(int i) override {
    id = i;
    return true;
  }
  // Optional, so clearing it would make ReadLanguageId report no stored language.
  std::optional<int> id = 1033;
};

class SettingsHookTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, before any SetUp, so each window built from "XML_MAIN" finds
  // the custom controls registered and the skin loaded.
  static void SetUpTestSuite() {
    ui::RegisterCustomControls();
    ui::SkinResources::Instance().Load();
  }
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Anything the window resolves through XDG_DATA_HOME lands inside the temporary folder, which
    // is removed with the fixture.
    qputenv("XDG_DATA_HOME", dir_.filePath("data").toUtf8());
    // Nothing answers here: the check fails at once.
    QSettings ini(dir_.filePath("tr527.ini"), QSettings::IniFormat);
    ini.setValue("Update/ServerBase", "https://127.0.0.1:1/api/");
    // Flushes the entry to disk before the window is created and pointed at this file.
    ini.sync();
    window_ = std::make_unique<CMainWnd>(&store_);
    window_->SetUpdateSettingsFile(dir_.filePath("tr527.ini"));
    ASSERT_TRUE(window_->Create("XML_MAIN", "root"));
  }
  void TearDown() override {
    // The window is destroyed first, while XDG_DATA_HOME still names the temporary folder.
    window_.reset();
    qunsetenv("XDG_DATA_HOME");
  }
  QTemporaryDir dir_;
  MemoryStore store_;
  std::unique_ptr<CMainWnd> window_;
};

TEST_F(SettingsHookTest, SetButtonOpensOneWindowWithOnlyTheApplicationRow) {
  auto* button = window_->FindControl<QPushButton>("setbtn");
  ASSERT_NE(button, nullptr);
  button->click();
  CSetWnd* w = window_->SettingsWindow();
  ASSERT_NE(w, nullptr);
  // No device is connected: only the application is listed.
  ASSERT_EQ(w->RowCount(), 1);
  EXPECT_EQ(w->Row(0)->CheckBox()->text(), "AP");
  window_->OnMenuCommand("setwnd_menu");
  EXPECT_EQ(window_->SettingsWindow(), w);  // one at a time
  QSignalSpy done(w, &CSetWnd::checkFinished);
  // Waits up to ten seconds, and only when the spy has not already recorded a finish.
  ASSERT_TRUE(done.count() > 0 || done.wait(10000));
  // After the check against the unreachable server, the window's overall state is 2.
  EXPECT_EQ(w->OverallState(), 2);
  EXPECT_TRUE(w->close());
  // QTRY_VERIFY keeps processing events and retrying, because the pointer may clear only once the
  // event loop has handled the close.
  QTRY_VERIFY(window_->SettingsWindow() == nullptr);  // deleted on close
}

TEST_F(SettingsHookTest, UpdateMarkFollowsTheSettingsWindow) {
  window_->OpenSettingsWindow(true);
  CSetWnd* w = window_->SettingsWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(window_->UpdateMarkShown());
  // The signal is emitted by hand, so only the main window's connection to it is tested, not how
  // the settings window decides.
  emit w->updateMarkChanged(true);
  EXPECT_TRUE(window_->UpdateMarkShown());
  emit w->updateMarkChanged(false);  // message 3094
  EXPECT_FALSE(window_->UpdateMarkShown());
}

TEST_F(SettingsHookTest, LanguageChosenInTheSettingsWindowIsApplied) {
  window_->OpenSettingsWindow(true);
  CSetWnd* w = window_->SettingsWindow();
  ASSERT_NE(w, nullptr);
  auto* combo = w->FindControl<QComboBox>("Language_combox_info");
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 16);
  EXPECT_EQ(combo->currentIndex(), window_->Languages().CurrentIndex());
  // The choice travels from the settings window to the main window: the main window switches its
  // own index to 5, and the combo is then set to match.
  emit w->languageChosen(5);
  EXPECT_EQ(window_->Languages().CurrentIndex(), 5);
  EXPECT_EQ(combo->currentIndex(), 5);
  emit w->languageChosen(1);
}

TEST_F(SettingsHookTest, AboutShowsTheSoftwareVersion) {
  QString shown;
  // The callback given to ModalGuard finds the visible message box opened by the about command,
  // keeps its text and closes it.
  const test_support::ModalGuard guard([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<CMsgWnd*>(w);
      if (!box || !box->isVisible()) continue;
      shown = box->FindControl<QLabel>("MessageText")->text();
      box->close();
    }
  });
  window_->OnMenuCommand("about_menu");
  // The expected text is the catalogue's "software_rev_text" with "V0100" appended directly, with
  // no separator.
  EXPECT_EQ(shown, ui::TextCatalogue::Instance().Text("software_rev_text") + "V0100");
}

TEST(ExternalMessagesUpdater, OnlyReportsOfKnownKindsGetThrough) {
  ExternalMessages m;
  QSignalSpy reports(&m, &ExternalMessages::updaterReportRequested);
  // Each pair is a kind and a value. Traced: {1, 0}, {4, 100} and {3, 7} come through as reports
  // 0, 1 and 2, while {4, 101}, {4, -1}, {0, 0} and {5, 0} are dropped, so kind 4 passes with 100
  // but not with 101 or -1.
  const int calls[][2] = {{1, 0}, {4, 100}, {4, 101}, {4, -1}, {0, 0}, {5, 0}, {3, 7}};
  for (const auto& c : calls) m.UpdaterReport(c[0], c[1]);
  ASSERT_EQ(reports.count(), 3);
  EXPECT_EQ(reports.at(1).at(1).toInt(), 100);
  EXPECT_EQ(reports.at(2).at(0).toInt(), 3);
}

TEST(SettingsWindowOption, PicturesTheSettingsWindowAtARowState) {
  struct Case {
    QStringList args;
    bool ok;
    int state;
  };
  // Without a value the option gives state -1, with "=6" it gives 6, and when absent the state is
  // -2. "=9" is refused, and so is the option without "--screenshot".
  const std::vector<Case> cases = {
      {{"--screenshot", "x.png", "--settings-window"}, true, -1},
      {{"--screenshot", "x.png", "--settings-window", "--device", "mouse"}, true, -1},
      {{"--screenshot", "x.png", "--settings-window=6"}, true, 6},
      {{"--screenshot", "x.png"}, true, -2},
      {{"--screenshot", "x.png", "--settings-window=9"}, false, 0},
      {{"--settings-window=4"}, false, 0},
  };
  for (const Case& c : cases) {
    const CommandLine cl = ParseCommandLine(QStringList{"tr527"} + c.args);
    // The arguments are printed with a failing check so the case can be told apart.
    EXPECT_EQ(cl.action != CommandLine::Action::kError, c.ok) << c.args.join(' ').toStdString();
    if (c.ok) {
      EXPECT_EQ(cl.settingsState, c.state) << c.args.join(' ').toStdString();
    }
  }
}

}  // namespace
}  // namespace tr527
