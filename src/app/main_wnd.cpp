/*
 * Runs the main window. StartDevices builds the connection manager, the device hub, the per-kind
 * function pages and the profile bars, then starts a device scanner and a sync-lighting thread.
 * Skin notifications go first to the keyboard page and the selected headset page, then to a router
 * with one handler per target. Capture messages reach the key page or macro page of the selected
 * device. Slot events from the scan thread are carried onto the UI thread and held while the
 * window is suspended. Shutdown ends capture and stops the threads before it frees the pages, then
 * the manager, and resets the scanner and sync thread last.
 */
#include "app/main_wnd.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTimer>

#include <future>

#include "app/auto_profile_panel.h"
#include "app/auto_switch.h"
#include "app/auto_tray_menu.h"
#include "app/create_control.h"
#include "app/device_bar.h"
#include "app/headset_page.h"
#include "app/key_set_page.h"
#include "app/keyboard_page.h"
#include "app/light_page_controller.h"
#include "app/macro_page.h"
#include "app/mouse_page.h"
#include "app/mousepad_page.h"
#include "app/msg_wnd.h"
#include "app/music_lighting.h"
#include "app/profile_bars.h"
#include "app/recording_capture.h"
#include "app/registered_messages.h"
#include "app/skin_image_store.h"
#include "app/skin_panel.h"
#include "base/debug_channel.h"
#include "base/environment_paths.h"
#include "devices/connection_manager.h"
#include "devices/device_hub_impl.h"
#include "devices/device_scanner.h"
#include "devices/headset_device.h"
#include "devices/mouse_device.h"
#include "devices/mousepad_device.h"
#include "devices/sync_lighting_thread.h"
#include "profiles/profile_paths.h"
#include "ui/font_set.h"
#include "ui/monitor_fit.h"
#include "ui/skin_background.h"
#include "ui/skin_menu.h"
#include "ui/text_catalogue.h"
#include "update/client/update_time_file.h"
#include "update/set_wnd.h"
#include "update/update_settings.h"

