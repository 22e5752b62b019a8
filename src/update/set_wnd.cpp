/*
 * Drives the settings window's update flow. On opening it adds one list row per target and queues
 * one server check per row on a serial worker. The replies come back to the UI thread, where they
 * become row states and one overall state. Ticked rows are then downloaded on a second worker and
 * handed to an outside program on a third; a firmware row settles only on the updater's report or
 * exit code. Every worker result passes through Post, so once StopThreads has ended the lifetime,
 * results still queued are dropped.
 */
#include "update/set_wnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <filesystem>

#include "base/autostart_entry.h"
#include "base/debug_channel.h"
#include "base/environment_paths.h"
#include "devices/serial_executor.h"
#include "ui/text_catalogue.h"
#include "update/client/http_client.h"
#include "update/client/update_check.h"
#include "update/client/update_time_file.h"
#include "update/update_list_item.h"

namespace tr527 {
namespace {

// Indexed by the overall state: 0 checking, 1 updates exist, 2 every check failed, 3 updating, 4
// up to date, with the last check date appended.
constexpr const char* kOverallTexts[] = {"GetUpdateInfoText", "HaveUpdateInfoText",
                                         "NoUpdateInfoText", "ISUpdateINGText", "UpdateIsLastText"};

// Tells a firmware package from any other file; a name shorter than four characters never matches.
bool EndsWithCab(const std::string& file) {
  return file.size() >= 4 && file.compare(file.size() - 4, 4, ".cab") == 0;
}

}  // namespace

CSetWnd::CSetWnd(SetWndOptions options, QWidget* parent)
    : SkinWindow(parent), options_(std::move(options)) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setWindowModality(Qt::WindowModal);
  setObjectName("SetWnd");
  setWindowTitle("SetWnd");
  // Registers the list item control with the control factory before any layout that names it is
  // loaded.
  CUpdateInfoListItemUI::Register();
  // The skin's "url(skin:" prefix becomes the skin folder, so images resolve from wherever the
  // skin lives; a missing sheet leaves the window unstyled.
  QFile sheet(QString::fromStdString(SkinFolder()) + "setwnd.qss");
  if (sheet.open(QIODevice::ReadOnly)) {
    setStyleSheet(QString::fromUtf8(sheet.readAll())
                      .replace("url(skin:", "url(" + QString::fromStdString(SkinFolder())));
  }
}

CSetWnd::~CSetWnd() { StopThreads(); }

void CSetWnd::StopThreads() {
  // Ending the lifetime first means results already queued for the UI thread are discarded, so
  // none reach rows while or after the workers are reset.
  lifetime_.End();  // nothing the workers post runs from now on
  stop_.request_stop();
  const bool any = checker_ || downloader_ || installer_;
  checker_.reset();
  downloader_.reset();
  installer_.reset();
  if (any) DebugOutput("所有对象处于激发状态\n");
}

void CSetWnd::Post(std::function<void()> fn) {
  // Queued on the application object, the guarded call runs later on the UI thread and never
  // inside the caller.
  QMetaObject::invokeMethod(qApp, lifetime_.Guard(std::move(fn)), Qt::QueuedConnection);
}

CUpdateInfoListItemUI* CSetWnd::Row(int i) const {
  return i >= 0 && i < RowCount() ? rows_[static_cast<size_t>(i)].item : nullptr;
}

UpdateInfo CSetWnd::RowInfo(int i) const {
  return i >= 0 && i < RowCount() ? rows_[static_cast<size_t>(i)].info : UpdateInfo{};
}

void CSetWnd::InitWindow() {
  setFixedSize(kWidth, kHeight);
  // The date of the last successful check; a first opening stores today.
  std::optional<std::string> date = ReadLastUpdateTime(options_.timeFile);
  if (!date) {
    date = TodayText();
    // Storing today here means the up-to-date text shows a date even before any server answers.
    WriteLastUpdateTime(options_.timeFile, *date);
  }
  lastDate_ = QString::fromStdString(*date);
  FillLanguages();
  if (auto* autostart = FindControl<QCheckBox>("autostart_check"))
    autostart->setChecked(AutostartEnabled());
  if (auto* tabs = FindControl<QStackedWidget>("get_update_tab_layout")) tabs->setCurrentIndex(0);
  if (QWidget* b = FindControl("update_fw_and_ap")) {
    b->setEnabled(false);
    b->setVisible(false);
  }
  // Three separate serial workers: checks run one after another, as do downloads and updater runs,
  // but a download can go on while an updater runs.
  checker_ = std::make_unique<SerialExecutor>();
  downloader_ = std::make_unique<SerialExecutor>();
  installer_ = std::make_unique<SerialExecutor>();
  AddRows();
  UpdateTotal();
  StartCheck();
}

