/*
 * Turns Qt signals and events into toolkit notifications. Attach marks a root widget with a
 * property that points at the pump, then wires each widget under it once. Wire connects signals
 * according to the kind of control and installs the pump as an event filter. Every path ends in
 * Send, which packs a TNotifyUI for the single listener. ForWidget walks up the parents to the
 * nearest marked widget, so SendNotify works from any widget of an attached tree. Timers are kept
 * per control and id, and they are removed when their control is destroyed.
 */
#include "ui/notify_pump.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

namespace tr527::ui {
namespace {

// Stored on the root only; ForWidget finds it by walking up from any descendant.
constexpr const char* kPumpProperty = "tr527NotifyPump";
// Marks a widget as wired, so calling Attach again adds no duplicate connections.
constexpr const char* kWiredProperty = "tr527NotifyWired";
// A flag set by a user action and consumed by the next valueChanged of that slider.
constexpr const char* kSliderUserAction = "tr527SliderUserAction";
// The index shown when the user began interacting; it is reported as the old index in itemselect.
constexpr const char* kComboUserStart = "tr527ComboUserStart";

}  // namespace

NotifyPump::NotifyPump(INotifyUI* listener, QObject* parent)
    : QObject(parent), listener_(listener) {}

NotifyPump::~NotifyPump() {
  // Timers have no parent and are owned through the hash; those already taken by KillTimer are not
  // in it.
  for (QTimer* t : std::as_const(timers_)) delete t;
}

NotifyPump* NotifyPump::ForWidget(const QWidget* widget) {
  // The widget itself is checked first, so a nested tree with its own pump is served by that pump
  // and not by an outer one.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant v = w->property(kPumpProperty);
    if (v.isValid()) return static_cast<NotifyPump*>(v.value<QObject*>());
  }
  return nullptr;
}

bool SendNotify(QWidget* sender, const QString& type, std::intptr_t wParam, std::intptr_t lParam) {
  NotifyPump* pump = NotifyPump::ForWidget(sender);
  if (!pump) return false;
  pump->Send(sender, type, wParam, lParam);
  return true;
}

void NotifyPump::Send(QWidget* sender, const QString& type, std::intptr_t wParam,
                      std::intptr_t lParam) {
  // Without a listener the notification is dropped and nothing reports it.
  if (!listener_) return;
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = sender;
  msg.senderName = sender ? sender->objectName() : QString();
  msg.wParam = wParam;
  msg.lParam = lParam;
  listener_->Notify(msg);
}

void NotifyPump::Attach(QWidget* root) {
  if (!root) return;
  root->setProperty(kPumpProperty, QVariant::fromValue<QObject*>(this));
  Wire(root);
  // findChildren searches recursively, so grandchildren are wired too; widgets added later need
  // another Attach.
  const auto children = root->findChildren<QWidget*>();
  for (QWidget* w : children) Wire(w);
}

void NotifyPump::Wire(QWidget* w) {
  if (w->property(kWiredProperty).toBool()) return;
  w->setProperty(kWiredProperty, true);

  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    connect(button, &QAbstractButton::clicked, this,
            [this, button] { Send(button, notify_type::kClick); });
    connect(button, &QAbstractButton::toggled, this, [this, button](bool on) {
      // Only checkable buttons report selectchanged: wParam is 1 when checked and 0 when
      // unchecked.
      if (button->isCheckable()) Send(button, notify_type::kSelectChanged, on ? 1 : 0);
    });
    // The filter supplies msenter and msleave for buttons.
    button->installEventFilter(this);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // Only the user's choice is reported: filling, clearing or setting the index from the
    // program is not. The old index is the one shown when the user began (eventFilter).
    combo->setProperty(kComboUserStart, combo->currentIndex());
    // activated comes only from the user. Example: the combo shows 2 when the user starts and
    // picks 5, so itemselect(5, 2) is sent and 5 is stored; picking 2 again later would send
    // itemselect(2, 5).
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
      const int old = combo->property(kComboUserStart).toInt();
      if (index == old) return;
      combo->setProperty(kComboUserStart, index);
      Send(combo, notify_type::kItemSelect, index, old);
    });
    combo->installEventFilter(this);
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
    // Drags report "movevaluechanged" and one "valuechanged" on release; clicks, wheel and
    // keys report "valuechanged". Values set by the program report nothing.
    // The position already holds the action's result: an action that leaves the value as
    // it is (a step at the end of the range) raises no flag that a later program change
    // would find.
    connect(slider, &QAbstractSlider::actionTriggered, this, [slider](int action) {
      // SliderMove is left out because drags are reported through isSliderDown. Example: at the
      // maximum of 100, a single-step add leaves the position at 100, which equals the value, so
      // no flag is set.
      if (action != QAbstractSlider::SliderMove && slider->sliderPosition() != slider->value())
        slider->setProperty(kSliderUserAction, true);
    });
    connect(slider, &QAbstractSlider::valueChanged, this, [this, slider](int value) {
      if (slider->isSliderDown()) {
        Send(slider, notify_type::kMoveValueChanged, value);
      } else if (slider->property(kSliderUserAction).toBool()) {
        // The flag is cleared before sending, so a handler that sets the value itself gets no
        // second report.
        slider->setProperty(kSliderUserAction, false);
        Send(slider, notify_type::kValueChanged, value);
      }
    });
    // Sent on every release with the final value, even when the drag ended where it began.
    connect(slider, &QAbstractSlider::sliderReleased, this,
            [this, slider] { Send(slider, notify_type::kValueChanged, slider->value()); });
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    connect(edit, &QLineEdit::returnPressed, this,
            [this, edit] { Send(edit, notify_type::kReturn); });
    // textEdited is not emitted for setText, so text set by the program is not reported.
    connect(edit, &QLineEdit::textEdited, this,
            [this, edit] { Send(edit, notify_type::kTextChanged); });
    edit->installEventFilter(this);
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) {
      Send(list, notify_type::kItemClick, list->row(item));
    });
    connect(list, &QListWidget::itemActivated, this, [this, list](QListWidgetItem* item) {
      Send(list, notify_type::kItemActivate, list->row(item));
    });
    // Unlike the combo box, this signal also fires for changes made by the program, and it gives
    // -1 when no row is current.
    connect(list, &QListWidget::currentRowChanged, this,
            [this, list](int row) { Send(list, notify_type::kItemSelect, row); });
  }
}

