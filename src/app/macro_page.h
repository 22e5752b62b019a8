#pragma once
// The macro page ("MacroControlItem") of the keyboard and the mouse: the device's macro
// library, one macro's steps with their delays, and the editing operations. Every step
// operation saves the macro file at once; the library model lives in macros/.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "macros/macro_library.h"
#include "macros/macro_recorder.h"
#include "macros/macro_steps.h"

class QCheckBox;
class QLabel;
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

  // Recording. `recordingChanged` hears when a recording starts and ends (the device
  // selector follows it). Without a capture nothing can be recorded.
  void SetCapture(macros::CDeviceHook* hook, std::function<void(bool)> recordingChanged) {
    hook_ = hook;
    recordingChanged_ = std::move(recordingChanged);
  }
  // The record button (capture mode 4) and the action menu's record items (8, 16, 32). A
  // capture that cannot start is reported and leaves the page as it was: false.
  bool StartRecording(int captureMode, macros::RecordingMode mode);
  // The stop button, and every other end of a recording: unlock, stop, save.
  void StopRecording();
  bool Recording() const { return recording_; }
  // A message of the capture (main window routing).
  void OnHookMessage(const macros::HookMessage& m);
  // The action menu's items ("redio_previous_record_time" ...); false for other names.
  bool OnMenuItem(const QString& item);
  int FixedDelay() const { return fixedDelay_; }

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
  void BuildRecordBar(QWidget* parent, QLayout* layout);
  void LockForRecording(bool on);
  void ApplyRecordEdit(const macros::RecordEdit& edit);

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
  QList<QWidget*> lockedWhileRecording_;

  macros::MacroRecorder recorder_;
  macros::CDeviceHook* hook_ = nullptr;
  std::function<void(bool)> recordingChanged_;
  bool recording_ = false;
  QPushButton* startButton_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QCheckBox* fixedCheck_ = nullptr;
  QLineEdit* fixedEdit_ = nullptr;
  QLabel* indicator_ = nullptr;
};

}  // namespace tr527