void CSetWnd::FillLanguages() {
  auto* combo = FindControl<QComboBox>("Language_combox_info");
  if (!combo) return;
  combo->clear();
  for (const QString& name : options_.languages) combo->addItem(name);
  combo->setCurrentIndex(options_.languageIndex);
}

void CSetWnd::SetOverallState(int state) {
  overall_ = state;
  auto* text = FindControl<QLabel>("Update_Status_text");
  // A state outside 0-4 still sets overall_, the ring and the image; only the text is left as it
  // was.
  if (text && state >= 0 && state <= 4) {
    if (state == 4)
      ui::TextCatalogue::SetPlainText(text, LookUpText(kOverallTexts[4]) + lastDate_);
    else
      ui::TextCatalogue::SetTextId(text, kOverallTexts[state]);
  }
  if (QWidget* ring = FindControl("update_status_ring")) ring->setVisible(state == 0);
  if (QWidget* image = FindControl("update_status_image")) {
    image->setVisible(state != 0);
    image->setProperty("overall", state);
    // Unpolishing and then polishing makes the style sheet read the new "overall" property again.
    image->style()->unpolish(image);
    image->style()->polish(image);
  }
  if (state == 1) emit updateMarkChanged(true);
  if (state == 4) emit updateMarkChanged(false);
}

void CSetWnd::SetRowState(size_t row, int state) {
  // No bounds check: row must be a valid index into rows_.
  rows_[row].item->SetState(state);
  UpdateTotal();
}

void CSetWnd::AddRows() {
  auto* list = FindControl("update_list");
  QVBoxLayout* box = list ? qobject_cast<QVBoxLayout*>(list->layout()) : nullptr;
  for (const UpdateTarget& t : options_.targets) {
    RowData row;
    row.target = t;
    row.item = new CUpdateInfoListItemUI(list);
    // Without a layout, the item is only a child of the list and is not placed.
    if (box) box->insertWidget(box->count() - 1, row.item);  // before the closing spacer
    // The application row, whose model is "ALL", shows "AP" until the server supplies a name.
    row.item->SetName(QString::fromStdString(t.model == "ALL" ? "AP" : t.model));
    row.item->SetOldVersion(QString::fromStdString(
        t.kind != 0 ? CurrentVersionText(t.version, t.kind) : t.versionText));
    // Rows start in state 7, so a failed check leaves a row looking up to date and not tickable.
    row.item->SetState(7);
    Pump().Attach(row.item);
    rows_.push_back(std::move(row));
  }
}

void CSetWnd::StartCheck() {
  SetOverallState(0);
  failedChecks_ = 0;
  const std::string base = options_.settings.serverBase.toStdString();
  const std::string ca = options_.settings.testCaFile.toStdString();
  const std::stop_token stop = stop_.get_token();
  for (size_t i = 0; i < rows_.size(); ++i) {
    const UpdateTarget t = rows_[i].target;
    checker_->Post([this, i, t, base, ca, stop] {
      // The server base and the CA file are set globally before each request; they are copied into
      // the task so the worker never reads options_.
      SetUpdateServerBase(base);
      TrustCaFile(ca);
      UpdateInfo info = CheckUpdate(MakeUpdateKey(t), t.version, t.kind, stop);
      if (stop.stop_requested()) return;
      // The row is named by its index; rows_ only grows in AddRows, so the index stays valid.
      Post([this, i, info = std::move(info)] { OnCheckResult(i, info); });
    });
  }
  // This is queued after every check on the same serial worker, and its post follows their posts,
  // so OnCheckDone sees every result.
  checker_->Post([this, stop] {
    if (!stop.stop_requested()) Post([this] { OnCheckDone(); });
  });
}

