// The settings window against the local HTTPS server: checks, downloads, the hand-over of
// packages and the updater's reports. TR527_SHOT_DIR=DIR saves pictures of the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "base/atomic_file.h"
#include "support/https_test_server.h"
#include "ui/control_factory.h"
#include "ui/skin_resources.h"
#include "ui/text_catalogue.h"
#include "update/client/update_time_file.h"
#include "update/set_wnd.h"
#include "update/update_list_item.h"

namespace tr527 {
namespace {

namespace fs = std::filesystem;

// Copies entry 1 of the default target table and overrides its model, product and version; with
// 0x0105 the row shows its installed revision as "V0105".
UpdateTarget Firmware(const char* model, int version) {
  UpdateTarget t = DefaultUpdateTargets()[1];
  t.model = model;
  t.product = model;
  t.version = version;
  return t;
}

// The application entry of the default table; the failed-check test shows its installed revision
// as "V0100".
UpdateTarget Application() { return DefaultUpdateTargets()[kApplicationTarget]; }

// A check reply whose version_name is "V" plus the version, so Reply("KB", "0106", url) shows
// "V0106" as the row's new revision; device_id is always 2.
std::string Reply(const std::string& name, const std::string& version, const std::string& path) {
  return R"({"name":")" + name + R"(","version":")" + version + R"(","version_name":"V)" + version +
         R"(","path":")" + path + R"(","device_id":2})";
}

