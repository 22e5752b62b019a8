/*
 * Edits a copy of the four music styles. SetStyles checks the layout and shows the copy, Notify
 * keeps the copy in step with the tabs, sliders and name edits, and the caller reads Styles()
 * after ShowModal returns 1. While shown, the window follows the DPI and geometry of its screen
 * and reconnects to any screen it moves to. ShowFrame draws the live spectrum. ShowModal spins a
 * local event loop that Finish quits, and closeEvent counts a close as 0.
 */
#include "app/music_wnd.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QVector>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "base/debug_channel.h"
#include "ui/controls/audio_record_ui.h"
#include "ui/monitor_fit.h"
#include "ui/text_catalogue.h"
#include "ui/window_dpi.h"

namespace tr527 {

namespace {

// Slider names in channel order red, green, blue; the index is the position in each style's
// levels.
const char* const kSliders[3] = {"audio_r_slider", "audio_g_slider", "audio_b_slider"};

// Numbered("audio_select_tab", 3) gives "audio_select_tab3".
QString Numbered(const char* prefix, int n) {
  return QString::fromLatin1(prefix) + QString::number(n);
}

// "audio_select_tab3" → 3; 0 when the name is not prefix + 1 to 4.
int NumberAfter(const QString& name, const char* prefix) {
  const QString p = QString::fromLatin1(prefix);
  if (!name.startsWith(p)) return 0;
  bool ok = false;
  // The part after the prefix must parse as a whole number: "audio_edit_name" alone or
  // "audio_edit_namex" fails and gives 0.
  const int n = name.mid(p.size()).toInt(&ok);
  return ok && n >= 1 && n <= 4 ? n : 0;
}

}  // namespace

MusicWnd::MusicWnd(QWidget* parent) : SkinWindow(parent) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setWindowModality(Qt::ApplicationModal);
  setObjectName("MusicWnd");
  setWindowTitle("  ");
  // The size stays fixed; a DPI change only moves the window.
  setFixedSize(kWidth, kHeight);
}

void MusicWnd::SetDpi(int dpi) { dpi_ = ui::CheckedWindowDpi(dpi, "SET_WND DPI SET ERROR"); }

void MusicWnd::OnDpiChanged(int dpi, const QRect& suggested) {
  SetDpi(dpi);
  move(suggested.topLeft());
}

void MusicWnd::FollowScreen(QScreen* screen) {
  if (!screen) return;
  WatchScreen(screen);
  const int dpi = DpiForScreen(*screen);
  if (dpi == dpi_) return;
  // Only a DPI different from the window's leads to a move, and PlaceInside brings the frame into
  // the screen's available area.
  OnDpiChanged(dpi, PlaceInside(frameGeometry(), screen->availableGeometry()));
}

void MusicWnd::WatchScreen(QScreen* screen) {
  // The old connections are dropped first so that only the current screen drives FollowScreen;
  // otherwise each change of screen would add another pair.
  disconnect(screenScale_);
  disconnect(screenSize_);
  screenScale_ = connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                         [this, screen] { FollowScreen(screen); });
  screenSize_ =
      connect(screen, &QScreen::geometryChanged, this, [this, screen] { FollowScreen(screen); });
}

bool MusicWnd::SetStyles(const AudioStyleSet& set) {
  set_ = set;
  if (set_.selected > 3) set_.selected = 0;  // a file's value out of range: the first
  // All four tabs and all three sliders must exist before any control is changed.
  for (int n = 1; n <= 4; ++n) {
    if (!FindControl<QAbstractButton>(Numbered("audio_select_tab", n))) {
      DebugOutput("GetAudioLightInfo control is NULL");
      return false;
    }
  }
  for (const char* name : kSliders) {
    auto* slider = FindControl<QSlider>(name);
    if (!slider) {
      DebugOutput("GetAudioLightInfo control is NULL");
      return false;
    }
    // Levels run from 0 to 9, the same range Notify clamps slider values to.
    slider->setRange(0, 9);
  }
  for (int n = 1; n <= 4; ++n) {
    if (auto* edit = FindControl<QLineEdit>(Numbered("audio_edit_name", n)))
      edit->setText(QString::fromStdString(set_.names[static_cast<size_t>(n - 1)]));
  }
  // The loop above proved this tab exists; with selected at 0 to 3 the name is tab1 to tab4.
  FindControl<QAbstractButton>(Numbered("audio_select_tab", set_.selected + 1))->setChecked(true);
  ShowLevels();
  return true;
}

void MusicWnd::ShowLevels() {
  // Shows the levels of the selected style only; switching tabs calls this again.
  const auto& levels = set_.levels[set_.selected];
  for (int c = 0; c < 3; ++c) {
    if (auto* slider = FindControl<QSlider>(kSliders[c]))
      slider->setValue(levels[static_cast<size_t>(c)]);
  }
}