void CSetWnd::OnCheckResult(size_t i, const UpdateInfo& reply) {
  RowData& row = rows_[i];
  if (reply.status == 0) {
    ++failedChecks_;  // the row keeps its own name, versions and state 7
    return;
  }
  // A reply without a name is ignored and is not counted as failed, so the row stays in state 7.
  if (reply.name.empty()) return;
  row.info = reply;
  row.info.localFile = options_.downloadFolder + PackageFileName(reply.name, reply.path);
  row.item->SetName(QString::fromStdString(reply.name));
  // An up-to-date row hides the new version column and its arrow.
  row.item->SetNewVersion(reply.status == 7 ? QString() : QString::fromStdString(reply.newVersion));
  row.item->SetOldVersion(QString::fromStdString(reply.currentVersion));
  // The server's status becomes the row state directly, for example 1 shows NeedUpdate and 7 shows
  // UpdateOk.
  SetRowState(i, reply.status);
  row.item->SetTicked(false);
  // Only a check the server answered counts as the last check.
  const std::string today = TodayText();
  WriteLastUpdateTime(options_.timeFile, today);
  lastDate_ = QString::fromStdString(today);
}

void CSetWnd::OnCheckDone() {
  bool any = false;
  for (RowData& row : rows_) {
    const int s = row.item->State();
    // Every row the server reported with a status other than 7 is ticked and can be ticked, and
    // the choose button then appears.
    if (s != 7 && s != 0) {
      row.item->SetTickEnabled(true);
      row.item->SetTicked(true);
      any = true;
    }
  }
  UpdateChooseButton();
  // Example with four rows: three failed checks and one up to date give state 4, while four failed
  // checks give state 2.
  if (any)
    SetOverallState(1);
  else if (failedChecks_ == static_cast<int>(rows_.size()))
    SetOverallState(2);
  else
    SetOverallState(4);
  // A base that is not https replaces the status text with a warning, whatever the overall state
  // is.
  if (!IsHttpsUrl(UpdateServerBase()))
    if (auto* text = FindControl<QLabel>("Update_Status_text"))
      ui::TextCatalogue::SetTextId(text, "UpdateServerNotHttpsText");
  emit checkFinished(overall_);
}

void CSetWnd::UpdateChooseButton() {
  bool ticked = false;
  for (const RowData& row : rows_)
    if (row.item->Ticked() && row.item->TickEnabled()) ticked = true;
  if (QWidget* b = FindControl("update_fw_and_ap")) {
    b->setEnabled(ticked);
    b->setVisible(ticked);
  }
}

void CSetWnd::StartDownloads() {
  for (RowData& row : rows_) {
    const int s = row.item->State();
    // Only rows that need an update (1, 2) or failed earlier (8) can join; an unticked one is
    // disabled so it cannot be added while the batch runs.
    if (s != 1 && s != 2 && s != 8) continue;
    if (!row.item->Ticked()) {
      row.item->SetTickEnabled(false);
      continue;
    }
    row.inBatch = true;
    // Cleared so that a package fetched again must be handed over again before the window may
    // close.
    row.handedOver = false;
    row.item->SetState(3);
  }
  if (QWidget* b = FindControl("update_fw_and_ap")) b->setEnabled(false);
  if (auto* tabs = FindControl<QStackedWidget>("get_update_tab_layout")) tabs->setCurrentIndex(0);
  const std::stop_token stop = stop_.get_token();
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].item->State() != 3) continue;
    const std::string url = rows_[i].info.path, file = rows_[i].info.localFile;
    downloader_->Post([this, i, url, file, stop] {
      if (stop.stop_requested()) return;
      DebugOutput("等待下载\n");
      // A row shows as downloading only when the worker reaches it, so rows still queued keep
      // showing waiting.
      Post([this, i] {
        SetRowState(i, 4);
        SetOverallState(3);
      });
      // One post per percent, not per kilobyte.
      int lastPercent = -1;
      // lastPercent lives on the worker task's stack and is captured by reference; this is sound
      // only because the callback runs during DownloadFile inside that task.
      auto progress = [this, i, &lastPercent](double total, double soFar, void*) {
        const int percent = total > 0 ? static_cast<int>(soFar * 100 / total) : -1;
        if (percent == 0)
          DebugPrintf("count:%d,size:%d\n", static_cast<int>(soFar), static_cast<int>(total));
        // A repeated percent is dropped unless soFar equals total, so completion always posts.
        // Example: 1000 of 40000 bytes is 2%, and a later call at 1200 bytes is still 2% and posts
        // nothing.
        if (percent == lastPercent && soFar != total) return;
        lastPercent = percent;
        Post([this, i, total, soFar] { OnDownloadProgress(i, total, soFar); });
      };
      const bool ok = DownloadFile(url, file, progress, nullptr, stop);
      Post([this, i, ok] { OnDownloadDone(i, ok); });
    });
  }
  UpdateTotal();
}