namespace tr527 {

// Without a given store, the window creates and owns a settings-backed one. The language hooks
// reinstall fonts, then refresh the texts of this window and of an open settings window. The
// capture is created last and sends every hook message back through OnHookMessage.
CMainWnd::CMainWnd(LanguageStore* store, bool withDevices, QWidget* parent)
    : SkinWindow(parent), withDevices_(withDevices) {
  if (!store) {
    ownStore_ = std::make_unique<SettingsLanguageStore>();
    store = ownStore_.get();
  }
  LanguageController::Hooks hooks;
  hooks.installFonts = [](const QString& family) { ui::FontSet::Instance().InstallFonts(family); };
  hooks.refreshWindows = [this] {
    RefreshTexts();
    if (setWnd_) setWnd_->OnLanguageChanged(languages_->CurrentIndex());
  };
  languages_ = std::make_unique<LanguageController>(*store, LanguageConfigPath(), std::move(hooks));
  setWindowTitle(QString::fromLatin1(kProductName));
  setObjectName("MainWnd");
  Loader().SetCreateControl(CreateMainControl);
  RegisterWindowRoutes();
  capture_ = std::make_unique<RecordingCapture>(
      [this](const macros::HookMessage& m) { OnHookMessage(m); });
}

CMainWnd::~CMainWnd() { Shutdown(); }

// The hook belongs to capture_, so the result is null only while no capture object exists.
macros::CDeviceHook* CMainWnd::Capture() const { return capture_ ? &capture_->Hook() : nullptr; }

// The keyboard and the mouse page each own a key-set page. Only the one whose kind matches the
// selected bar entry is returned, so a page that is not shown gets no capture input.
KeySetPage* CMainWnd::CurrentKeySetPage() {
  if (CurrentDeviceIs(kKindKeyboard) && keyboardPage_) return keyboardPage_->KeySet();
  if (CurrentDeviceIs(kKindMouse) && mousePage_) return mousePage_->KeySet();
  return nullptr;
}

MacroPage* CMainWnd::CurrentMacroPage() {
  if (CurrentDeviceIs(kKindKeyboard) && keyboardPage_) return keyboardPage_->Macros();
  if (CurrentDeviceIs(kKindMouse) && mousePage_) return mousePage_->Macros();
  return nullptr;
}

// HookRouteTarget sorts a message by its name. Key-assignment messages go to the key page and
// recording messages go to the macro page of the selected device; all other messages are dropped.
void CMainWnd::OnHookMessage(const macros::HookMessage& m) {
  switch (HookRouteTarget(m.name)) {
    case RouteTarget::kKeyAssignment:
      if (KeySetPage* page = CurrentKeySetPage()) page->OnHookMessage(m);
      break;
    case RouteTarget::kMacroRecording:
      if (MacroPage* page = CurrentMacroPage()) page->OnHookMessage(m);
      break;
    default:
      break;
  }
}

// Both pages share the one hook. The macro page's callback disables the device selector while it
// records, so the selected device, and with it the page that receives messages, cannot change
// during a recording.
void CMainWnd::WireCapture(KeySetPage* keys, MacroPage* macros) {
  if (!capture_) return;
  if (keys) keys->SetCapture(&capture_->Hook());
  if (macros) {
    macros->SetCapture(&capture_->Hook(), [this](bool recording) {
      if (QWidget* selector = FindControl("device_select_layout")) selector->setEnabled(!recording);
    });
  }
}

// Stops recording on both the keyboard's and the mouse's macro page, whichever is selected, and
// then stops the hook. It is called whenever the shown page, the tab or the visibility changes,
// and at shutdown.
void CMainWnd::EndCapture() {
  for (MacroPage* page : {keyboardPage_ ? keyboardPage_->Macros() : nullptr,
                          mousePage_ ? mousePage_->Macros() : nullptr}) {
    if (page) page->StopRecording();
  }
  if (capture_) capture_->Hook().Stop();
}

// The order matters here. The manager creates the devices before the profile bars and pages look
// them up by definition index, and the scanner and sync thread start only after every page has
// been built.
void CMainWnd::StartDevices() {
  bar_ = std::make_unique<DeviceBar>(*this);
  // Work handed over by the manager runs later, on this window's thread, through a queued call.
  manager_ = std::make_unique<ConnectionManager>(bar_.get(), [this](std::function<void()> fn) {
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
  });
  devicesHub_ = std::make_unique<DeviceHubImpl>(*manager_);
  hub_ = devicesHub_.get();
  manager_->CreateDevices();
  CreateProfileBars();
  // The device list is built each time it is requested. Because manager_ is checked on every call,
  // the list comes back empty once the manager is gone.
  lightPages_ = std::make_unique<LightPageController>([this] {
    std::vector<CQuilletFamilyDevice*> all;
    for (size_t i = 0; manager_ && i < kDefinitionCount; ++i)
      if (CQuilletFamilyDevice* d = manager_->Device(i)) all.push_back(d);
    return all;
  });
  CreateKeyboardPage();
  CreateMousePage();
  CreateMousepadPage();
  CreateHeadsetPage();

  DeviceScanner::Callbacks callbacks;
  // The scan waits until the UI thread has handled each slot, unless shutdown begins.
  callbacks.deliver = [this](bool arrived, int slot) {
    // A shared promise lets the scan thread block until the queued UI-side handler answers. For an
    // arrival, that answer may come later, from the hub's completion callback.
    auto done = std::make_shared<std::promise<SlotEventResult>>();
    std::future<SlotEventResult> result = done->get_future();
    QMetaObject::invokeMethod(
        this,
        [this, arrived, slot, done] {
          if (arrived) {
            // A link that opened counts as handled. One that did not is reported as kRetryLater,
            // so the scanner offers the slot again.
            OnSlotArrived(slot, [done](bool opened) {
              done->set_value(opened ? SlotEventResult::kHandled : SlotEventResult::kRetryLater);
            });
          } else {
            OnSlotRemoved(slot);
            done->set_value(SlotEventResult::kHandled);
          }
        },
        Qt::QueuedConnection);
    // The wait polls every 50 ms. A shutdown sets scanStopping_ before it stops the scanner, which
    // releases this wait even if the UI thread never runs the queued call.
    while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      if (scanStopping_) return SlotEventResult::kAbandoned;
    }
    return result.get();
  };
  // The environment variable can only add a hidden start; an unset or non-numeric value reads as 0
  // and leaves startHidden_ as it was.
  startHidden_ = startHidden_ || qEnvironmentVariableIntValue("TR527_START_HIDDEN") != 0;
  // After the first scan pass, the window is either raised or, when starting hidden, left hidden
  // with power polling paused.
  callbacks.firstPassDone = [this] {
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!startHidden_) {
            BringToFront();
          } else if (hub_) {
            hub_->SetPowerPollPaused(true);  // as if closed to the tray
          }
        },
        Qt::QueuedConnection);
  };
  scanner_ = std::make_unique<DeviceScanner>(manager_->Slots(), manager_->SlotsLock(), callbacks);

  // The sync thread gets the same devices in definition order, skipping empty definitions, as
  // their USB base type.
  std::vector<CQuilletUSBDevice*> family;
  for (size_t i = 0; i < kDefinitionCount; ++i)
    if (CQuilletUSBDevice* d = manager_->Device(i)) family.push_back(d);
  sync_ =
      std::make_unique<SyncLightingThread>(family, SyncLightingThread::PaintMembers(*syncEffect_));
  // A sync choice on a light page is written into the shared effect and wakes the thread. A change
  // of membership only updates the device bar's marker.
  lightPages_->SetSyncListener({[this](const LightPageController::SyncValues& v) {
                                  syncEffect_->Set(v.effect, v.setting);
                                  if (sync_) sync_->Wake();
                                },
                                [this](CQuilletFamilyDevice& d, bool member) {
                                  if (bar_) bar_->ShowSynchroMember(d, member);
                                }});
  scanner_->Start();
  sync_->Start();
}

// Runs from the exit command and from the destructor. Every step checks its pointer first, so it
// also works when devices were never started.
void CMainWnd::Shutdown() {
  EndCapture();
  if (isVisible()) hide();
  if (music_) music_->StopCapture();  // its frames feed the devices
  // This is set before the scanner stops, so a deliver callback still waiting on the UI thread
  // returns kAbandoned instead of blocking Stop.
  scanStopping_ = true;
  if (scanner_) scanner_->Stop();
  if (sync_) sync_->Stop();
  if (bar_) bar_->Shutdown();
  // hub_ is cleared before the hub it points to is freed, so later checks of hub_ see null rather
  // than a freed object.
  if (devicesHub_ && hub_ == devicesHub_.get()) hub_ = nullptr;
  devicesHub_.reset();
  lightPages_.reset();
  keyboardPage_.reset();
  mousePage_.reset();
  headsetPage_.reset();
  auto_.reset();
  profiles_.reset();
  mousepadPage_.reset();
  // Bounded: the links' waits are cancelled before any worker is joined.
  manager_.reset();
  scanner_.reset();
  sync_.reset();
}

