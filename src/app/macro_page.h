#pragma once
// The macro page ("MacroControlItem") of the keyboard and the mouse: the device's macro
// library, one macro's steps with their delays, and the editing operations. Every step
// operation saves the macro file at once; the library model lives in macros/.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "macros/macro_library.h"
#include "macros/macro_steps.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace tr527 {

class CQuilletFamilyDevice;

class MacroPage {
 public:
  MacroPage(QWidget* parent, CQuilletFamilyDevice& device);
  MacroPage(const MacroPage&) = delete;
  MacroPage& operator=(const MacroPage&) = delete;

  QWidget* Widget() const { return root_; }
  // After the library changed: the key page refreshes its macro list.
  void SetLibraryListener(std::function<void()> f) { libraryChanged_ = std::move(f); }
  // Asks the user (text id; true for confirm). Tests replace it.
  void SetAsker(std::function<bool(const char* textId, bool withCancel)> f) { ask_ = std::move(f); }
  // The file dialogs (tests replace them): a path, or empty when cancelled.
  void SetFileChooser(std::function<QString(bool save)> f) { choose_ = std::move(f); }

  // The operations of the page's buttons.
  void AddMacro();
  void DeleteMacro();
  void RenameMacro();
  void ImportMacro();
  void ExportMacro();
  void ShowMacro();
  void SaveMacro();
  void MoveStep(int how);  // -1 up, 1 down, -2 to the top, 2 to the bottom
  void DeleteStep();
  void DeleteAllSteps();
  void InsertSteps(const std::vector<macros::MacroEvent>& steps);
  void InsertMove(macros::MoveDirection direction);

  const macros::MacroLibrary& Library() const { return library_; }
  int SelectedMacro() const;
  int StepCount() const;
  QListWidget* Steps() const { return steps_; }

 private:
  void Build(QWidget* parent);
  void Reload();
  void AddStepRow(int at, const macros::MacroEvent& e);
  macros::MacroEvent StepAt(int row) const;
  void LibraryChanged();

  CQuilletFamilyDevice& device_;
  macros::MacroLibrary library_;
  int fixedDelay_ = macros::kDefaultFixedDelay;
  std::function<void()> libraryChanged_;
  std::function<bool(const char*, bool)> ask_;
  std::function<QString(bool)> choose_;

  QPointer<QWidget> root_;
  QListWidget* names_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  QListWidget* steps_ = nullptr;
  QWidget* actionLayout_ = nullptr;
  QLineEdit* moveEdits_[4] = {};
};

}  // namespace tr527
