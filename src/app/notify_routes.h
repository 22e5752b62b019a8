#pragma once
// Where each notification of the main window goes, by type and control name (exact, or a
// prefix followed by a number). Pages register a handler for their target; a route whose
// page is not built yet is reported once as unrouted.

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

#include "ui/notify.h"

namespace tr527 {

enum class RouteTarget {
  kWindow,            // window buttons, light-control toggle, no-device hint
  kFunctionTabs,      // page tabs 1-8: ShowFunctionPage and the profile bar
  kLighting,          // lighting page and colour picker
  kSyncLighting,      // "synchro_device_select"
  kKeyPicture,        // "key_N" buttons of the device picture
  kKeyHover,          // "tavikms_key_N" hover highlight
  kKeyAssignment,     // key assignment page
  kMacroPage,         // macro editing
  kMacroRecording,    // recording start/stop
  kProfiles,          // profile bar
  kShooting,          // shooting patterns
  kHeadsetAudio,      // equaliser, microphone, voice changer
  kMouseSettings,     // sensitivity, polling, pointer options
  kKeyboardSettings,  // repeat, lock options
  kDeviceSettings,    // system settings and reset of the current device
  kDeviceBar,         // device selection and scrolling
  kSkinWindow,        // "skinbtn"
  kSettingsWindow,    // "setbtn"
  kMusicStyles,       // "music_setting_btn"
  kAreaSelection,     // end of a key-area selection
  kCurrentPage,       // "itemclick"/"textchanged": the current page's lists and edits
  kIgnored,
};

struct NotifyRoute {
  const char* type;
  const char* name;
  bool prefix;  // name is a prefix followed by a decimal number ("" takes every name)
  RouteTarget target;
  int tab = 0;  // page number of the function tabs
};

// Where each message of the input capture goes: the key page's single-key capture
// (kKeyAssignment), the macro page's recording (kMacroRecording) or nowhere (kIgnored).
RouteTarget HookRouteTarget(const char* messageName);

// The whole table, in the order it is matched: exact names win over prefixes.
const std::vector<NotifyRoute>& NotifyRoutes();
// The route of a notification, or nullptr.
const NotifyRoute* FindRoute(const QString& type, const QString& name);

class NotifyRouter {
 public:
  using Handler = std::function<void(ui::TNotifyUI&, const NotifyRoute&)>;

  void SetHandler(RouteTarget target, Handler handler) { handlers_[target] = std::move(handler); }
  bool HasHandler(RouteTarget target) const { return handlers_.contains(target); }
  // Echoes the notification to the debug channel (except "timer"), then routes it.
  // Returns true when a handler ran.
  bool Dispatch(ui::TNotifyUI& msg);

 private:
  QHash<RouteTarget, Handler> handlers_;
  QSet<RouteTarget> reportedUnrouted_;
};

}  // namespace tr527
