/*
 * Follows the program in front on an X11 desktop over an xcb connection. The constructor connects,
 * finds the chosen screen's root, interns the two atoms, checks that the window manager lists
 * _NET_ACTIVE_WINDOW in _NET_SUPPORTED, then subscribes to root property changes and watches the
 * connection's socket on the Qt event loop; any early return leaves notifier_ null. OnReadable
 * drains events and calls Refresh only when the root's active-window property changed, and Refresh
 * walks window, pid and executable, emitting frontChanged on a new path.
 */
#include "app/active_window_x11.h"

#include <xcb/xcb.h>

#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>

#include "base/debug_channel.h"
#include "base/process_scan.h"

namespace tr527 {
namespace {

// The kernel's largest process id.
constexpr uint32_t kMaxPid = 4194304;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
  // A failed intern yields XCB_ATOM_NONE, which is zero, so the constructor's zero tests reject
  // it.
  const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  free(r);
  return atom;
}

// One 32-bit value of a property, when it has exactly that shape.
bool Card32Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, uint32_t& value) {
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
  // A missing property, another format or any length but one 32-bit item fails and leaves `value`
  // untouched.
  const bool ok = r && r->format == 32 && xcb_get_property_value_length(r) == 4;
  if (ok) memcpy(&value, xcb_get_property_value(r), 4);
  free(r);
  return ok;
}

bool Supports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted) {
  const xcb_atom_t supported = Atom(c, "_NET_SUPPORTED");
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
  bool found = false;
  if (r && r->format == 32) {
    // The value length is counted in bytes, so dividing by 4 gives the number of atoms.
    const int n = xcb_get_property_value_length(r) / 4;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    for (int i = 0; i < n && !found; ++i) found = atoms[i] == wanted;
  }
  free(r);
  return found;
}

}  // namespace

ActiveWindowX11::ActiveWindowX11(const QString& display, QObject* parent) : QObject(parent) {
  const QByteArray name = display.toLocal8Bit();
  int screenNumber = 0;
  c_ = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
  if (xcb_connection_has_error(c_)) {
    DebugOutput("automatic profiles: no X display");
    return;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
  // Steps to the screen number the display name chose; a number past the listed screens leaves
  // it.rem at zero and the object inert.
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) return;
  root_ = it.data->root;
  activeAtom_ = Atom(c_, "_NET_ACTIVE_WINDOW");
  pidAtom_ = Atom(c_, "_NET_WM_PID");
  if (!activeAtom_ || !pidAtom_ || !Supports(c_, root_, activeAtom_)) {
    DebugOutput("automatic profiles: the window manager does not name the active window");
    return;
  }
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  // Only root property changes are selected, which is what OnReadable filters for the
  // active-window atom.
  xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c_);
  notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c_), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { OnReadable(); });
  // Reads the current front program at once, so FrontExecutable is set before the first change
  // event.
  Refresh();
}

ActiveWindowX11::~ActiveWindowX11() {
  delete notifier_;
  if (c_) xcb_disconnect(c_);
}

void ActiveWindowX11::OnReadable() {
  bool changed = false;
  while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
    // The high bit marks events sent by another client; masking it counts those too.
    if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
      const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
      changed |= p->window == root_ && p->atom == activeAtom_;
    }
    free(e);
  }
  // Checked after draining, since a broken connection makes xcb_poll_for_event return null;
  // deleteLater is used because the notifier's own signal is still being handled.
  if (xcb_connection_has_error(c_)) {
    DebugOutput("automatic profiles: the X connection is gone");
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
    emit lost();
    return;
  }
  if (changed) Refresh();
}

unsigned ActiveWindowX11::ActiveWindow() {
  uint32_t w = 0;
  return Card32Property(c_, root_, activeAtom_, w) ? w : 0;
}

pid_t ActiveWindowX11::PidOf(unsigned window) {
  uint32_t pid = 0;
  if (!window || !Card32Property(c_, window, pidAtom_, pid)) return 0;
  // A pid of 0 or above kMaxPid becomes 0.
  return pid > 0 && pid <= kMaxPid ? static_cast<pid_t>(pid) : 0;
}

void ActiveWindowX11::Refresh() {
  const QString exe = QString::fromStdString(ExecutableOfProcess(PidOf(ActiveWindow())));
  // An equal path emits nothing, so moving focus between two windows of one program stays silent.
  if (exe == front_) return;
  front_ = exe;
  emit frontChanged(front_);
}

}  // namespace tr527
