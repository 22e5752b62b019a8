#pragma once
// The headset's voice changer page: the on switch and the four voices. It shows and reads its
// controls for the headset; the headset does the work.

#include <QPointer>
#include <QWidget>

#include "audio/headset_audio_views.h"

class QAbstractButton;

namespace tr527 {

class CMagicControlUI : public QWidget, public audio::MagicView {
  Q_OBJECT
 public:
  explicit CMagicControlUI(QWidget* parent = nullptr);

  // The page's layout, loaded from "XML/CustomControlXML/MagicControl.ui".
  void SetContent(QWidget* content);
  void SetDeviceKind(int kind) { kind_ = kind; }
  int ShownVoice() const { return voiceShown_; }

  void ShowVoiceChangerOn(bool on) override;
  void EnableVoices(bool on) override;
  bool ReadVoiceChangerOn() const override;
  void ShowVoice(int n) override;
  void ShowVoiceChangerUnavailable(bool unavailable) override;

 private:
  template <typename T>
  T* Find(const QString& name) const;
  void SetChecked(QAbstractButton* b, bool on);

  int kind_ = 0;
  int voiceShown_ = 0;
  QPointer<QWidget> content_;
};

}  // namespace tr527