void CSetWnd::OnDownloadProgress(size_t i, double total, double soFar) {
  CUpdateInfoListItemUI* item = rows_[i].item;
  if (total > 0) {
    item->SetPercent(static_cast<int>(soFar * 100 / total));
    // A download that reaches its full size shows as downloaded before OnDownloadDone arrives.
    if (soFar == total) item->SetState(5);
  } else {
    item->SetState(8);
  }
  UpdateTotal();
}

void CSetWnd::OnDownloadDone(size_t i, bool ok) {
  if (!ok) {
    // Ticked and enabled again: the next "update_OK_btn" fetches it once more.
    SetRowState(i, 8);
    rows_[i].item->SetTicked(true);
    UpdateChooseButton();
    return;
  }
  SetRowState(i, 5);
  DebugOutput("下载成功\n");
  // The hand-over follows at once on the UI thread, and for firmware it replaces state 5 with
  // state 6.
  HandOver(i);
}

void CSetWnd::HandOver(size_t i) {
  RowData& row = rows_[i];
  const std::string file = row.info.localFile;
  const std::string folder = options_.downloadFolder;
  // Firmware goes to the firmware updater; anything else is shown in its folder. The app
  // runs nothing it downloaded.
  const bool firmware = row.target.kind != 0 && EndsWithCab(file);
  const std::vector<std::string> argv = UpdaterArguments(
      (firmware ? options_.settings.firmwareUpdater : options_.settings.openFolder).toStdString(),
      file, folder);
  if (firmware) {
    SetRowState(i, 6);
    SetOverallState(3);
    // installingRow_ tells OnUpdaterReport which row the reports belong to; only one firmware row
    // is tracked at a time.
    installMode_ = 1;
    installingRow_ = static_cast<int>(i);
  } else {
    // A package that is not firmware counts as settled once handed over, without waiting for the
    // program to end.
    row.handedOver = true;
  }
  const std::stop_token stop = stop_.get_token();
  installer_->Post([this, i, argv, firmware, stop] {
    if (stop.stop_requested()) return;
    UpdaterRun run = RunUpdater(argv, stop);
    // A run abandoned because the window stopped posts nothing.
    if (!run.abandoned) Post([this, i, firmware, run] { OnUpdaterEnded(i, firmware, run); });
  });
  // Opening a folder does not hold up the batch, so FinishInstall checks at once whether the batch
  // is done.
  if (!firmware) FinishInstall();
}

void CSetWnd::OnUpdaterEnded(size_t i, bool firmware, UpdaterRun run) {
  // A program that never started fails a firmware row, and for either kind asks for a message box.
  if (!run.started) {
    if (firmware) {
      installMode_ = -1;
      SetRowState(i, 8);
    }
    emit messageRequested(QStringLiteral("Update failed!"));
    return;
  }
  // An updater that reports nothing is judged by its exit code.
  if (!firmware || rows_[i].item->State() != 6 || installingRow_ != static_cast<int>(i)) return;
  // Exit code 0 counts as report 1 (updated) and any other code as report 3 (failed).
  OnUpdaterReport(run.exitCode == 0 ? 1 : 3, 0);
}

void CSetWnd::OnUpdaterReport(int kind, int value) {
  // A report that comes when no firmware row is installing, for example after a success cleared
  // installingRow_, is logged and dropped.
  if (installingRow_ < 0 || installingRow_ >= RowCount()) {
    DebugPrintf("updater report %d/%d without an update running", kind, value);
    return;
  }
  const auto i = static_cast<size_t>(installingRow_);
  RowData& row = rows_[i];
  switch (kind) {
    case 1:
      // The new version becomes the installed one, so the row reads like a fresh up-to-date check.
      row.info.currentVersion = row.info.newVersion;
      row.item->SetOldVersion(QString::fromStdString(row.info.newVersion));
      row.info.newVersion.clear();
      row.item->SetNewVersion(QString());
      SetRowState(i, 7);
      row.item->SetTicked(false);
      installMode_ = 0;
      installingRow_ = -1;
      FinishInstall();
      break;
    case 2:
      // Report 2 fails the row only after a failed run (installMode_ -1); while the updater runs
      // or after a success it changes nothing.
      if (installMode_ != 0 && installMode_ != 1) SetRowState(i, 8);
      break;
    case 3:
      installMode_ = -1;
      installingRow_ = -1;
      SetRowState(i, 8);
      FinishInstall();
      break;
    case 4:
      row.item->SetPercent(value);
      UpdateTotal();
      break;
    default:
      DebugPrintf("updater report %d ignored", kind);
      break;
  }
}

