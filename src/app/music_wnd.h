#pragma once
// The music-style window ("music.xml"): four named styles with a red, a green and a blue
// level each, and the live spectrum of what the computer plays.

#include "lighting/audio_capture.h"
#include "profiles/audio_styles.h"
#include "ui/skin_window.h"

class QEventLoop;
class QScreen;

namespace tr527 {

class MusicWnd : public ui::SkinWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 369;
  static constexpr int kHeight = 276;

  explicit MusicWnd(QWidget* parent = nullptr);

  void SetDpi(int dpi);
  int Dpi() const { return dpi_; }
  // The monitor's scale changed: the new DPI (checked as SetDpi does) and the window moved
  // to `suggested`, its size kept.
  void OnDpiChanged(int dpi, const QRect& suggested);
  // The window is on `screen` now, or its scale or size changed: a DPI other than the
  // window's moves it inside the screen's free area. Followed while the window is shown.
  void FollowScreen(QScreen* screen);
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
  void WatchScreen(QScreen* screen);
  void Finish(int result);

  AudioStyleSet set_;
  int dpi_ = 96;
  int result_ = 0;
  bool done_ = false;
  QEventLoop* loop_ = nullptr;
  QMetaObject::Connection screenScale_;
  QMetaObject::Connection screenSize_;
};

}  // namespace tr527
