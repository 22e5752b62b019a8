#include "app/window_input_source.h"

#include <linux/input-event-codes.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include "macros/device_hook.h"

namespace tr527 {

namespace {

// Qt keys to Linux input codes, for platforms that give no native code (offscreen, tests).
// Left and right modifiers are one Qt key: the left one stands for both.
int EvdevOfQtKey(int key) {
  if (key >= Qt::Key_F1 && key <= Qt::Key_F10) return KEY_F1 + (key - Qt::Key_F1);
  if (key >= Qt::Key_1 && key <= Qt::Key_9) return KEY_1 + (key - Qt::Key_1);
  static constexpr int kLetters[] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                                     KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                                     KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return kLetters[key - Qt::Key_A];
  static constexpr std::pair<int, int> kOthers[] = {
      {Qt::Key_0, KEY_0},
      {Qt::Key_F11, KEY_F11},
      {Qt::Key_F12, KEY_F12},
      {Qt::Key_Escape, KEY_ESC},
      {Qt::Key_Minus, KEY_MINUS},
      {Qt::Key_Equal, KEY_EQUAL},
      {Qt::Key_Backspace, KEY_BACKSPACE},
      {Qt::Key_Tab, KEY_TAB},
      {Qt::Key_BracketLeft, KEY_LEFTBRACE},
      {Qt::Key_BracketRight, KEY_RIGHTBRACE},
      {Qt::Key_Return, KEY_ENTER},
      {Qt::Key_Enter, KEY_KPENTER},
      {Qt::Key_Control, KEY_LEFTCTRL},
      {Qt::Key_Semicolon, KEY_SEMICOLON},
      {Qt::Key_Apostrophe, KEY_APOSTROPHE},
      {Qt::Key_QuoteLeft, KEY_GRAVE},
      {Qt::Key_Shift, KEY_LEFTSHIFT},
      {Qt::Key_Backslash, KEY_BACKSLASH},
      {Qt::Key_Comma, KEY_COMMA},
      {Qt::Key_Period, KEY_DOT},
      {Qt::Key_Slash, KEY_SLASH},
      {Qt::Key_Alt, KEY_LEFTALT},
      {Qt::Key_Space, KEY_SPACE},
      {Qt::Key_CapsLock, KEY_CAPSLOCK},
      {Qt::Key_NumLock, KEY_NUMLOCK},
      {Qt::Key_ScrollLock, KEY_SCROLLLOCK},
      {Qt::Key_Print, KEY_SYSRQ},
      {Qt::Key_Pause, KEY_PAUSE},
      {Qt::Key_Home, KEY_HOME},
      {Qt::Key_Up, KEY_UP},
      {Qt::Key_PageUp, KEY_PAGEUP},
      {Qt::Key_Left, KEY_LEFT},
      {Qt::Key_Right, KEY_RIGHT},
      {Qt::Key_End, KEY_END},
      {Qt::Key_Down, KEY_DOWN},
      {Qt::Key_PageDown, KEY_PAGEDOWN},
      {Qt::Key_Insert, KEY_INSERT},
      {Qt::Key_Delete, KEY_DELETE},
      {Qt::Key_Meta, KEY_LEFTMETA},
      {Qt::Key_Menu, KEY_COMPOSE},
  };
  for (const auto& [qt, code] : kOthers)
    if (qt == key) return code;
  return -1;
}

std::optional<macros::MouseButton> ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return macros::MouseButton::kLeft;
    case Qt::RightButton:
      return macros::MouseButton::kRight;
    case Qt::MiddleButton:
      return macros::MouseButton::kMiddle;
    case Qt::BackButton:
      return macros::MouseButton::kBack;
    case Qt::ForwardButton:
      return macros::MouseButton::kForward;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<keys::ScanCode> ScanOfKeyEvent(int qtKey, quint32 nativeScanCode) {
  if (nativeScanCode != 0) return keys::ScanFromX11Keycode(static_cast<int>(nativeScanCode));
  const int code = EvdevOfQtKey(qtKey);
  return code < 0 ? std::nullopt : keys::ScanFromEvdev(code);
}

bool WindowInputSource::Start(Sink sink, std::string* error) {
  if (!QCoreApplication::instance()) {
    if (error) *error = "no application";
    return false;
  }
  Stop();
  sink_ = std::move(sink);
  QCoreApplication::instance()->installEventFilter(this);
  running_ = true;
  return true;
}

void WindowInputSource::Stop() {
  if (!running_) return;
  running_ = false;
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  sink_ = nullptr;
}

bool WindowInputSource::eventFilter(QObject* watched, QEvent* event) {
  // Input reaches a window first and its widgets after: seen once, at the window.
  if (!running_ || !watched->isWindowType()) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* k = static_cast<QKeyEvent*>(event);
      macros::InputEvent e;
      e.kind = macros::InputKind::kKey;
      e.down = event->type() == QEvent::KeyPress;
      e.timeMs = macros::SteadyMs();
      const auto scan = ScanOfKeyEvent(k->key(), k->nativeScanCode());
      if (scan) e.key = *scan;
      if (scan && !k->isAutoRepeat() && sink_) sink_(e);
      return !scan || !macros::PassesToSystem(e);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(event);
      const auto button = ButtonOf(m->button());
      if (!button || !sink_) return false;
      macros::InputEvent e;
      e.kind = macros::InputKind::kButton;
      e.button = *button;
      e.down = event->type() == QEvent::MouseButtonPress;
      e.timeMs = macros::SteadyMs();
      const qreal ratio = static_cast<QWindow*>(watched)->devicePixelRatio();
      e.hasPosition = true;
      e.x = qRound(m->globalPosition().x() * ratio);
      e.y = qRound(m->globalPosition().y() * ratio);
      sink_(e);
      return false;
    }
    default:
      return false;
  }
}

}  // namespace tr527
