#pragma once
// The main window's music lighting: starts the capture of the default output once, turns
// each spectrum frame into the keyboard's band values on the UI thread, keeps the music
// styles of "AudioFile.json" and opens the music-style window, which shows the live
// spectrum while it is open.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "app/music_wnd.h"
#include "lighting/audio_capture.h"
#include "lighting/music_bands.h"
#include "profiles/audio_styles.h"

namespace tr527 {

class DeviceHub;

class MusicLighting : public QObject, private AudioCaptureEvents {
  Q_OBJECT
 public:
  // `hub` gives the devices of the moment (nullptr while there are none).
  MusicLighting(std::unique_ptr<AudioCapture> capture, std::function<DeviceHub*()> hub,
                AudioStyleStore styles, QObject* parent = nullptr);
  ~MusicLighting() override;

  // Once; later calls change nothing while the capture runs.
  void StartCapture();
  // Joins the capture thread; no frame arrives afterwards.
  void StopCapture();
  CaptureStatus Status() const { return status_; }

  // One frame on the UI thread: band values, every third frame the selected keyboard.
  void OnFrame(const SpectrumFrame& frame);
  const MusicBands& Bands() const { return bands_; }
  const SpectrumFrame& LastFrame() const { return lastFrame_; }

  void LoadAudioStyles() { styles_.Load(); }
  void ResetAudioStyles() { styles_.Reset(); }
  AudioStyleSet ReadAudioStyles() const { return styles_.Read(); }
  void StoreAudioStyles(const AudioStyleSet& set) { styles_.Store(set); }
  bool SaveAudioFile() { return styles_.Save(); }
  // "music_setting_btn": the music-style window, modal; nothing while one is open. OK stores
  // and saves its styles. Returns the window's result (1 OK, 0 closed, -1 not opened).
  int OpenStylesWindow(QWidget* owner, int dpi);
  MusicWnd* OpenWindow() const { return window_; }

 signals:
  void frameShown(const SpectrumFrame& frame);
  void statusChanged(const tr527::CaptureStatus& status);

 private:
  void OnSpectrumFrame(const SpectrumFrame& frame) override;
  void OnCaptureStatus(const CaptureStatus& status) override;

  std::unique_ptr<AudioCapture> capture_;
  std::function<DeviceHub*()> hub_;
  AudioStyleStore styles_;
  MusicBands bands_;
  SpectrumFrame lastFrame_{};
  SpectrumFrame feed_{};
  CaptureStatus status_;
  QPointer<MusicWnd> window_;
};

}  // namespace tr527