// For example, with five entries, current entry 3 and step 1, only index 4 is tried. If it is
// hidden, the loop stops at 5 and the selection stays unchanged.
void CMainWnd::SelectNeighbourEntry(int step) {
  if (!manager_) return;
  // The nearest visible entry in that direction; the ends of the bar do not wrap.
  const int count = static_cast<int>(kDefinitionCount);
  for (int index = manager_->CurrentEntry() + step; index >= 0 && index < count; index += step) {
    if (manager_->EntryVisible(index)) {
      manager_->SelectEntry(index);
      return;
    }
  }
}

// Language, skin and light control are applied before the devices start. The music lighting reads
// hub_ through a getter each time, so it works with or without devices. The fit timer fires 100 ms
// later.
void CMainWnd::InitWindow() {
  DebugOutput("InitWindow");
  setFixedSize(kWidth, kHeight);
  CreateTrayIcon();
  emit lightControlAnnounced(1, 1);
  languages_->ApplyLanguage(languages_->ReadLanguageIndex());
  SetLightControl(lightControl_);
  AddObserver(&ui::SkinSubject());
  Receive(RestoredSkin(SkinImageStore()));
  if (withDevices_) StartDevices();
  // Only the window with devices listens to the sound server.
  music_ = std::make_unique<MusicLighting>(
      withDevices_ ? MakePulseAudioCapture() : nullptr, [this] { return hub_; },
      AudioStyleStore(DefaultDataFolder() + kAudioStyleFile, UserDataFolder() + kAudioStyleFile));
  music_->LoadAudioStyles();
  UpdateNoDeviceHint();
  SetTimer(this, kTimerFitWindow, 100);
}

// Activation turns the hub's preview on or off. Window-state changes such as minimising work out
// again whether the pages are shown.
void CMainWnd::changeEvent(QEvent* event) {
  SkinWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange) {
    if (hub_) hub_->SetPreviewEnabled(isActiveWindow());
  } else if (event->type() == QEvent::WindowStateChange) {
    UpdatePagesShown();
  }
}

// Entering the window turns the preview on and leaving it turns it off, regardless of activation.
void CMainWnd::enterEvent(QEnterEvent* event) {
  SkinWindow::enterEvent(event);
  DebugOutput("鼠标移入");
  if (hub_) hub_->SetPreviewEnabled(true);
}

void CMainWnd::leaveEvent(QEvent* event) {
  SkinWindow::leaveEvent(event);
  DebugOutput("鼠标移出");
  if (hub_) hub_->SetPreviewEnabled(false);
}

void CMainWnd::showEvent(QShowEvent* event) {
  SkinWindow::showEvent(event);
  UpdatePagesShown();
}

void CMainWnd::hideEvent(QHideEvent* event) {
  SkinWindow::hideEvent(event);
  // Hidden to the tray ends a capture; minimising (spontaneous) does not, so that a
  // recording can go on in another window.
  if (!event->spontaneous()) EndCapture();
  UpdatePagesShown();
}

// Emits only on a real change. The pages count as shown when the window is visible and not
// minimised.
void CMainWnd::UpdatePagesShown() {
  const bool shown = isVisible() && !isMinimized();
  if (shown == pagesShown_) return;
  pagesShown_ = shown;
  emit pagesShownChanged(shown);
}

namespace {
// The device-bar entry a control of it belongs to (the entry knows its index), or -1.
int EntryIndexOf(QWidget* control) {
  // Walks up from the sender, so a click on any child of an entry still finds the index property
  // the entry carries.
  for (QWidget* w = control; w; w = w->parentWidget()) {
    const QVariant index = w->property("entryIndex");
    if (index.isValid()) return index.toInt();
  }
  return -1;
}
}  // namespace