void CSetWnd::FinishInstall() {
  for (const RowData& row : rows_) {
    const int s = row.item->State();
    // A batch row is settled when it is up to date, has failed, or was downloaded and handed over;
    // any other batch row keeps the batch open.
    const bool settled = s == 7 || s == 8 || (s == 5 && row.handedOver);
    if (row.inBatch && !settled) return;  // more of this batch to come
  }
  bool any = false;
  for (RowData& row : rows_) {
    const int s = row.item->State();
    // Every unfinished row, failed ones included, can be ticked again, and one such row makes the
    // overall state 1 instead of 4.
    if (s == 7 || (s == 5 && row.handedOver)) continue;
    row.item->SetTickEnabled(true);
    any = true;
  }
  UpdateChooseButton();
  SetOverallState(any ? 1 : 4);
}

void CSetWnd::UpdateTotal() {
  int count = 0, sum = 0;
  for (const RowData& row : rows_) {
    if (!row.inBatch) continue;
    ++count;
    const int s = row.item->State();
    // Batch rows count 0 while waiting or failed, their percent while downloading, and 100
    // otherwise. Example: one row at 40% and one waiting give (40 + 0) / 2 = 20%.
    sum += s == 4 ? row.item->Percent() : (s == 3 || s == 8) ? 0 : 100;
  }
  const int total = count ? sum / count : 0;
  // The total box is hidden until a batch exists.
  if (QWidget* box = FindControl("update_total_layout")) box->setVisible(count > 0);
  if (auto* bar = FindControl<QProgressBar>("update_total_progress")) bar->setValue(total);
  if (auto* label = FindControl<QLabel>("update_total_value"))
    ui::TextCatalogue::SetPlainText(label, QString("%1%").arg(total));
}

bool CSetWnd::CloseAllowed() const {
  for (const RowData& row : rows_) {
    const int s = row.item->State();
    if (s == 0 || s == 3 || s == 4 || s == 6 || (s == 5 && !row.handedOver)) return false;
  }
  return true;
}

void CSetWnd::closeEvent(QCloseEvent* event) {
  if (!CloseAllowed()) {
    event->ignore();
    return;
  }
  // The workers stop only when closing is accepted, so a refused close leaves them running.
  StopThreads();
  event->accept();
}

void CSetWnd::OnLanguageChanged(int index) {
  if (overall_ == 4) SetOverallState(4);  // the date follows the translated text again
  options_.languageIndex = index;
  FillLanguages();
  update();
}

void CSetWnd::Notify(ui::TNotifyUI& msg) {
  const QString& n = msg.senderName;
  if (msg.sType == QLatin1String(ui::notify_type::kClick)) {
    if (n == "closebtn" || n == "laterbtn") {
      // close() goes through closeEvent, so these buttons cannot close the window while work is
      // pending.
      close();
    } else if (n == "minbtn") {
      showMinimized();
    } else if (n == "update_fw_and_ap") {
      // Tab 1 asks for confirmation, and its "update_OK_btn" starts the downloads and returns to
      // tab 0.
      if (auto* tabs = FindControl<QStackedWidget>("get_update_tab_layout"))
        tabs->setCurrentIndex(1);
    } else if (n == "set_in_update_wnd_btn") {
      if (auto* tabs = FindControl<QStackedWidget>("get_update_tab_layout"))
        tabs->setCurrentIndex(0);
    } else if (n == "update_OK_btn") {
      StartDownloads();
    } else if (n == "autostart_check") {
      OnAutostartClicked();
    }
  } else if (msg.sType == QLatin1String(ui::notify_type::kSelectChanged)) {
    if (n == "check_name_select") {
      UpdateChooseButton();
      // Repaints the row so its frame follows the tick.
      if (msg.pSender) msg.pSender->parentWidget()->update();
    }
  } else if (msg.sType == QLatin1String(ui::notify_type::kItemSelect)) {
    // wParam carries the chosen index; the window changes nothing until OnLanguageChanged comes
    // back.
    if (n == "Language_combox_info") emit languageChosen(static_cast<int>(msg.wParam));
  }
}

void CSetWnd::OnAutostartClicked() {
  auto* box = FindControl<QCheckBox>("autostart_check");
  if (!box) return;
  std::string error;
  if (!SetAutostart(box->isChecked(), &error)) {
    DebugPrintf("autostart entry %s: %s", AutostartEntryPath().c_str(), error.c_str());
    // The box shows what is on disk, not what was wished for.
    box->setChecked(AutostartEnabled());
  }
}

}  // namespace tr527
