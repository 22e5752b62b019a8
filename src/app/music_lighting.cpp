/*
 * Links the audio capture thread to the UI. Capture callbacks are posted to this object's thread,
 * where each frame becomes band values and, when MusicBands says so, goes to the hub's selected
 * keyboard. The last frame and the capture status are kept so that a styles window opened later
 * starts from them. OpenStylesWindow runs that window modally and relays frames and status to it
 * through signals while it is open.
 */
#include "app/music_lighting.h"

#include "app/music_wnd.h"
#include "base/debug_channel.h"
#include "devices/device_hub.h"

namespace tr527 {

MusicLighting::MusicLighting(std::unique_ptr<AudioCapture> capture, std::function<DeviceHub*()> hub,
                             AudioStyleStore styles, QObject* parent)
    : QObject(parent),
      capture_(std::move(capture)),
      hub_(std::move(hub)),
      styles_(std::move(styles)) {}

// Capture stops before the members go, so no callback runs against a half-destroyed object.
MusicLighting::~MusicLighting() { StopCapture(); }

void MusicLighting::StartCapture() {
  if (!capture_ || capture_->Running()) return;
  if (capture_->Start(this)) DebugOutput("1123123dadwe");
}

void MusicLighting::StopCapture() {
  if (capture_) capture_->Stop();
}

void MusicLighting::OnSpectrumFrame(const SpectrumFrame& frame) {
  // Capture thread: the frame travels by value; the UI thread owns everything it touches.
  QMetaObject::invokeMethod(
      this, [this, frame] { OnFrame(frame); }, Qt::QueuedConnection);
}

void MusicLighting::OnCaptureStatus(const CaptureStatus& status) {
  // The status is copied into the lambda; it is stored and announced only on the UI thread.
  QMetaObject::invokeMethod(
      this,
      [this, status] {
        status_ = status;
        emit statusChanged(status);
      },
      Qt::QueuedConnection);
}

void MusicLighting::OnFrame(const SpectrumFrame& frame) {
  lastFrame_ = frame;
  DeviceHub* hub = hub_ ? hub_() : nullptr;
  // The row count is 0 when there is no hub.
  const int rows = hub ? hub->ConnectedKeyboardRows() : 0;
  // The hub feeds only a keyboard whose entry is selected; the bands cannot tell.
  if (bands_.OnSpectrumFrame(frame, rows, hub != nullptr, feed_))
    hub->FeedSpectrumToSelectedKeyboard(feed_.data(), static_cast<int>(feed_.size()));
  // The frame signal goes out only while a styles window is open.
  if (window_) emit frameShown(frame);
}

int MusicLighting::OpenStylesWindow(QWidget* owner, int dpi) {
  if (window_) return -1;
  MusicWnd wnd(owner);
  if (!wnd.Create("music.xml")) {
    DebugOutput("music.xml cannot be loaded");
    return -1;
  }
  // window_ points at a stack object and is reset before wnd leaves scope; the QPointer would also
  // clear itself if the window were destroyed.
  window_ = &wnd;
  wnd.SetDpi(dpi);
  wnd.SetStyles(ReadAudioStyles());
  wnd.ShowStatus(status_);
  wnd.ShowFrame(lastFrame_);
  // Both connections end when wnd is destroyed at the end of this call.
  connect(this, &MusicLighting::frameShown, &wnd, &MusicWnd::ShowFrame);
  connect(this, &MusicLighting::statusChanged, &wnd, &MusicWnd::ShowStatus);
  const int result = wnd.ShowModal();
  window_ = nullptr;
  // Closing without OK leaves the stored styles and the file untouched.
  if (result == 1) {
    StoreAudioStyles(wnd.Styles());
    SaveAudioFile();
  }
  return result;
}

}  // namespace tr527