// Each route target has one handler. The kProfiles and kShooting handlers are added later, when
// the profile bars and the mouse page are built.
void CMainWnd::RegisterWindowRoutes() {
  router_.SetHandler(RouteTarget::kMusicStyles, [this](ui::TNotifyUI&, const NotifyRoute&) {
    if (music_) music_->OpenStylesWindow(this, dpi_);
  });
  router_.SetHandler(RouteTarget::kWindow, [this](ui::TNotifyUI& msg, const NotifyRoute&) {
    const QString& n = msg.senderName;
    if (n == "closebtn") {
      CloseToTray();
    } else if (n == "nodevice_ok_btn") {
      hide();
    } else if (n == "control_light_status") {
      ToggleLightControl();
    } else if (n == "minbtn") {
      showMinimized();
    } else if (n == "maxbtn") {
      showMaximized();
    } else if (n == "restorebtn") {
      showNormal();
    }
  });
  router_.SetHandler(RouteTarget::kSettingsWindow,
                     [this](ui::TNotifyUI&, const NotifyRoute&) { OpenSettingsWindow(false); });
  router_.SetHandler(RouteTarget::kDeviceBar, [this](ui::TNotifyUI& msg, const NotifyRoute&) {
    if (msg.senderName == "device_select_prev") {
      SelectNeighbourEntry(-1);
    } else if (msg.senderName == "device_select_next") {
      SelectNeighbourEntry(1);
    } else if (msg.senderName == "device_select" && manager_) {
      const int index = EntryIndexOf(msg.pSender);
      if (index < 0) return;
      // A nonzero wParam selects the entry. A zero is honoured only for the current entry, where
      // it selects the entry again instead of clearing it.
      if (msg.wParam)
        manager_->SelectEntry(index);
      else if (index == manager_->CurrentEntry())
        manager_->SelectEntry(index);  // an entry stays selected until another is chosen
    }
  });
  router_.SetHandler(RouteTarget::kSyncLighting, [this](ui::TNotifyUI& msg, const NotifyRoute&) {
    // A nonzero wParam makes the entry's device a sync member, and zero removes it.
    const int index = EntryIndexOf(msg.pSender);
    CQuilletFamilyDevice* d = manager_ && index >= 0 ? manager_->Device(index) : nullptr;
    if (d && lightPages_) lightPages_->OnSynchroChoice(*d, msg.wParam != 0);
  });
  router_.SetHandler(RouteTarget::kAreaSelection, [this](ui::TNotifyUI& msg, const NotifyRoute&) {
    // The keyboard's selection only marks its keys; the mouse's may reload its profile.
    if (msg.senderName == QLatin1String("mouse_device_key_light") && mousePage_)
      mousePage_->OnAreaSelectionEnd();
  });
  router_.SetHandler(RouteTarget::kSkinWindow,
                     [this](ui::TNotifyUI&, const NotifyRoute&) { OpenSkinPanel(); });
  router_.SetHandler(RouteTarget::kLighting, [this](ui::TNotifyUI& msg, const NotifyRoute&) {
    if (lightPages_) lightPages_->Handle(msg);
  });
  router_.SetHandler(RouteTarget::kFunctionTabs, [this](ui::TNotifyUI& msg, const NotifyRoute& r) {
    if (msg.wParam == 0) return;  // only the tab being selected
    // Changing tab ends any capture before the hub and pages switch, so a recording does not
    // continue behind another tab.
    EndCapture();
    if (hub_) hub_->ShowFunctionPage(r.tab);
    if (keyboardPage_) keyboardPage_->ShowFunctionPage(r.tab);
    if (mousePage_) mousePage_->ShowFunctionPage(r.tab);
  });
}

// On success the panel is returned still allocated. If Open fails, it is deleted here and null is
// returned.
CSkinFrame* CMainWnd::OpenSkinPanel() {
  auto* panel = new CSkinFrame(this, FindControl("skinbtn"), ui::SkinSubject(), SkinImageStore(),
                               ui::SkinBackgroundOf(FindControl("root")));
  if (!panel->Open()) {
    delete panel;
    return nullptr;
  }
  return panel;
}

void CMainWnd::Receive(ui::SkinChangedParam param) {
  // A layout without "root" has nowhere to show a background.
  if (QWidget* root = FindControl("root")) ui::ApplySkinBackground(root, param);
}

// Timer notifications addressed to the window are handled here. Otherwise the keyboard page sees
// every message first, and the headset page sees messages only while a headset is selected. A page
// that returns true consumes the message before the router.
void CMainWnd::Notify(ui::TNotifyUI& msg) {
  if (msg.sType == QLatin1String(ui::notify_type::kTimer) && msg.pSender == this) {
    OnTimer(static_cast<int>(msg.wParam));
    return;
  }
  if (keyboardPage_ && keyboardPage_->Notify(msg)) return;
  if (headsetPage_ && CurrentDeviceIs(kKindHeadset) && headsetPage_->Notify(msg)) return;
  router_.Dispatch(msg);
}

// Every timer here is one-shot: each case kills its own timer before acting. The game-light timer
// fires 5 s after a game event, and the profile-switch timer fires 400 ms after a profile
// notification.
void CMainWnd::OnTimer(int id) {
  switch (id) {
    case kTimerFitWindow:
      KillTimer(this, id);
      if (music_) music_->StartCapture();
      FitToMonitor();
      // Without a device scan to announce the first pass, show the window now.
      if (firstFit_ && !hub_) BringToFront();
      firstFit_ = false;
      break;
    case kTimerTrayMenu:
      KillTimer(this, id);
      if (trayMenu_) trayMenu_->popup(QCursor::pos());
      break;
    case kTimerGameLight:
      KillTimer(this, id);
      if (hub_) hub_->RestoreOwnLightMode();
      if (auto_) auto_->SetGameEvent(false);
      break;
    case kTimerProfileSwitch:
      KillTimer(this, id);
      if (profiles_) profiles_->SwitchPending();
      break;
    default:
      break;
  }
}

// The menu is loaded even when there is no system tray. Only the icon is skipped then, which
// leaves tray_ null for TrayAvailable and CloseToTray to see.
void CMainWnd::CreateTrayIcon() {
  trayMenu_ = ui::LoadSkinMenu(
      "menu.xml", [this](const QString& c) { OnMenuCommand(c); }, this);
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  tray_ =
      new QSystemTrayIcon(QIcon(QString::fromStdString(SkinFolder()) + "icons/tr527.svg"), this);
  tray_->setToolTip(QString::fromLatin1(kProductName));
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::Trigger) ToggleFromTray();
    // The context menu opens 10 ms later through the tray-menu timer, at the cursor position at
    // that moment.
    if (r == QSystemTrayIcon::Context) SetTimer(this, kTimerTrayMenu, 10);
  });
  tray_->show();
}

