/*
 * Defines the message a control sends to its window's handler: a type from notify_type, the
 * sender's object name and a guarded pointer to it, and two integer parameters whose meaning
 * depends on the type. A handler implements INotifyUI::Notify and receives the message by
 * non-const reference.
 */
#pragma once
// A toolkit notification: its type, the sending control (by name) and two parameters.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

namespace tr527::ui {

// The notification types the program handles.
namespace notify_type {
inline constexpr const char* kClick = "click";
inline constexpr const char* kSelectChanged = "selectchanged";
inline constexpr const char* kItemSelect = "itemselect";
inline constexpr const char* kItemClick = "itemclick";
inline constexpr const char* kItemActivate = "itemactivate";
inline constexpr const char* kValueChanged = "valuechanged";
inline constexpr const char* kMoveValueChanged = "movevaluechanged";
inline constexpr const char* kTextChanged = "textchanged";
inline constexpr const char* kKillFocus = "killfocus";
inline constexpr const char* kSetFocus = "setfocus";
inline constexpr const char* kReturn = "return";
inline constexpr const char* kWindowInit = "windowinit";
inline constexpr const char* kTimer = "timer";
inline constexpr const char* kMenu = "menu";
inline constexpr const char* kColorChanged = "colorchanged";
inline constexpr const char* kMouseEnter = "msenter";
inline constexpr const char* kMouseLeave = "msleave";
inline constexpr const char* kDoubleClick = "dbclick";
}  // namespace notify_type

struct TNotifyUI {
  QString sType;
  QString senderName;
  // A QPointer reads as null once the sender is destroyed, so a handler that keeps the message
  // must check it before use.
  QPointer<QWidget> pSender;
  // For a combo box's itemselect, the pump puts the new index here and the previous index in
  // lParam.
  std::intptr_t wParam = 0;
  std::intptr_t lParam = 0;
};

class INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

}  // namespace tr527::ui