bool NotifyPump::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  if (w) {
    switch (event->type()) {
      case QEvent::Enter:
        Send(w, notify_type::kMouseEnter);
        break;
      case QEvent::Leave:
        Send(w, notify_type::kMouseLeave);
        break;
      case QEvent::FocusIn:
        // Focus changes are reported only for line edits; other filtered widgets ignore them.
        if (qobject_cast<QLineEdit*>(w)) Send(w, notify_type::kSetFocus);
        break;
      case QEvent::FocusOut:
        // Every loss of focus, changed text or not; a context menu only lends it.
        if (qobject_cast<QLineEdit*>(w) &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
          Send(w, notify_type::kKillFocus);
        break;
      case QEvent::MouseButtonPress:
      case QEvent::KeyPress:
      case QEvent::Wheel:
        // The index is recorded before the event reaches the combo, so a wheel step or key that
        // changes it still sees the earlier value in the activated handler.
        if (auto* combo = qobject_cast<QComboBox*>(w))
          combo->setProperty(kComboUserStart, combo->currentIndex());
        break;
      default:
        break;
    }
  }
  // The base returns false, so every event still reaches its widget.
  return QObject::eventFilter(watched, event);
}

bool NotifyPump::SetTimer(QWidget* control, int id, int periodMs) {
  // A period of 0 is accepted; such a timer fires whenever the event loop is idle.
  if (!control || periodMs < 0) return false;
  const auto key = qMakePair(control, id);
  // An existing timer for the same control and id is reused and restarted, with no new connection.
  QTimer* timer = timers_.value(key);
  if (!timer) {
    timer = new QTimer;
    timers_.insert(key, timer);
    // The guard ensures that a timeout arriving after the control is gone sends nothing.
    QPointer<QWidget> guard(control);
    connect(timer, &QTimer::timeout, this, [this, guard, id] {
      if (guard) Send(guard, notify_type::kTimer, id);
    });
  }
  // A control's timers end with it, before another control can be built at its address
  // and find them under the same key.
  if (!watched_.contains(control)) {
    watched_.insert(control);
    // The pointer is only a hash key here, so it is never dereferenced after destruction; the
    // connection ends with the pump.
    connect(control, &QObject::destroyed, this, [this, control] {
      watched_.remove(control);
      KillAllTimers(control);
    });
  }
  timer->start(periodMs);
  return true;
}

bool NotifyPump::KillTimer(QWidget* control, int id) {
  QTimer* timer = timers_.take(qMakePair(control, id));
  if (!timer) return false;
  timer->stop();
  // deleteLater, because the call may come from a handler running inside this timer's own timeout.
  timer->deleteLater();
  return true;
}

void NotifyPump::KillAllTimers(QWidget* control) {
  // The keys are copied first because KillTimer removes entries from the hash during the loop.
  const auto keys = timers_.keys();
  for (const auto& key : keys)
    if (key.first == control) KillTimer(key.first, key.second);
}

}  // namespace tr527::ui