bool CMainWnd::TrayAvailable() const { return tray_ != nullptr; }

// The commands are tested one after another, not as an else-chain. Any command also reaches the
// current macro page, which ignores names it does not know.
void CMainWnd::OnMenuCommand(const QString& command) {
  if (command == "exit") {
    CloseChildWindows();
    hide();
    Shutdown();
    qApp->quit();
  }
  if (command == "setwnd_menu") OpenSettingsWindow(false);
  // After an exit, Shutdown has freed the manager, so CurrentDeviceIs fails and no page is
  // returned.
  if (MacroPage* page = CurrentMacroPage()) page->OnMenuItem(command);
  if (command == "about_menu") {
    const std::string version = DefaultUpdateTargets()[kApplicationTarget].versionText;
    ShowMessageBox(this, "menu_about",
                   LookUpText("software_rev_text") + QString::fromStdString(version), dpi_, false,
                   0);
  }
}

CSetWnd* CMainWnd::SettingsWindow() const { return setWnd_.data(); }

std::vector<UpdateTarget> CMainWnd::CurrentUpdateTargets() {
  std::vector<UpdateTarget> targets = DefaultUpdateTargets();
  // Target i is the firmware of the device of definition i; the last one is the application.
  for (size_t i = 0; i < targets.size() && i < kApplicationTarget; ++i) {
    CQuilletFamilyDevice* d = manager_ ? manager_->Device(i) : nullptr;
    // Missing or unopened devices keep their default entry. A wireless link reports its version
    // and sets variant to -1, while a wired one keeps the default variant.
    if (!d || !d->CommandChannel().IsOpen()) continue;
    link::CommandChannel& channel = d->CommandChannel();
    if (channel.IsWireless()) {
      targets[i].version = channel.WirelessLink().Attributes().versionNumber;
      targets[i].variant = -1;
    } else {
      targets[i].version = channel.WiredLink().Attributes().versionNumber;
    }
  }
  return targets;
}

// Only one settings window exists at a time: a second request raises the open one. setWnd_ is
// guarded and reads null once WA_DeleteOnClose destroys the window.
void CMainWnd::OpenSettingsWindow(bool centred) {
  if (setWnd_) {
    setWnd_->raise();
    setWnd_->activateWindow();
    return;
  }
  SetWndOptions options;
  for (const UpdateTarget& t : CurrentUpdateTargets())
    if (t.version != 0) options.targets.push_back(t);
  for (const LanguageEntry& l : ReadLanguageConfig(LanguageConfigPath()))
    options.languages << QString::fromStdString(l.name);
  options.languageIndex = languages_->CurrentIndex();
  options.settings = ReadUpdateSettings(
      updateSettingsFile_.isEmpty() ? SettingsLanguageStore().FilePath() : updateSettingsFile_);
  options.downloadFolder = UpdateDownloadFolder();
  options.timeFile = UpdateTimePath();
  auto* wnd = new CSetWnd(std::move(options), this);
  wnd->setAttribute(Qt::WA_DeleteOnClose);
  setWnd_ = wnd;
  connect(wnd, &CSetWnd::languageChosen, this,
          [this](int index) { languages_->ApplyLanguage(index); });
  connect(wnd, &CSetWnd::updateMarkChanged, this, &CMainWnd::SetUpdateMark);
  connect(wnd, &CSetWnd::messageRequested, this, [this](const QString& id) {
    ShowMessageBox(setWnd_ ? static_cast<QWidget*>(setWnd_.data()) : this, QString(), id, dpi_,
                   true, 0);
  });
  if (!wnd->Create("setwnd.xml", "setwnd_root")) {
    DebugOutput("settings layout cannot be loaded");
    delete wnd;
    return;
  }
  // Without centring, the window sits 30 px inside the main window's right edge and 60 px below
  // its top, both scaled by dpi/96. At 144 dpi that is 45 and 90 px.
  const double scale = dpi_ / 96.0;
  if (centred || !isVisible()) {
    const QRect area = geometry();
    wnd->move(area.center() - wnd->rect().center());
  } else {
    wnd->move(geometry().right() - wnd->width() - static_cast<int>(30 * scale),
              geometry().top() + static_cast<int>(60 * scale));
  }
  wnd->show();
}

void CMainWnd::ForwardToSettings(int wParam, int lParam) {
  if (setWnd_) setWnd_->OnUpdaterReport(wParam, lParam);
}

// The mark is created once as a child of the settings button. It is an 8 px dot placed 3 px from
// the top and 11 px from the right edge (its width plus 3). It ignores the mouse, so clicks reach
// the button.
void CMainWnd::SetUpdateMark(bool shown) {
  QWidget* button = FindControl("setbtn");
  if (!button) return;
  if (!updateMark_) {
    updateMark_ = new QLabel(button);
    updateMark_->setObjectName("setbtn_update_mark");
    updateMark_->setFixedSize(8, 8);
    updateMark_->setStyleSheet("background: #ff4d5e; border-radius: 4px;");
    updateMark_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  updateMark_->move(button->width() - 11, 3);
  updateMark_->setVisible(shown);
}

bool CMainWnd::UpdateMarkShown() const { return updateMark_ && !updateMark_->isHidden(); }

// Closes only visible top-level windows whose parent is this window, such as the settings window.
void CMainWnd::CloseChildWindows() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this && w->isVisible() && w->parentWidget() == this) w->close();
}

