#pragma once
// The main window: routes every notification of its pages, owns the tray icon, the
// window-level timers, the light-control flag and the suspend state, and hands device
// arrivals and removals to the device hub.

#include <QList>
#include <QPair>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

#include "app/language_controller.h"
#include "app/notify_routes.h"
#include "app/settings_store.h"
#include "devices/device_hub.h"
#include "lighting/shared_light_effect.h"
#include "ui/skin_observer.h"
#include "ui/skin_window.h"
#include "update/client/update_target.h"

class QLabel;
class QMenu;
class QSystemTrayIcon;

namespace tr527 {
namespace ui {
class CLightControlUI;
}  // namespace ui

class CSetWnd;
class ConnectionManager;
class DeviceBar;
class CQuilletFamilyDevice;
class KeyboardPage;
class LightPageController;
class MousePage;
class ProfileBars;
class AutoSwitch;
class MousepadPage;
class HeadsetPage;
class DeviceHubImpl;
class DeviceScanner;
class SyncLightingThread;
class CSkinFrame;
class MusicLighting;
class RecordingCapture;
class KeySetPage;
class MacroPage;
namespace macros {
class CDeviceHook;
struct HookMessage;
}  // namespace macros

class CMainWnd : public ui::SkinWindow, public ui::ReceiverImpl {
  Q_OBJECT
 public:
  static constexpr int kWidth = 1000;
  static constexpr int kHeight = 640;

  // Timer ids of the main window.
  static constexpr int kTimerFitWindow = 1011;
  static constexpr int kTimerTrayMenu = 1032;
  static constexpr int kTimerProfileSwitch = 1055;
  static constexpr int kTimerGameLight = 1066;

  // With `withDevices` the window owns the device objects, the scan and the device workers;
  // without, a hub can be given with SetDeviceHub (tests).
  explicit CMainWnd(LanguageStore* store = nullptr, bool withDevices = false,
                    QWidget* parent = nullptr);
  ~CMainWnd() override;
  // Before Create: the window stays in the tray at start, as if closed there.
  void SetStartHidden(bool hidden) { startHidden_ = hidden; }

  void SetDeviceHub(DeviceHub* hub) { hub_ = hub; }
  LanguageController& Languages() { return *languages_; }
  NotifyRouter& Router() { return router_; }
  void Notify(ui::TNotifyUI& msg) override;

  // The instance message: refresh the hint, resume power polling, restore and raise.
  void BringToFront();
  // "closebtn": child windows closed, window hidden to the tray, power polling paused.
  void CloseToTray();
  // Left click on the tray icon.
  void ToggleFromTray();
  void FitToMonitor();
  int Dpi() const { return dpi_; }

  // 1 while this application controls the device lighting.
  int LightControl() const { return lightControl_; }
  void SetLightControl(int flag);
  void ToggleLightControl();

  void OnGameEvent(const QString& name, int variant, int lightMode);
  void OnMenuCommand(const QString& command);
  void OnTimer(int id);

  // Device slots from the scan; while suspended they wait for the resume. `done` hears
  // whether the device's command link could be opened (false: the scan retries later).
  void OnSlotArrived(int slot, std::function<void(bool opened)> done = {});
  void OnSlotRemoved(int slot);
  void OnSuspend();
  void OnResume();
  bool Accepting() const { return accepting_; }

  void UpdateNoDeviceHint();
  // The keyboard's page among the function pages, shown while the keyboard is selected.
  void CreateKeyboardPage();
  void CreateMousePage();
  // One profile bar per device in "profile_bars"; each device starts on its bar's profile.
  void CreateProfileBars();
  ProfileBars* Profiles() const { return profiles_.get(); }
  // Automatic profiles per program (null before the devices start).
  AutoSwitch* Auto() const { return auto_.get(); }
  void CreateMousepadPage();
  void CreateHeadsetPage();
  bool CurrentDeviceIs(int kind);
  // Builds the lighting page into the "LightControlItem" container of a device page and binds
  // it to the device; nullptr when the page has no such container.
  ui::CLightControlUI* EmbedLightPage(QWidget* page, CQuilletFamilyDevice& device);
  // The lighting pages of every device page (null before the devices start).
  LightPageController* LightPages() const { return lightPages_.get(); }
  void ShowDevicePage();
  bool TrayAvailable() const;
  void CloseChildWindows();
  ConnectionManager* Devices() const { return manager_.get(); }
  // The devices as a whole (nullptr before they start and after Shutdown).
  DeviceHub* Hub() const { return hub_; }
  // The device pages are on screen: the window is shown and not minimised.
  bool PagesShown() const { return pagesShown_; }
  // Hides the window, stops and joins every worker, then lets the devices go.
  void Shutdown();
  // The input capture of the key page and macro recording, and where its messages go.
  macros::CDeviceHook* Capture() const;
  void OnHookMessage(const macros::HookMessage& m);
  // Ends a key capture or a recording: the window hides, the page or device changes, the
  // application quits.
  void EndCapture();
  // The key and macro pages of the selected device (nullptr when it has none).
  KeySetPage* CurrentKeySetPage();
  MacroPage* CurrentMacroPage();
  // Capture, band values and music styles (created at initialisation).
  MusicLighting* Music() const { return music_.get(); }