// Each test gets the shared HTTPS server, a folder of its own and at most one open window, whose
// mark and check signals are spied on from the moment it is built.
class SetWndTest : public ::testing::Test {
 protected:
  // Runs once per suite: controls, skin and English texts must be in place before Create builds
  // the window from "setwnd.xml".
  static void SetUpTestSuite() {
    ui::RegisterCustomControls();
    ui::SkinResources::Instance().Load();
    ui::TextCatalogue::Instance().LoadLanguage("lang/en.json");
    qApp->setStyleSheet(ui::SkinResources::Instance().StyleSheet());
  }
  void SetUp() override {
    std::string error;
    // The server is shared by all tests; if it cannot start, the test stops here with the server's
    // error text.
    server_ = test_support::SharedHttpsServer(&error);
    ASSERT_NE(server_, nullptr) << error;
    // A folder per test: an outside program a previous test started may still write to its own.
    folder_ = fs::temp_directory_path() /
              ("tr527-setwnd-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clearing first drops leftovers of an earlier run that had the same pid and test name.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "UpdateData");
  }
  void TearDown() override {
    // The window goes before its folder, so its workers are stopped before their files are
    // removed.
    window_.reset();
    fs::remove_all(folder_);
  }

  // An updater that notes its arguments and ends with `code`; a gated one first waits
  // (up to 10 s) until the test calls Release().
  std::string Updater(int code, bool gated = false) {
    // The name carries the exit code and the gate, so several updaters in one test do not
    // overwrite each other's script.
    const fs::path script =
        folder_ / ("updater" + std::to_string(code) + (gated ? "-gated" : "") + ".sh");
    std::ofstream out(script);
    // Each start appends one line of arguments to updater.args; Args() therefore holds one line
    // per start, which later checks count by length.
    out << "#!/bin/sh\necho \"$@\" >> '" << (folder_ / "updater.args").string() << "'\n";
    // Polls for the release file every 0.05 s at most 200 times, which gives the 10 s limit.
    if (gated)
      out << "i=0\nwhile [ ! -e '" << (folder_ / "release").string()
          << "' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n";
    out << "exit " << code << "\n";
    // The command ends in the placeholder FILE; the download test expects updater.args to hold the
    // package path in its place.
    return "sh " + script.string() + " FILE";
  }
  // Creating the release file lets a gated updater finish.
  void Release() { std::ofstream(folder_ / "release") << "go"; }
  std::string Args() {
    std::ifstream in(folder_ / "updater.args");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Index 1 picks English from the three languages; an empty base means the server's path for
  // `name`, while a given base sends the check elsewhere.
  CSetWnd& Open(std::vector<UpdateTarget> targets, const std::string& name,
                const std::string& updater = "false FILE", const std::string& base = "") {
    SetWndOptions o;
    o.targets = std::move(targets);
    o.languages = {"简体中文", "English", "Deutsch"};
    o.languageIndex = 1;
    o.settings.serverBase = QString::fromStdString(base.empty() ? server_->Base(name) : base);
    o.settings.testCaFile = QString::fromStdString(server_->CaFile());
    o.settings.firmwareUpdater = QString::fromStdString(updater);
    // The folder opener is a code-0 updater script too, so showing a folder is logged in
    // updater.args.
    const std::string opener = Updater(0);
    // Dropping the last four characters removes "FILE" and keeps the space, giving "sh <script>
    // FOLDER".
    o.settings.openFolder = QString::fromStdString(opener.substr(0, opener.size() - 4) + "FOLDER");
    // The trailing slash is part of the folder text that the package test expects the opener to
    // receive.
    o.downloadFolder = (folder_ / "UpdateData").string() + "/";
    o.timeFile = (folder_ / "updatetime.config").string();
    window_ = std::make_unique<CSetWnd>(std::move(o));
    // Spies are made before Create and show, so signals sent while the window is built or the
    // first check ends are not missed.
    markSpy_ = std::make_unique<QSignalSpy>(window_.get(), &CSetWnd::updateMarkChanged);
    checkSpy_ = std::make_unique<QSignalSpy>(window_.get(), &CSetWnd::checkFinished);
    EXPECT_TRUE(window_->Create("setwnd.xml", "setwnd_root"));
    window_->show();
    return *window_;
  }
  // A finished check may already be counted before wait() starts listening, so the count is tested
  // first; otherwise up to 10 s are waited.
  void WaitForCheck() { ASSERT_TRUE(checkSpy_->count() > 0 || checkSpy_->wait(10000)); }
  void Click(const QString& name) {
    auto* b = window_->FindControl<QAbstractButton>(name);
    ASSERT_NE(b, nullptr) << name.toStdString();
    b->click();
  }
  void Shot(const char* name) {
    const QByteArray dir = qgetenv("TR527_SHOT_DIR");
    // Nothing is saved unless the variable is set; each picture is a PNG named after `name`.
    if (!dir.isEmpty()) window_->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
  }
  // Assumes the status label exists in the loaded layout.
  QString StatusText() { return window_->FindControl<QLabel>("Update_Status_text")->text(); }

  test_support::HttpsTestServer* server_ = nullptr;
  fs::path folder_;
  std::unique_ptr<CSetWnd> window_;
  std::unique_ptr<QSignalSpy> markSpy_;
  std::unique_ptr<QSignalSpy> checkSpy_;
};

TEST_F(SetWndTest, CheckFillsTheRowsAndTicksTheNewerOnes) {
  // The reply set without a key is the default; the application row gets the second reply through
  // its update key.
  server_->SetReply("check", Reply("KB", "0106", server_->Origin() + "/data/100/kb.cab"));
  server_->SetReply("check", R"({"name":"AP","version":"100","version_name":"V1.0.0"})", 200,
                    MakeUpdateKey(Application()));
  CSetWnd& w = Open({Firmware("PX20M41B", 0x0105), Application()}, "check");
  ASSERT_EQ(w.RowCount(), 2);
  // Right after opening, the check is still running.
  EXPECT_EQ(w.OverallState(), 0);  // checking
  WaitForCheck();
  // State 1 with a tick that can be changed: a newer version is offered.
  EXPECT_EQ(w.Row(0)->State(), 1);
  EXPECT_TRUE(w.Row(0)->Ticked());
  EXPECT_TRUE(w.Row(0)->TickEnabled());
  EXPECT_EQ(w.Row(0)->CheckBox()->text(), "KB");
  EXPECT_EQ(w.Row(0)->findChild<QLabel*>("OldRev")->text(), "V0105");
  EXPECT_EQ(w.Row(0)->findChild<QLabel*>("updateRev")->text(), "V0106");
  // The local file name is built from the reply's name "KB" and the URL's extension, inside the
  // download folder.
  EXPECT_EQ(w.RowInfo(0).localFile, (folder_ / "UpdateData" / "KB.cab").string());
  // State 7: same version, so no tick and no new revision shown.
  EXPECT_EQ(w.Row(1)->State(), 7);
  EXPECT_FALSE(w.Row(1)->Ticked());
  EXPECT_TRUE(w.Row(1)->findChild<QLabel*>("updateRev")->isHidden());
  EXPECT_EQ(w.OverallState(), 1);
  EXPECT_TRUE(w.FindControl("update_fw_and_ap")->isEnabled());
  // Exactly one mark signal, and it is true because one row has an update.
  ASSERT_EQ(markSpy_->count(), 1);
  EXPECT_TRUE(markSpy_->at(0).at(0).toBool());
  // Unticking the only chosen row hides the update button.
  w.Row(0)->CheckBox()->click();
  EXPECT_FALSE(w.FindControl("update_fw_and_ap")->isEnabled());
}

TEST_F(SetWndTest, NothingNewerStoresTheDateAndClearsTheMark) {
  // An older stored date, to see that a check that finds nothing newer replaces it with today.
  WriteLastUpdateTime((folder_ / "updatetime.config").string(), "2020-1-1");
  server_->SetReply("latest", R"({"name":"AP","version":"100","version_name":"V1.0.0"})");
  CSetWnd& w = Open({Application()}, "latest");  // no device: only the application row
  WaitForCheck();
  EXPECT_EQ(w.Row(0)->State(), 7);
  // Overall state 4 with state 7 for the only row: everything is current.
  EXPECT_EQ(w.OverallState(), 4);
  const QString today = QString::fromStdString(TodayText());
  EXPECT_EQ(StatusText(), ui::TextCatalogue::Instance().Text("UpdateIsLastText") + today);
  EXPECT_EQ(ReadLastUpdateTime((folder_ / "updatetime.config").string()), TodayText());
  ASSERT_EQ(markSpy_->count(), 1);
  EXPECT_FALSE(markSpy_->at(0).at(0).toBool());
  // Another language: the date follows the new text.
  ui::TextCatalogue::Instance().LoadLanguage("lang/de.json");
  // The status text is rebuilt for the new language while keeping the stored date.
  w.OnLanguageChanged(2);
  EXPECT_EQ(StatusText(), ui::TextCatalogue::Instance().Text("UpdateIsLastText") + today);
  // The catalogue is a single shared instance, so English is restored for the tests that follow.
  ui::TextCatalogue::Instance().LoadLanguage("lang/en.json");
}

TEST_F(SetWndTest, FailedChecksKeepTheRowsAndTheLastDate) {
  struct Case {
    const char* name;
    std::string base;
    bool preset;  // an older date is stored
    const char* statusId;
  };
  const std::vector<Case> cases = {
      {"unreachable", "https://127.0.0.1:1/api/", true, "NoUpdateInfoText"},
      {"error_page", "", true, "NoUpdateInfoText"},
      // A first opening stores today even when the check fails.
      {"first_open", "https://127.0.0.1:1/api/", false, "NoUpdateInfoText"},
      {"plain_http", "http://127.0.0.1:1/api/", true, "UpdateServerNotHttpsText"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed each time so that the first_open case starts with no stored date.
    fs::remove(folder_ / "updatetime.config");
    if (c.preset) WriteLastUpdateTime((folder_ / "updatetime.config").string(), "2020-1-1");
    // Only error_page points at this 500 reply; the other cases use their own unreachable base.
    server_->SetReply("error_page", Reply("KB", "0106", "https://x/kb.cab"), 500);
    // Open replaces window_, so the previous case's window is destroyed first.
    CSetWnd& v =
        Open({Firmware("PX20M41B", 0x0105), Application()}, "error_page", "false FILE", c.base);
    WaitForCheck();
    // State 2: the check failed, yet rows keep their target names and installed revisions.
    EXPECT_EQ(v.OverallState(), 2);
    EXPECT_EQ(v.Row(0)->State(), 7);
    EXPECT_EQ(v.Row(0)->CheckBox()->text(), "PX20M41B");
    EXPECT_EQ(v.Row(1)->CheckBox()->text(), "AP");
    EXPECT_EQ(v.Row(1)->findChild<QLabel*>("OldRev")->text(), "V0100");
    // A plain-HTTP base gives its own status text; every other failure shares one.
    EXPECT_EQ(ui::TextCatalogue::TextIdOf(v.FindControl("Update_Status_text")), c.statusId);
    EXPECT_EQ(ReadLastUpdateTime((folder_ / "updatetime.config").string()),
              c.preset ? "2020-1-1" : TodayText());
    EXPECT_TRUE(v.CloseAllowed());
  }
}

TEST_F(SetWndTest, DownloadsWithProgressAndHandsFirmwareToTheUpdater) {
  // 80000 bytes served slowly, so the test can see the download under way.
  server_->SetReply("flow", Reply("KB", "0106", server_->Origin() + "/slow/80000/kb.cab"));
  server_->SetReply("flow", R"({"name":"AP","version":"100","version_name":"V1.0.0"})", 200,
                    MakeUpdateKey(Application()));
  CSetWnd& w = Open({Firmware("PX20M41B", 0x0105), Application()}, "flow", Updater(0, true));
  WaitForCheck();
  Click("update_fw_and_ap");
  // The update button shows page 1 of the stack; the OK button returns to page 0 and starts the
  // download.
  EXPECT_EQ(w.FindControl<QStackedWidget>("get_update_tab_layout")->currentIndex(), 1);
  Click("update_OK_btn");
  EXPECT_EQ(w.FindControl<QStackedWidget>("get_update_tab_layout")->currentIndex(), 0);
  CUpdateInfoListItemUI* row = w.Row(0);
  // State 4 is downloading; overall state 3 is shown while any row downloads.
  QTRY_VERIFY_WITH_TIMEOUT(row->State() == 4 && row->Percent() >= 20, 10000);
  EXPECT_EQ(w.OverallState(), 3);
  EXPECT_TRUE(row->findChild<QProgressBar*>("update_progress_bar")->isVisible());
  EXPECT_GE(w.FindControl<QProgressBar>("update_total_progress")->value(), 20);
  Shot("settings-downloading");
  // Closing while a row downloads is refused.
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  // State 6: the complete package was handed to the updater, which then got the file path as its
  // one argument.
  QTRY_COMPARE_WITH_TIMEOUT(row->State(), 6, 10000);
  QTRY_VERIFY_WITH_TIMEOUT(!Args().empty(), 5000);
  EXPECT_EQ(Args(), (folder_ / "UpdateData" / "KB.cab").string() + "\n");
  EXPECT_EQ(fs::file_size(folder_ / "UpdateData" / "KB.cab"), 80000u);
  // A report after the updater's end is rightly ignored: the gated updater must still run.
  ASSERT_EQ(row->State(), 6) << "the updater ended before the test's report";
  // A report of state 4 at 40 percent shows "40%" in the row's label.
  w.OnUpdaterReport(4, 40);
  EXPECT_EQ(row->findChild<QLabel*>("update_progress_value")->text(), "40%");
  Shot("settings-updating");
  // Closing is not allowed while the updater runs.
  EXPECT_FALSE(w.CloseAllowed());
  // The updater ends with 0 without a report of its own: updated.
  Release();
  // Exit code 0 makes the row current: the new revision becomes the old one and the tick is
  // cleared.
  QTRY_COMPARE_WITH_TIMEOUT(row->State(), 7, 10000);
  EXPECT_EQ(row->findChild<QLabel*>("OldRev")->text(), "V0106");
  EXPECT_TRUE(row->findChild<QLabel*>("updateRev")->isHidden());
  EXPECT_FALSE(row->Ticked());
  EXPECT_EQ(w.OverallState(), 4);
  EXPECT_FALSE(markSpy_->last().at(0).toBool());
  // One line plus its newline: the updater was started once.
  EXPECT_EQ(Args().size(), (folder_ / "UpdateData" / "KB.cab").string().size() + 1)
      << "the updater was started more than once";
  EXPECT_TRUE(w.close());
}

TEST_F(SetWndTest, FailuresLeaveARowThatCanBeChosenAgain) {
  struct Case {
    const char* name;
    std::string path;
    int updaterCode;  // -1: an updater that cannot be started
    bool fileKept;
  };
  const std::vector<Case> cases = {
      {"not_found", server_->Origin() + "/status/404/kb.cab", 0, false},
      {"cut", server_->Origin() + "/cut/6000/kb.cab", 0, false},
      {"updater_fails", server_->Origin() + "/data/3000/kb.cab", 1, true},
      {"no_updater", server_->Origin() + "/data/3000/kb.cab", -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_ / "UpdateData");
    fs::create_directories(folder_ / "UpdateData");
    server_->SetReply(c.name, Reply("KB", "0106", c.path));
    const std::string updater =
        c.updaterCode < 0 ? "/nonexistent/updater FILE" : Updater(c.updaterCode);
    CSetWnd& w = Open({Firmware("PX20M41B", 0x0105)}, c.name, updater);
    // The window is new in each case, so the spy is attached after Open.
    QSignalSpy messages(&w, &CSetWnd::messageRequested);
    WaitForCheck();
    Click("update_OK_btn");
    // State 8 is a failure; the tick stays enabled so the row can be chosen again.
    QTRY_COMPARE_WITH_TIMEOUT(w.Row(0)->State(), 8, 10000);
    EXPECT_TRUE(w.Row(0)->TickEnabled());
    EXPECT_TRUE(w.CloseAllowed());
    // The file stays only when the download finished and the updater failed.
    EXPECT_EQ(fs::exists(folder_ / "UpdateData" / "KB.cab"), c.fileKept);
    if (!c.fileKept) {
      EXPECT_TRUE(fs::is_empty(folder_ / "UpdateData"));
      // A failed download also resets the total progress to 0.
      EXPECT_EQ(w.FindControl<QProgressBar>("update_total_progress")->value(), 0);
    }
    if (c.updaterCode < 0) {
      // Only an updater that cannot be started raises a message.
      QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 5000);
      EXPECT_EQ(messages.at(0).at(0).toString(), "Update failed!");
    }
  }
}

TEST_F(SetWndTest, OtherPackagesAreShownInTheirFolder) {
  server_->SetReply("app",
                    R"({"name":"../../AP","version":"101","version_name":"V1.0.1","path":")" +
                        server_->Origin() + R"(/data/2500/tr527_1.0.1.deb","device_id":1})");
  CSetWnd& w = Open({Application()}, "app", Updater(0));
  WaitForCheck();
  ASSERT_EQ(w.Row(0)->State(), 1);
  Click("update_OK_btn");
  QTRY_VERIFY_WITH_TIMEOUT(!Args().empty(), 10000);
  // Nothing was run: the file manager was asked to show the folder.
  EXPECT_EQ(Args(), (folder_ / "UpdateData").string() + "/\n");
  EXPECT_TRUE(fs::exists(folder_ / "UpdateData" / "AP.deb"));
  // State 5: a package that is not run but shown in its folder.
  EXPECT_EQ(w.Row(0)->State(), 5);
  EXPECT_TRUE(w.CloseAllowed());
}