void CMainWnd::CloseToTray() {
  CloseChildWindows();
  // Without a tray icon a hidden window could not be brought back: minimise instead.
  if (TrayAvailable())
    hide();
  else
    showMinimized();
  // Power polling pauses whether the window was hidden or minimised.
  if (hub_) hub_->SetPowerPollPaused(true);
}

// A window that is visible and not minimised is hidden. Otherwise it is centred again, restored
// and raised, and power polling resumes.
void CMainWnd::ToggleFromTray() {
  UpdateNoDeviceHint();
  if (isVisible() && !isMinimized()) {
    CloseChildWindows();
    hide();
    if (hub_) hub_->SetPowerPollPaused(true);
    return;
  }
  FitToMonitor();
  showNormal();
  raise();
  activateWindow();
  if (hub_) hub_->SetPowerPollPaused(false);
}

void CMainWnd::BringToFront() {
  DebugPrintf("软件标示 %u，%xd%xd", InstanceMessageNumber(), 0u, 1u);
  UpdateNoDeviceHint();
  if (hub_) hub_->SetPowerPollPaused(false);
  // Restores the window only if it is minimised or hidden, and then always raises and activates
  // it.
  if (isMinimized() || !isVisible()) showNormal();
  raise();
  activateWindow();
}

// Uses the window's own screen, or the primary one. It refreshes dpi_ from that screen and centres
// the fixed-size window in the available area.
void CMainWnd::FitToMonitor() {
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  dpi_ = DpiForScreen(*s);
  setFixedSize(kWidth, kHeight);
  const QRect area = s->availableGeometry();
  move(area.center() - rect().center());
}

void CMainWnd::SetLightControl(int flag) {
  // Any nonzero flag is stored as 1. The label's text id and the hub's streaming both follow it.
  lightControl_ = flag ? 1 : 0;
  if (QWidget* label = FindControl("control_light_status"))
    ui::TextCatalogue::SetTextId(label, lightControl_ ? "控制灯光" : "不控制灯光");
  if (hub_) hub_->SetStreamingEnabled(lightControl_);
}

void CMainWnd::ToggleLightControl() {
  SetLightControl(!lightControl_);
  emit lightControlAnnounced(1, lightControl_);
}

void CMainWnd::OnGameEvent(const QString& name, int variant, int lightMode) {
  // Ignored while suspended or without a hub, and also when the hub refuses the temporary mode. In
  // that case neither the timer nor the game event is set.
  if (!accepting_ || !hub_) return;
  DebugPrintf("%s %d %d", qPrintable(name), variant, lightMode);
  if (!hub_->ApplyTemporaryLightMode(lightMode)) return;
  SetTimer(this, kTimerGameLight, 5000);
  // The game's lighting wins over automatic profiles while it lasts.
  if (auto_) auto_->SetGameEvent(true);
}

void CMainWnd::OnSlotArrived(int slot, std::function<void(bool opened)> done) {
  // While suspended, the event is queued for OnResume. Suspended or not, without a working hub it
  // is reported as handled (true), so the scanner does not retry; without a hub and while
  // accepting, the event is simply dropped.
  if (!accepting_ || !hub_) {
    if (!accepting_) heldSlotEvents_.append({true, slot});
    if (done) done(true);
    return;
  }
  DebugPrintf("device arrived: slot %d", slot);
  // The link opens on the devices' link worker; the hint follows when it has.
  hub_->OnDeviceArrived(slot, [this, done = std::move(done)](bool opened) {
    UpdateNoDeviceHint();
    if (done) done(opened);
  });
  UpdateNoDeviceHint();
}

void CMainWnd::OnSlotRemoved(int slot) {
  // Removals are held the same way as arrivals, keeping their order relative to them.
  if (!accepting_) {
    heldSlotEvents_.append({false, slot});
    return;
  }
  DebugPrintf("device removed: slot %d", slot);
  if (hub_) hub_->OnDeviceRemoved(slot);
  UpdateNoDeviceHint();
}

void CMainWnd::OnSuspend() {
  accepting_ = false;
  if (hub_) hub_->SetStreamingEnabled(false);
}

void CMainWnd::OnResume() {
  accepting_ = true;
  if (hub_) hub_->SetStreamingEnabled(lightControl_);
  // What changed while asleep is applied now, in order, so a device that went away is
  // closed and one that came is opened.
  const auto held = std::exchange(heldSlotEvents_, {});
  // Replayed arrivals carry no completion callback, and OnSlotArrived checks done before calling
  // it.
  for (const auto& [arrived, slot] : held) {
    if (arrived)
      OnSlotArrived(slot);
    else
      OnSlotRemoved(slot);
  }
}

// Only the first keyboard definition gets a page, because the loop returns after building it.
// Failed settings writes of that keyboard lead to a single user message.
void CMainWnd::CreateKeyboardPage() {
  auto* pages = FindControl<QStackedWidget>("function_pages");
  if (!pages) return;
  for (size_t i = 0; i < kDefinitionCount; ++i) {
    auto* keyboard = dynamic_cast<CQuilletKeyboardDevice*>(manager_->Device(i));
    if (!keyboard) continue;
    keyboardPage_ = std::make_unique<KeyboardPage>(Loader(), pages, *keyboard);
    WireCapture(keyboardPage_->KeySet(), keyboardPage_->Macros());
    keyboard->SetSettingsWriteListener([this](int) { ShowSettingsWriteFailure(); });
    if (keyboardPage_->Page()) {
      EmbedLightPage(keyboardPage_->Page(), *keyboard);
      pages->addWidget(keyboardPage_->Page());
      Pump().Attach(keyboardPage_->Page());
    }
    return;
  }
}

