#pragma once
// The music-style window ("music.xml"): four named styles with a red, a green and a blue
// level each, and the live spectrum of what the computer plays.

#include "lighting/audio_capture.h"
#include "profiles/audio_styles.h"
#include "ui/skin_window.h"

class QEventLoop;

namespace tr527 {

class MusicWnd : public ui::SkinWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 369;
  static constexpr int kHeight = 276;

  explicit MusicWnd(QWidget* parent = nullptr);

  void SetDpi(int dpi);
  int Dpi() const { return dpi_; }
  // The styles shown; false (and "GetAudioLightInfo control is NULL") when the layout
  // lacks an option or a slider.
  bool SetStyles(const AudioStyleSet& set);
  const AudioStyleSet& Styles() const { return set_; }
  // Runs until closed: 1 for "okbtn", 0 for "closebtn" or the window manager.
  int ShowModal();
  void Notify(ui::TNotifyUI& msg) override;

 public slots:
  void ShowFrame(const tr527::SpectrumFrame& frame);
  void ShowStatus(const tr527::CaptureStatus& status);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowLevels();
  void Finish(int result);

  AudioStyleSet set_;
  int dpi_ = 96;
  int result_ = 0;
  bool done_ = false;
  QEventLoop* loop_ = nullptr;
};

}  // namespace tr527
