#pragma once
// "ShootControl": the mouse's shooting page. It builds itself from
// "XML/CustomControlXML/ShootControl.ui", edits one bullet of one gun file at a time and
// draws each gun's recoil. The main window routes the page's notifications to Notify; the
// upload and the messages go to the owner through the handlers.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "macros/gun_patterns.h"
#include "ui/notify.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace tr527::ui {

class CRecoilPatternUI;

class CShootControlUI : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kLayoutFile = "XML/CustomControlXML/ShootControl.ui";

  explicit CShootControlUI(QWidget* parent = nullptr);
  bool Loaded() const { return loaded_; }

  // The mouse's user folder and the factory folder, both ending with a separator.
  void SetFolders(const std::string& userFolder, const std::string& factoryFolder);
  // Looks up the controls, then replaces each missing or unparsable gun file by its factory
  // copy. True when every control was found.
  bool InitShootPage();
  bool ControlsFound() const { return found_; }

  void SelectGun(int n);
  void SelectBullet(int n);
  void LoadBullet(int gun, int bullet);
  bool SaveBullet(int gun, int bullet);
  void ResetGun(int gun);
  // False (and the message "shoot_import_refused") when the file is no gun file or would
  // not fit the mouse.
  bool ImportGun(const QString& path);
  bool ExportGun(const QString& path);
  int CurrentGun() const { return gun_; }
  int CurrentBullet() const { return bullet_; }

  // A notification of the page (see the routes); false when it is none of the page's.
  bool Notify(TNotifyUI& msg);

  // "shootdate_save_btn".
  void SetUploadHandler(std::function<void()> upload) { upload_ = std::move(upload); }
  // Bytes the mouse's area holds, for imports.
  void SetAreaSource(std::function<size_t()> area) { area_ = std::move(area); }
  // Text ids of messages for the user.
  void SetMessageHandler(std::function<void(const QString&)> show) { message_ = std::move(show); }

 private:
  template <typename T>
  T* Find(const QString& name) const;
  void ShowDirection(QAbstractButton* check, bool selected, const char* whenOn,
                     const char* whenOff);
  void ShowPattern(int gun);
  void Message(const QString& id);

  bool loaded_ = false;
  bool found_ = false;
  std::optional<macros::GunFiles> files_;
  int gun_ = 0;
  int bullet_ = -1;
  QPointer<QAbstractButton> xCheck_, yCheck_;
  QPointer<QLineEdit> xEdit_, yEdit_, pauseEdit_;
  QPointer<QLabel> index_;
  QPointer<QStackedWidget> images_;
  std::function<void()> upload_;
  std::function<size_t()> area_;
  std::function<void(const QString&)> message_;
};

}  // namespace tr527::ui
