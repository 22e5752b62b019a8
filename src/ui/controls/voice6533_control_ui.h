#pragma once
// The headset's audio page: microphone and monitoring, the equaliser's choices, ten band
// sliders with a response curve, and the custom settings. No audio logic: it shows and reads
// its controls (looked up by name once its layout is in place) for the headset.

#include <QPointer>
#include <QWidget>
#include <array>

#include "audio/headset_audio_views.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace tr527 {

class EqCurveView;

class CVoice6533ControlUI : public QWidget, public audio::Voice6533View {
  Q_OBJECT
 public:
  explicit CVoice6533ControlUI(QWidget* parent = nullptr);

  // The page's layout, loaded from "XML/CustomControlXML/Voice6533Control.ui".
  void SetContent(QWidget* content);
  void SetDeviceKind(int kind) { kind_ = kind; }
  int DeviceKind() const { return kind_; }
  int ShownEqChoice() const { return eqShown_; }
  // The band values as the curve draws them.
  std::array<int, 10> CurveBands() const;

  void ShowEqChoice(int n) override;
  void EnableCustomEq(bool on) override;
  void ShowBand(int i, int value) override;
  int ReadBand(int i) const override;
  void ShowMicOn(bool on) override;
  void ShowMonitorOn(bool on) override;
  void ShowMicLevel(int value) override;
  int ReadMicLevel() const override;
  void ShowMonitorLevel(int value) override;
  int ReadMonitorLevel() const override;
  void ShowCustomName(const std::string& text) override;
  std::string ReadCustomName() const override;
  void AddCustomName(const std::string& text) override;
  void SelectCustomName(int k) override;
  int CustomNameIndex() const override;
  int CustomNameCount() const override;
  std::string CustomNameAt(int k) const override;
  void RemoveCustomName(int k) override;
  void ClearCustomNames() override;
  void ShowAudioUnavailable(bool unavailable) override;

  // A slider moved by the user: its value label and the curve follow.
  void FollowSliders();

 private:
  template <typename T>
  T* Find(const QString& name) const;
  void SetChecked(QAbstractButton* b, bool on);
  void ShowLevelLabel(const char* label, int value);

  int kind_ = 0;
  int eqShown_ = 0;
  QPointer<QWidget> content_;
  EqCurveView* curve_ = nullptr;
};

}  // namespace tr527