// Each device gets a container in the profile_bars stack that holds its bar and, when a bar was
// made, an automatic-profile panel. ShowDevicePage later selects that container as the bar's
// parent.
void CMainWnd::CreateProfileBars() {
  auto* stack = FindControl<QStackedWidget>("profile_bars");
  if (!stack) return;
  profiles_ = std::make_unique<ProfileBars>(this, [this] { return dpi_; });
  auto_ = std::make_unique<AutoSwitch>(*profiles_);
  profiles_->SetResetListener([this] {
    if (music_) music_->ResetAudioStyles();
  });
  for (size_t i = 0; i < kDefinitionCount; ++i) {
    CQuilletFamilyDevice* device = manager_->Device(i);
    if (!device) continue;
    auto* container = new QWidget(stack);
    stack->addWidget(container);
    ui::CDeviceProfileUI* bar = profiles_->Add(container, *device);
    auto_->AddDevice(*device);
    if (bar) container->layout()->addWidget(new AutoProfilePanel(*auto_, *device, *bar, container));
  }
  auto_->Start();
  // The tray summary has one line per visible device with a profile list: its localised name, then
  // the current profile's name, or nothing after the colon when the id is not in the list.
  AddAutoSwitchMenu(trayMenu_, *auto_, [this] {
    QStringList lines;
    auto& texts = ui::TextCatalogue::Instance();
    for (size_t i = 0; manager_ && profiles_ && i < kDefinitionCount; ++i) {
      CQuilletFamilyDevice* d = manager_->Device(i);
      ui::CDeviceProfileUI* bar = d ? profiles_->BarOf(d) : nullptr;
      if (!bar || !bar->List() || !manager_->EntryVisible(static_cast<int>(i))) continue;
      const ProfileList& list = *bar->List();
      const int index = list.IndexOfId(d->GetProfileId());
      lines << texts.Text("device_name_" + QString::fromStdString(d->GetDeviceFolder()).toLower()) +
                   QStringLiteral(": ") +
                   (index >= 0 ? QString::fromStdString(list.Entries()[index].name) : QString());
    }
    return lines;
  });
  Pump().Attach(stack);
  router_.SetHandler(RouteTarget::kProfiles, [this](ui::TNotifyUI& msg, const NotifyRoute&) {
    // A profile notification may arm the 400 ms switch timer, and OnTimer then calls
    // SwitchPending.
    if (profiles_) profiles_->OnNotify(msg, [this] { SetTimer(this, kTimerProfileSwitch, 400); });
  });
}

void CMainWnd::ShowSettingsWriteFailure() {
  // Writes that fail while the message is due or open (a slider dragged against a keyboard
  // that refuses) are the same failure to the user.
  if (writeFailureShowing_) return;
  writeFailureShowing_ = true;
  // Not from inside the device's report: the box runs its own event loop.
  QTimer::singleShot(0, this, [this] {
    // The guard confirms the window survived the message box's own event loop before the member is
    // reset.
    const QPointer<CMainWnd> self(this);
    ShowMessageBox(this, QString(), QStringLiteral("keyboard_settings_not_written"), dpi_, true, 0);
    if (self) writeFailureShowing_ = false;
  });
}

void CMainWnd::CreateMousePage() {
  auto* pages = FindControl<QStackedWidget>("function_pages");
  if (!pages) return;
  for (size_t i = 0; i < kDefinitionCount; ++i) {
    auto* mouse = dynamic_cast<CQuilletMouseDevice*>(manager_->Device(i));
    if (!mouse) continue;
    // The pointer backend is chosen from the session that is current when the page is built.
    const SessionInfo session = CurrentSession();
    mousePage_ = std::make_unique<MousePage>(Loader(), pages, *mouse, DetectPointerBackend(session),
                                             session);
    WireCapture(mousePage_->KeySet(), mousePage_->Macros());
    if (mousePage_->Page()) {
      EmbedLightPage(mousePage_->Page(), *mouse);
      pages->addWidget(mousePage_->Page());
    }
    // The shooting page speaks through the window's routes, the mouse's other controls do not.
    if (QWidget* shoot = mousePage_->Shoot()) Pump().Attach(shoot);
    // Shooting messages reach the page only while a mouse is the selected device.
    router_.SetHandler(RouteTarget::kShooting, [this](ui::TNotifyUI& msg, const NotifyRoute&) {
      if (mousePage_ && mousePage_->Shoot() && CurrentDeviceIs(kKindMouse))
        mousePage_->Shoot()->Notify(msg);
    });
    return;
  }
}

void CMainWnd::CreateMousepadPage() {
  auto* pages = FindControl<QStackedWidget>("function_pages");
  if (!pages) return;
  for (size_t i = 0; i < kDefinitionCount; ++i) {
    // As with the keyboard, only the first mouse pad definition gets a page.
    auto* pad = dynamic_cast<CQuilletMousePadDevice*>(manager_->Device(i));
    if (!pad) continue;
    mousepadPage_ = std::make_unique<MousepadPage>(Loader(), pages, *pad);
    if (mousepadPage_->Page()) {
      EmbedLightPage(mousepadPage_->Page(), *pad);
      pages->addWidget(mousepadPage_->Page());
    }
    return;
  }
}