TEST_F(SetWndTest, ClosingMidDownloadStopsTheWorkersPromptly) {
  // 400000 slowly served bytes, so the download is still running when the window is destroyed.
  server_->SetReply("stop", Reply("KB", "0106", server_->Origin() + "/slow/400000/kb.cab"));
  CSetWnd& w = Open({Firmware("PX20M41B", 0x0105)}, "stop");
  WaitForCheck();
  Click("update_OK_btn");
  QTRY_VERIFY_WITH_TIMEOUT(w.Row(0)->Percent() > 0, 10000);
  const auto started = std::chrono::steady_clock::now();
  window_.reset();
  // Destroying the window must stop the download within 1.5 s.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
  QTest::qWait(50);  // queued progress of the gone window runs nothing
  // The partial file is removed as well.
  EXPECT_TRUE(fs::is_empty(folder_ / "UpdateData"));
}

TEST_F(SetWndTest, LanguageChoiceGoesToTheMainWindow) {
  server_->SetReply("lang", "{}");
  CSetWnd& w = Open({Application()}, "lang");
  auto* combo = w.FindControl<QComboBox>("Language_combox_info");
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->currentIndex(), 1);
  QSignalSpy chosen(&w, &CSetWnd::languageChosen);
  // Choosing index 2 is passed on in languageChosen.
  combo->activated(2);
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).toInt(), 2);
  // The check is allowed to end before teardown removes the folder.
  WaitForCheck();
}