void MusicWnd::Notify(ui::TNotifyUI& msg) {
  const QString& name = msg.senderName;
  const QString type = msg.sType;
  if (type == QLatin1String(ui::notify_type::kSelectChanged)) {
    const int n = NumberAfter(name, "audio_select_tab");
    // A notification with wParam 0 changes nothing; only a nonzero wParam makes that tab the
    // selected style.
    if (n == 0 || msg.wParam == 0) return;
    set_.selected = static_cast<uint8_t>(n - 1);
    ShowLevels();
  } else if (type == QLatin1String(ui::notify_type::kValueChanged)) {
    for (int c = 0; c < 3; ++c) {
      if (name != QLatin1String(kSliders[c])) continue;
      // The value goes to the currently selected style; 12 is stored as 9 and -1 as 0.
      const int v = std::clamp(static_cast<int>(msg.wParam), 0, 9);
      set_.levels[set_.selected][static_cast<size_t>(c)] = static_cast<uint8_t>(v);
    }
  } else if (type == QLatin1String(ui::notify_type::kKillFocus)) {
    const int n = NumberAfter(name, "audio_edit_name");
    auto* edit = n ? FindControl<QLineEdit>(name) : nullptr;
    if (!edit) return;
    // An emptied name is refilled with the default for its slot ("audio_edit_name1" is slot 0), so
    // no empty name is stored here.
    if (edit->text().isEmpty()) edit->setText(QString::fromStdString(DefaultAudioStyleName(n - 1)));
    set_.names[static_cast<size_t>(n - 1)] = edit->text().toStdString();
  } else if (type == QLatin1String(ui::notify_type::kClick)) {
    if (name == QLatin1String("okbtn")) {
      Finish(1);
    } else if (name == QLatin1String("closebtn")) {
      Finish(0);
    }
  }
}

void MusicWnd::ShowFrame(const SpectrumFrame& frame) {
  auto* view = FindControl<ui::CAudioRecordUI>("audio_spectrum");
  if (!view || !view->isVisible()) return;
  // One bar every second pixel: the lowest bins that fit (entry 0 is always 0).
  const int count = std::clamp(view->width() / 2, 0, static_cast<int>(frame.size()) - 1);
  // A view 300 pixels wide gets 150 bars from bins 1 to 150, or fewer if the frame has fewer bins.
  QVector<int> levels(count);
  // Square-root scale: music sits far below the full 8192, and quiet parts should show.
  for (int i = 0; i < count; ++i) {
    const double v = std::clamp(frame[static_cast<size_t>(i) + 1], 0, 8192) / 8192.0;
    // For example, a bin of 2048 is 0.25, its square root is 0.5, and it is drawn as 4096;
    // anything above 8192 draws full.
    levels[i] = static_cast<int>(std::sqrt(v) * 8192);
  }
  view->SetLevels(levels);
}

void MusicWnd::ShowStatus(const CaptureStatus& status) {
  auto* label = FindControl<QLabel>("audio_capture_state");
  if (!label) return;
  switch (status.state) {
    case CaptureState::kRunning:
      ui::TextCatalogue::SetTextId(label, "music_capture_running");
      break;
    case CaptureState::kNoServer:
      ui::TextCatalogue::SetTextId(label, "music_no_sound_server");
      break;
    case CaptureState::kNoOutput:
      ui::TextCatalogue::SetTextId(label, "music_no_output");
      break;
    // Any other state shows the waiting text.
    default:
      ui::TextCatalogue::SetTextId(label, "music_capture_waiting");
      break;
  }
}

int MusicWnd::ShowModal() {
  result_ = 0;
  done_ = false;
  if (QWidget* p = parentWidget(); p && p->isVisible())
    move(p->geometry().center() - rect().center());
  QEventLoop loop;
  loop_ = &loop;
  show();
  raise();
  activateWindow();
  QMetaObject::Connection moved;
  // Connected after show(), when the window has its native handle and screen.
  if (QWindow* w = windowHandle()) {
    moved = connect(w, &QWindow::screenChanged, this, &MusicWnd::FollowScreen);
    WatchScreen(w->screen());
  }
  if (!done_) loop.exec();
  loop_ = nullptr;
  // All three screen connections end together with the loop, so a hidden window no longer moves.
  disconnect(moved);
  disconnect(screenScale_);
  disconnect(screenSize_);
  hide();
  return result_;
}

void MusicWnd::Finish(int result) {
  result_ = result;
  done_ = true;
  if (loop_) loop_->quit();
}

void MusicWnd::closeEvent(QCloseEvent* event) {
  // A close by the window manager counts as closebtn, giving 0.
  if (!done_) Finish(0);
  SkinWindow::closeEvent(event);
}

}  // namespace tr527