bool CMainWnd::CurrentDeviceIs(int kind) {
  // Returns false when there is no manager or no selected entry (an index below 0).
  if (!manager_ || manager_->CurrentEntry() < 0) return false;
  const CQuilletFamilyDevice* d = manager_->Device(static_cast<size_t>(manager_->CurrentEntry()));
  return d && d->GetKind() == kind;
}

void CMainWnd::CreateHeadsetPage() {
  auto* pages = FindControl<QStackedWidget>("function_pages");
  if (!pages) return;
  for (size_t i = 0; i < kDefinitionCount; ++i) {
    auto* headset = dynamic_cast<CQuilletHS6533Device*>(manager_->Device(i));
    if (!headset) continue;
    // The headset page reports its texts through a message box on this window.
    headsetPage_ = std::make_unique<HeadsetPage>(
        Loader(), pages, *headset,
        [this](const QString& text) { ShowMessageBox(this, QString(), text, dpi_, true, 0); });
    if (headsetPage_->Page()) {
      EmbedLightPage(headsetPage_->Page(), *headset);
      pages->addWidget(headsetPage_->Page());
    }
    return;
  }
}

// Finds the page's LightControlItem placeholder and lets the light controller embed the device's
// light control in it. A control that was created is attached to the pump.
ui::CLightControlUI* CMainWnd::EmbedLightPage(QWidget* page, CQuilletFamilyDevice& device) {
  if (!page || !lightPages_) return nullptr;
  QWidget* item = page->findChild<QWidget*>(QStringLiteral("LightControlItem"));
  ui::CLightControlUI* light = lightPages_->Embed(item, device);
  if (light) Pump().Attach(light);
  return light;
}

void CMainWnd::ShowDevicePage() {
  auto* pages = FindControl<QStackedWidget>("function_pages");
  QWidget* empty = FindControl("function_page_empty");
  if (!pages || !empty || !manager_) return;
  CQuilletFamilyDevice* d = manager_->Device(static_cast<size_t>(manager_->CurrentEntry()));
  // Each kind falls back to the empty page when its page was not built or no device is selected.
  const bool keyboard =
      d && d->GetKind() == kKindKeyboard && keyboardPage_ && keyboardPage_->Page();
  const bool mouse = d && d->GetKind() == kKindMouse && mousePage_ && mousePage_->Page();
  const bool pad = d && d->GetKind() == kKindMousePad && mousepadPage_ && mousepadPage_->Page();
  const bool headset = d && d->GetKind() == kKindHeadset && headsetPage_ && headsetPage_->Page();
  QWidget* page = keyboard  ? keyboardPage_->Page()
                  : mouse   ? mousePage_->Page()
                  : pad     ? mousepadPage_->Page()
                  : headset ? headsetPage_->Page()
                            : empty;
  // Another device (or none: it was removed) ends what the previous page captured.
  if (page != shownDevicePage_) EndCapture();
  shownDevicePage_ = page;
  pages->setCurrentWidget(page);
  // The profile bar and the function tabs of the selected device.
  ui::CDeviceProfileUI* bar = profiles_ ? profiles_->BarOf(d) : nullptr;
  if (auto* stack = FindControl<QStackedWidget>("profile_bars"); stack && bar)
    stack->setCurrentWidget(bar->parentWidget());
  // The function tabs follow the selected device's kind. Without a device they stay as they were.
  if (d) ui::ShowFunctionTabsFor(this, d->GetKind());
}

void CMainWnd::UpdateNoDeviceHint() {
  auto* stack = FindControl<QStackedWidget>("main_stack");
  QWidget* hint = FindControl("No_device_Link");
  QWidget* content = FindControl("device_content");
  if (!stack || !hint || !content) return;
  const bool any = hub_ && hub_->AnyDeviceVisible();
  // Same-mode lighting is offered only when more than one entry is visible. For example, two
  // visible entries make shown 2, which enables it.
  if (lightPages_ && manager_) {
    int shown = 0;
    for (size_t i = 0; i < kDefinitionCount; ++i)
      shown += manager_->EntryVisible(static_cast<int>(i));
    lightPages_->SetSameModeAvailable(shown > 1);
  }
  // Shows the device content when the hub reports any visible device, otherwise the no-device
  // hint. The page choice is then refreshed either way.
  stack->setCurrentWidget(any ? content : hint);
  ShowDevicePage();
  // Until its pages are built, the page area names the selected device and its link.
  if (manager_) {
    auto* summary = FindControl("function_page_hint");
    CQuilletFamilyDevice* d = manager_->Device(static_cast<size_t>(manager_->CurrentEntry()));
    if (summary && d) {
      auto& texts = ui::TextCatalogue::Instance();
      const QString name =
          texts.Text("device_name_" + QString::fromStdString(d->GetDeviceFolder()).toLower());
      const QString via =
          texts.Text(d->CommandChannel().IsWireless() ? "connection_receiver" : "connection_cable");
      ui::TextCatalogue::SetPlainText(summary, name + QStringLiteral(" · ") + via);
    }
  }
}

// Only tray actions that carry a textId property are translated again; the others keep their text.
void CMainWnd::RefreshTexts() {
  setWindowTitle(QString::fromLatin1(kProductName));
  if (trayMenu_) {
    for (QAction* a : trayMenu_->actions()) {
      const QString id = a->property("textId").toString();
      if (!id.isEmpty()) a->setText(ui::TextCatalogue::Instance().Text(id));
    }
  }
  update();
}

}  // namespace tr527