TEST_F(SetWndTest, AutostartBoxWritesAndRemovesTheDesktopEntry) {
  server_->SetReply("autostart", "{}");
  const fs::path config = folder_ / "config";
  // Redirects the desktop's config folder, so the entry is written inside the test folder.
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.string()));
  const fs::path entry = config / "autostart" / "tr527.desktop";
  CSetWnd& w = Open({Application()}, "autostart");
  auto* box = w.FindControl<QAbstractButton>("autostart_check");
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->isChecked());
  Click("autostart_check");
  std::string text;
  ASSERT_TRUE(ReadWholeFile(entry.string(), text));
  // The entry starts the program with --hidden.
  EXPECT_NE(text.find("\nExec=tr527 --hidden\n"), std::string::npos) << text;
  Click("autostart_check");
  // Unticking removes the entry.
  EXPECT_FALSE(fs::exists(entry));
  // An entry the desktop switched off shows unticked; ticking turns it on again.
  std::ofstream(entry) << "[Desktop Entry]\nExec=tr527 --hidden\nHidden=true\n";
  window_.reset();
  CSetWnd& again = Open({Application()}, "autostart");
  EXPECT_FALSE(again.FindControl<QAbstractButton>("autostart_check")->isChecked());
  Click("autostart_check");
  ASSERT_TRUE(ReadWholeFile(entry.string(), text));
  // Ticking rewrites the entry without Hidden=true.
  EXPECT_EQ(text.find("Hidden=true"), std::string::npos);
  // Unset so later tests use the usual config folder.
  qunsetenv("XDG_CONFIG_HOME");
  WaitForCheck();
}

}  // namespace
}  // namespace tr527
