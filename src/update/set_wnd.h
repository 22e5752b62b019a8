#pragma once
// The settings window: the update list (one row per target with a known version), the
// check on opening, downloads with progress, the hand-over of packages to outside programs
// and the language choice. Its three workers (check, download, updater) never touch a
// control: they post their results to the UI thread, guarded by the window's lifetime, and
// stop through their stop token when the window closes.

#include <QStringList>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "devices/lifetime_guard.h"
#include "ui/skin_window.h"
#include "update/client/update_target.h"
#include "update/update_settings.h"
#include "update/updater_process.h"

namespace tr527 {

class CUpdateInfoListItemUI;
class SerialExecutor;

struct SetWndOptions {
  std::vector<UpdateTarget> targets;  // those with an installed version, in table order
  QStringList languages;              // names of "Language.config", in order
  int languageIndex = 0;
  UpdateSettings settings;
  std::string downloadFolder;  // ends with '/'
  std::string timeFile;        // "updatetime.config"
};

class CSetWnd : public ui::SkinWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 630;
  static constexpr int kHeight = 500;

  explicit CSetWnd(SetWndOptions options, QWidget* parent = nullptr);
  ~CSetWnd() override;

  int OverallState() const { return overall_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  CUpdateInfoListItemUI* Row(int i) const;
  UpdateInfo RowInfo(int i) const;
  QString LastCheckDate() const { return lastDate_; }
  // Refused while a row waits, downloads, holds a package not yet handed over, or updates.
  bool CloseAllowed() const;
  // Cancels the workers' transfers and waits, and joins them (bounded by curl's cancel).
  void StopThreads();

 public slots:
  // A report of the firmware updater: 1 updated, 2, 3 failed, 4 progress (value percent).
  void OnUpdaterReport(int kind, int value);
  // The language texts changed (message 3089); `index` is the language now in use.
  void OnLanguageChanged(int index);

 signals:
  // Message 3089 to the main window.
  void languageChosen(int index);
  // The main window's update mark: shown when an update exists, cleared (3094) when none.
  void updateMarkChanged(bool shown);
  // A message box with a text id ("Update failed!").
  void messageRequested(const QString& textId);
  void checkFinished(int overallState);

 protected:
  void InitWindow() override;
  void Notify(ui::TNotifyUI& msg) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  struct RowData {
    UpdateTarget target;
    UpdateInfo info;
    CUpdateInfoListItemUI* item = nullptr;
    bool inBatch = false;     // chosen at the last "update_OK_btn"
    bool handedOver = false;  // the package went to an outside program
  };

  void SetOverallState(int state);
  void SetRowState(size_t row, int state);
  void AddRows();
  void StartCheck();
  void OnCheckResult(size_t row, const UpdateInfo& info);
  void OnCheckDone();
  void StartDownloads();
  void OnDownloadProgress(size_t row, double total, double soFar);
  void OnDownloadDone(size_t row, bool ok);
  void HandOver(size_t row);
  void OnUpdaterEnded(size_t row, bool firmware, UpdaterRun run);
  void FinishInstall();
  void UpdateChooseButton();
  void UpdateTotal();
  void FillLanguages();
  // "autostart_check": writes or removes the desktop's autostart entry.
  void OnAutostartClicked();
  // Runs `fn` on the UI thread while this window lives (any thread).
  void Post(std::function<void()> fn);

  SetWndOptions options_;
  std::vector<RowData> rows_;
  int overall_ = -1;
  int failedChecks_ = 0;
  QString lastDate_;
  int installMode_ = 0;  // 1 while a firmware updater runs, -1 after it failed
  int installingRow_ = -1;
  std::stop_source stop_;
  LifetimeGuard lifetime_;
  std::unique_ptr<SerialExecutor> checker_;
  std::unique_ptr<SerialExecutor> downloader_;
  std::unique_ptr<SerialExecutor> installer_;
};

}  // namespace tr527
