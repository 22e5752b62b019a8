#pragma once
// "auto_profile_panel", under a device's profile bar: the programs that put the device on
// the profile the bar selects ("auto_program_list"), added by executable path or from the
// running programs (the menu of "auto_add_btn") and removed ("auto_remove_btn");
// "auto_default_check" marks that profile as the desktop default; "auto_mode_label" says
// how the program in front is found, or that switching is paused.

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

namespace tr527 {

class AutoSwitch;
class CQuilletFamilyDevice;
namespace ui {
class CDeviceProfileUI;
}

class AutoProfilePanel : public QWidget {
  Q_OBJECT
 public:
  AutoProfilePanel(AutoSwitch& autoSwitch, CQuilletFamilyDevice& device, ui::CDeviceProfileUI& bar,
                   QWidget* parent = nullptr);

  // Binds `program` (an executable path) to the profile the bar selects.
  bool AddProgram(const QString& program);
  void RemoveSelected();
  void SetDefault(bool on);
  // The menu the add button opens: "auto_add_file", then the running programs.
  QMenu* RunningMenu();
  // The file dialog for an executable.
  void ChooseFile();
  void Refresh();

 private:
  std::string SelectedProfile() const;

  AutoSwitch& auto_;
  CQuilletFamilyDevice& device_;
  QPointer<ui::CDeviceProfileUI> bar_;
  QListWidget* list_ = nullptr;
  QPushButton* remove_ = nullptr;
  QCheckBox* default_ = nullptr;
  QLabel* mode_ = nullptr;
  QMenu* menu_ = nullptr;
};

}  // namespace tr527