  // "skinbtn": the skin panel under the button (it deletes itself when it closes).
  CSkinFrame* OpenSkinPanel();
  // A background choice: shown on the control "root".
  void Receive(ui::SkinChangedParam param) override;

  // The settings window (one at a time): beside the window's right edge, or centred.
  void OpenSettingsWindow(bool centred);
  CSetWnd* SettingsWindow() const;
  // The update targets with the installed versions of the devices that are connected now.
  std::vector<UpdateTarget> CurrentUpdateTargets();
  // The INI file with the update settings ("" : the user's settings store).
  void SetUpdateSettingsFile(const QString& file) { updateSettingsFile_ = file; }
  // The mark on "setbtn" that says an update exists.
  void SetUpdateMark(bool shown);
  bool UpdateMarkShown() const;
  // "{…EBF15}" and the updater's reports: handed to the settings window when it is open.
  void ForwardToSettings(int wParam, int lParam);

 signals:
  // "{…EBF16}": announce to other programs whether this application controls the lighting.
  void lightControlAnnounced(int wParam, int lParam);
  void pagesShownChanged(bool shown);

 protected:
  void InitWindow() override;
  // Activation and hover enable the device previews; showing, hiding and minimising
  // decide whether the device pages are on screen at all.
  void changeEvent(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void RegisterWindowRoutes();
  void CreateTrayIcon();
  void RefreshTexts();
  void StartDevices();
  void SelectNeighbourEntry(int step);
  void UpdatePagesShown();
  // A settings write the keyboard refused: one message for a burst of them.
  void ShowSettingsWriteFailure();
  void WireCapture(KeySetPage* keys, MacroPage* macros);

  std::unique_ptr<SettingsLanguageStore> ownStore_;
  std::unique_ptr<LanguageController> languages_;
  NotifyRouter router_;
  DeviceHub* hub_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  QMenu* trayMenu_ = nullptr;
  int dpi_ = 96;
  int lightControl_ = 1;
  bool accepting_ = true;
  bool firstFit_ = true;
  bool pagesShown_ = false;
  bool writeFailureShowing_ = false;  // its message is due or on screen
  // --hidden or TR527_START_HIDDEN: stay in the tray at start (autostart, measurements).
  bool startHidden_ = false;
  QList<QPair<bool, int>> heldSlotEvents_;  // (arrived, slot) while suspended
  bool withDevices_ = false;
  std::unique_ptr<DeviceBar> bar_;
  std::unique_ptr<ConnectionManager> manager_;
  std::unique_ptr<RecordingCapture> capture_;  // outlives the pages that use it
  QWidget* shownDevicePage_ = nullptr;
  std::unique_ptr<LightPageController> lightPages_;  // goes before the devices
  std::unique_ptr<KeyboardPage> keyboardPage_;       // likewise
  std::unique_ptr<MousePage> mousePage_;             // likewise
  std::unique_ptr<ProfileBars> profiles_;            // likewise
  std::unique_ptr<AutoSwitch> auto_;                 // switches through profiles_
  std::unique_ptr<MousepadPage> mousepadPage_;       // likewise
  std::unique_ptr<HeadsetPage> headsetPage_;         // likewise
  std::unique_ptr<DeviceHubImpl> devicesHub_;
  std::unique_ptr<DeviceScanner> scanner_;
  std::unique_ptr<SharedLightEffect> syncEffect_ = std::make_unique<SharedLightEffect>();
  std::unique_ptr<SyncLightingThread> sync_;  // paints with syncEffect_
  std::unique_ptr<MusicLighting> music_;
  std::atomic<bool> scanStopping_{false};
  QPointer<CSetWnd> setWnd_;
  QString updateSettingsFile_;
  QLabel* updateMark_ = nullptr;
};

}  // namespace tr527
