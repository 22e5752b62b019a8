#pragma once
// CDeviceProfileUI ("DeviceProfile"): the profile bar of one device. The selector
// "device_profile_combo" shows the family's profiles; the name edit
// "device_profile_name_edit" with "device_profile_edit_save_btn" renames the selected one;
// "profile_fun_spread_btn" opens the panel "profile_menu_layout" with the buttons
// "device_add_btn", "device_copy_btn", "device_sub_btn", "device_import_btn",
// "device_export_btn" and "device_reset_btn". The buttons only notify: the main window
// asks the user and then calls the operations below, which work on the profile list.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>

#include "profiles/profile_list.h"

class QComboBox;
class QLineEdit;

namespace tr527::ui {

class CDeviceProfileUI : public QWidget {
  Q_OBJECT
 public:
  explicit CDeviceProfileUI(QWidget* parent = nullptr);
  ~CDeviceProfileUI() override;

  void SetDeviceKind(int kind) { kind_ = kind; }
  int DeviceKind() const { return kind_; }
  // userFolder ends with '/'.
  void SetProfileFolders(const std::string& userFolder, const std::string& factoryProfilePath);
  // Loads (or makes) the list and selects the profile it names.
  void InitProfileList();

  // Selects entry index and records it as the profile to open next.
  void SelectProfile(int index, bool takeFocus);
  int GetSelectedIndex() const;
  std::string GetCurrentProfileId() const;
  QString GetNameEditText() const;
  void SetNameEditText(const QString& text);

  ProfileResult CreateProfile();
  ProfileResult CopyProfile();
  // The entry before the deleted one (or the first) is selected afterwards.
  ProfileResult DeleteProfile();
  ProfileResult ResetProfile();
  // 1 done, 0 name already used, 2 name blank.
  int RenameProfile(const QString& name);
  ProfileResult ImportProfile(const QString& path);
  ProfileResult ExportProfile(const QString& path);
  int GetProfileCount();
  std::string GetProfilePathAt(int index) const;
  // The list as the file has it now, with the entry of `id` selected (a device reloaded it).
  void ShowProfile(const std::string& id);
  // True once after InitProfileList rebuilt a list file that did not parse.
  bool TakeRebuildNotice();

  void ShowProfileMenu(bool shown);
  bool IsProfileMenuShown() const;

  const ProfileList* List() const { return list_.get(); }

 private:
  void Fill();
  void ShowSelection();

  int kind_ = 0;
  std::unique_ptr<ProfileList> list_;
  QPointer<QComboBox> combo_;
  QPointer<QLineEdit> nameEdit_;
  QPointer<QWidget> menu_;
};

// The function tabs of the window under `root` for a device kind: tabs the family does not
// have are hidden, the others shown.
void ShowFunctionTabsFor(QWidget* root, int kind);
// Checks tab `number` (0-7, in the bar's numbering) and unchecks the others; any other
// number unchecks all. Nothing happens unless all eight exist.
void SelectPageTab(QWidget* root, int number);

}  // namespace tr527::ui
