#pragma once
// The key page ("KeySetControlItem") of the keyboard and the mouse: the function of the
// selected key, edited with the controls of its kind, stored in the profile at once and
// written to the device with "key_butt_prosave". The encoding lives in macros/; this class
// copies control values in and out.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "macros/device_hook.h"
#include "macros/key_assignment_codec.h"
#include "profiles/key_record.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace tr527 {

class CQuilletFamilyDevice;

class KeySetPage {
 public:
  // deviceKind 1 keyboard, 2 mouse. With `ownKeyList` the page shows a list of the device's
  // keys to choose from (the mouse, whose page has no key pictures).
  KeySetPage(QWidget* parent, CQuilletFamilyDevice& device, int deviceKind, bool ownKeyList);
  KeySetPage(const KeySetPage&) = delete;
  KeySetPage& operator=(const KeySetPage&) = delete;

  QWidget* Widget() const { return root_; }
  // The key the device page selected: shown and decoded.
  void SelectKey(int index);
  int SelectedKey() const { return key_; }
  // The macro combo follows the library.
  void FillMacroNames(const std::vector<std::string>& names);
  // The labels of every key, for the key pictures or the key list.
  std::vector<std::string> KeyLabels();
  // Called after a key changed, with the labels of every key.
  void SetRelabelListener(std::function<void()> f) { relabel_ = std::move(f); }
  // Writes keys and macros to the device (the page's upload button).
  void Upload();
  // The message box (tests replace it).
  void SetMessenger(std::function<void(const QString& textId, int number)> f) {
    message_ = std::move(f);
  }
  QString StatusText() const;
  // The input capture the keyboard field uses while it has focus (without one, the field
  // takes the keys typed into it).
  void SetCapture(macros::CDeviceHook* hook) { hook_ = hook; }
  // A key the capture reports (main window routing).
  void OnHookMessage(const macros::HookMessage& m);

 private:
  void Build(QWidget* parent, bool ownKeyList);
  void ToControls();
  void FromControls();
  void Apply();
  void ShowKind(int kind);
  void SetButtonsEnabled(bool on);
  void Captured(const keys::ScanCode& s);
  void CaptureFocus(bool in);
  std::string Translate(const std::string& id) const;

  CQuilletFamilyDevice& device_;
  int kind_;
  int key_ = -1;
  KeyAssignment current_{};
  KeyAssignment default_{};
  keys::KeySetControls c_;
  bool showing_ = false;
  std::vector<std::string> macroNames_;
  std::function<void()> relabel_;
  std::function<void(const QString&, int)> message_;
  macros::CDeviceHook* hook_ = nullptr;

  QPointer<QWidget> root_;
  QComboBox* keyList_ = nullptr;
  QWidget* layout_ = nullptr;  // "keyset_layout"
  QComboBox* function_ = nullptr;
  QStackedWidget* tabs_ = nullptr;
  QComboBox* mouseKey_ = nullptr;
  QComboBox* swing_ = nullptr;
  QLineEdit *swingNum_ = nullptr, *swingDelay_ = nullptr, *swingSpeed_ = nullptr;
  QComboBox* wheel_ = nullptr;
  QLineEdit *wheelNum_ = nullptr, *wheelDelay_ = nullptr, *wheelSpeed_ = nullptr;
  QComboBox* dpi_ = nullptr;
  QLineEdit *fireInterval_ = nullptr, *fireNum_ = nullptr;
  QLineEdit* keyText_ = nullptr;
  QRadioButton* modifiers_[keys::kModifierOptions] = {};
  QComboBox *media_ = nullptr, *system_ = nullptr, *macro_ = nullptr, *macroMode_ = nullptr;
  QWidget* cycleLayout_ = nullptr;
  QLineEdit* cycle_ = nullptr;
  QComboBox *gun_ = nullptr, *shortcut_ = nullptr;
  QPushButton *save_ = nullptr, *cancel_ = nullptr, *upload_ = nullptr, *default_btn_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* hint_ = nullptr;
};

}  // namespace tr527
