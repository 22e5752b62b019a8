/*
 * Maps UI notifications to the page that handles them. BuildRoutes lists (type, sender name)
 * pairs, each either exact or a prefix that must be followed by digits, with a target and, for
 * function tabs, a tab number. NotifyRoutes builds that table once, FindRoute picks the route for
 * a message with exact names ahead of the longest prefix, and NotifyRouter::Dispatch calls the
 * handler registered for the route's target. HookRouteTarget looks up hook messages separately, by
 * name.
 */
#include "app/notify_routes.h"

#include <string_view>

#include "base/debug_channel.h"

namespace tr527 {
namespace {

using T = RouteTarget;
// The match kind passed to add: a whole sender name, or a prefix checked by Matches.
constexpr bool kExact = false;
constexpr bool kPrefix = true;

std::vector<NotifyRoute> BuildRoutes() {
  std::vector<NotifyRoute> r;
  // Each name in the list gets its own route with the same type, match kind and target, in the
  // order of these calls.
  auto add = [&r](const char* type, std::initializer_list<const char*> names, bool prefix,
                  RouteTarget target) {
    for (const char* n : names) r.push_back({type, n, prefix, target});
  };
  const char* click = "click";
  add(click,
      {"closebtn", "nodevice_ok_btn", "control_light_status", "minbtn", "maxbtn", "restorebtn"},
      kExact, T::kWindow);
  add(click, {"skinbtn"}, kExact, T::kSkinWindow);
  add(click, {"setbtn"}, kExact, T::kSettingsWindow);
  add(click,
      {"custom_bright_color_btn", "custom_off_color_btn", "deng_same_mode", "Close_bkColor_btn"},
      kExact, T::kLighting);
  add(click, {"default_btn", "reset_repeat_btn"}, kExact, T::kDeviceSettings);
  add(click,
      {"device_add_btn", "device_sub_btn", "device_export_btn", "device_import_btn",
       "device_copy_btn", "device_reset_btn", "device_profile_edit_save_btn",
       "profile_fun_spread_btn"},
      kExact, T::kProfiles);
  add(click, {"key_butt_keysave", "key_butt_keydefalut", "key_butt_keycancel", "key_butt_prosave"},
      kExact, T::kKeyAssignment);
  add(click, {"macro_btn_starredio", "macro_btn_stopredio"}, kExact, T::kMacroRecording);
  add(click,
      {"macro_btn_name_add", "macro_btn_name_sub", "macro_btn_name_edit", "macro_btn_save",
       "macro_btn_cancel", "macro_btn_export", "macro_btn_import", "macro_btn_up", "macro_btn_down",
       "macro_btn_uptop", "macro_btn_downbottom", "macro_btn_delete", "macro_btn_deleteall",
       "macro_inset_moveleftkey_btn", "macro_inset_moverightkey_btn", "macro_inset_moveupkey_btn",
       "macro_inset_movedownkey_btn"},
      kExact, T::kMacroPage);
  add(click,
      {"shootdate_save_btn", "shootdate_reset_btn", "shootdate_import_btn", "shootdate_export_btn",
       "bullet_selected_prev", "bullet_selected_next"},
      kExact, T::kShooting);
  add(click, {"hs_EQ_btn_save", "hs_EQ_btn_delete"}, kExact, T::kHeadsetAudio);
  add(click, {"device_select_prev", "device_select_next"}, kExact, T::kDeviceBar);
  add(click, {"music_setting_btn"}, kExact, T::kMusicStyles);
  // "key_" takes only "key_" followed by digits, such as "key_12"; "key_butt_keysave" fails the
  // digit test, and its exact route above wins anyway.
  add(click, {"key_"}, kPrefix, T::kKeyPicture);
  add(click, {"color_option_", "audiocolor_option_"}, kPrefix, T::kLighting);
  add(click, {"DPI_color_option_"}, kPrefix, T::kMouseSettings);
  add(click, {"windowdeviceset_"}, kPrefix, T::kDeviceSettings);

  add("msenter", {"tavikms_key_"}, kPrefix, T::kKeyHover);
  add("msleave", {"tavikms_key_"}, kPrefix, T::kKeyHover);
  add("colorchanged", {"deng_Color_Pallet", "deng_audioColor_Pallet"}, kExact, T::kLighting);
  add("click_select_end", {"device_key_light", "mouse_device_key_light"}, kExact,
      T::kAreaSelection);
  // An empty prefix matches every sender, so these four types are consumed as ignored for any
  // control.
  for (const char* type : {"click_wpremove", "click_wpadd", "click_wpedit", "click_wpselect"})
    add(type, {""}, kPrefix, T::kIgnored);

  const char* sel = "selectchanged";
  add(sel, {"pointer_precision_check", "scrolls_page_check"}, kExact, T::kMouseSettings);
  add(sel,
      {"DPI_enable_check_", "DPI_select_check_", "polling_rate_option_",
       "mouse_device_seting_option_"},
      kPrefix, T::kMouseSettings);
  add(sel, {"winlockflag_option", "wflag_option", "6flag_option"}, kExact, T::kKeyboardSettings);
  add(sel, {"repeat_delay_check_", "key_ComBox_check_"}, kPrefix, T::kKeyboardSettings);
  add(sel, {"bullet_x_check", "bullet_y_check"}, kExact, T::kShooting);
  add(sel, {"shoot_gun_op_", "bullet_op_"}, kPrefix, T::kShooting);
  add(sel, {"magic_enable_option", "6533_MicIn_option", "6533_MicMoniter_option"}, kExact,
      T::kHeadsetAudio);
  add(sel, {"magic_option_", "6533_eq_option_"}, kPrefix, T::kHeadsetAudio);
  add(sel,
      {"deng_FXL_check", "deng_FXR_check", "deng_7color_check", "deng_7audiocolor_check",
       "audio_BkColor_check", "audio_FgColor_check"},
      kExact, T::kLighting);
  add(sel, {"synchro_device_select"}, kExact, T::kSyncLighting);
  add(sel, {"device_select"}, kExact, T::kDeviceBar);
  const std::pair<const char*, int> tabs[] = {{"deng_Op_tab", 1},   {"key_Op_tab", 2},
                                              {"macro_Op_tab", 3},  {"system_Op_tab", 4},
                                              {"cursor_Op_tab", 5}, {"6533_voice_Op_tab", 6},
                                              {"magic_Op_tab", 7},  {"Virtual7.1_Op_tab", 8}};
  // Function-tab routes carry their tab number, 1 to 8, as a fifth field, which add has no place
  // for, so they are pushed directly.
  for (const auto& [name, tab] : tabs) r.push_back({sel, name, kExact, T::kFunctionTabs, tab});

  const char* val = "valuechanged";
  add(val, {"pointer_speed_slider", "scroll_speed_slider", "double_click_slider"}, kExact,
      T::kMouseSettings);
  add(val, {"DPI_slider_"}, kPrefix, T::kMouseSettings);
  add(val, {"repeat_rate_slider"}, kExact, T::kKeyboardSettings);
  add(val,
      {"deng_light_slider", "deng_speed_slider", "R_light_slider", "G_light_slider",
       "B_light_slider"},
      kExact, T::kLighting);
  add(val, {"6533_MicIn_slider", "6533_MicMoniter_slider"}, kExact, T::kHeadsetAudio);
  add(val, {"6533_eq_hz_slider_"}, kPrefix, T::kHeadsetAudio);
  // Slider drags arrive as movevaluechanged, separate from the valuechanged routes above, and go
  // to the mouse settings as well.
  add("movevaluechanged", {"DPI_slider_", "tavik_DPI_slider_", "tavik_DPI_edit_"}, kPrefix,
      T::kMouseSettings);

  const char* item = "itemselect";
  add(item, {"device_profile_combo"}, kExact, T::kProfiles);
  add(item,
      {"light_combo_modeSelect", "light_combo_custommodeSelect", "light_combo_ZZCCmodeSelect",
       "light_combo_audiomodeSelect"},
      kExact, T::kLighting);
  add(item,
      {"keyset_function_combo", "keyset_mousekey_combo", "keyset_mouseswing_combo",
       "keyset_mousewheel_combo", "keyset_mousedpi_combo", "keyset_media_combo",
       "keyset_system_combo", "keyset_macro_combo", "keyset_gunkey_combo", "keyset_combokey_combo",
       "keyset_macro_over_combo"},
      kExact, T::kKeyAssignment);
  add(item, {"macro_name_list"}, kExact, T::kMacroPage);
  add(item, {"custom_eq_name_combo"}, kExact, T::kHeadsetAudio);

  const char* kill = "killfocus";
  add(kill, {"DPI_edit_", "tavik_DPI_edit_"}, kPrefix, T::kMouseSettings);
  add(kill,
      {"deng_edit_R", "deng_edit_G", "deng_edit_B", "deng_audioedit_R", "deng_audioedit_G",
       "deng_audioedit_B"},
      kExact, T::kLighting);
  add(kill,
      {"keyset_keyboard_text_edit", "keyset_mouseswing_num_edit", "keyset_mouseswing_delay_edit",
       "keyset_mouseswing_speed_edit", "keyset_mousewheel_num_edit", "keyset_mousewheel_delay_edit",
       "keyset_mousewheel_speed_edit", "keyset_mousefire_interval_edit",
       "keyset_mousefire_num_edit", "keyset_macro_cycle_edit"},
      kExact, T::kKeyAssignment);
  add(kill, {"macro_delay"}, kExact, T::kMacroPage);
  add(kill, {"bullet_x_eidt", "bullet_y_eidt", "bullet_delay_eidt"}, kExact, T::kShooting);

  // No other route uses itemclick or textchanged, so every such message from any sender goes to
  // the current page.
  add("itemclick", {""}, kPrefix, T::kCurrentPage);
  add("textchanged", {""}, kPrefix, T::kCurrentPage);
  return r;
}

// A prefix route takes the prefix followed by a decimal number; an empty prefix takes all.
bool Matches(const NotifyRoute& route, const QString& name) {
  // Route names are Latin-1 literals compared directly against the sender's QString.
  const QLatin1String n(route.name);
  if (!route.prefix) return name == n;
  if (!name.startsWith(n)) return false;
  // An empty prefix takes everything, including an empty sender name.
  if (n.size() == 0) return true;
  const QStringView rest = QStringView(name).mid(n.size());
  // The bare prefix is not a match: "DPI_slider_" needs at least one digit after it, as in
  // "DPI_slider_2".
  if (rest.isEmpty()) return false;
  // QChar::isDigit accepts any Unicode decimal digit, not only ASCII ones.
  for (QChar c : rest)
    if (!c.isDigit()) return false;
  return true;
}

}  // namespace

// Name lookup of hook messages: single-key capture goes to key assignment, and every keyboard and
// mouse macro variant goes to macro recording; a null or unknown name gives kIgnored.
RouteTarget HookRouteTarget(const char* messageName) {
  static constexpr std::pair<const char*, RouteTarget> kRoutes[] = {
      {"WM_HOOK_KEY_SINGLEKEY_MSG", T::kKeyAssignment},
      {"WM_HOOK_KEY_KBMACRO_MSG", T::kMacroRecording},
      {"WM_HOOK_KEY_KBMACROPREVIOUS_MSG", T::kMacroRecording},
      {"WM_HOOK_KEY_KBMACROLATER_MSG", T::kMacroRecording},
      {"WM_HOOK_KEY_KBMACROSINGLE_MSG", T::kMacroRecording},
      {"WM_HOOK_KEY_MSMACRO_MSG", T::kMacroRecording},
      {"WM_HOOK_KEY_MSMACROPREVIOUS_MSG", T::kMacroRecording},
      {"WM_HOOK_KEY_MSMACROLATER_MSG", T::kMacroRecording},
      {"WM_HOOK_KEY_MSMACROSINGLE_MSG", T::kMacroRecording},
  };
  for (const auto& [name, target] : kRoutes)
    if (messageName && std::string_view(name) == messageName) return target;
  return T::kIgnored;
}

const std::vector<NotifyRoute>& NotifyRoutes() {
  // Built on the first call and shared afterwards; the pointers FindRoute returns point into this
  // vector and stay valid for the rest of the program.
  static const std::vector<NotifyRoute> routes = BuildRoutes();
  return routes;
}

const NotifyRoute* FindRoute(const QString& type, const QString& name) {
  const NotifyRoute* best = nullptr;
  size_t bestLength = 0;
  for (const NotifyRoute& route : NotifyRoutes()) {
    // Both the type and the name must fit, so the same sender under another type follows that
    // type's routes.
    if (type != QLatin1String(route.type) || !Matches(route, name)) continue;
    if (!route.prefix) return &route;  // an exact name always wins
    const size_t length = std::char_traits<char>::length(route.name);
    // Among prefix routes a longer prefix beats a shorter one; at equal length the earlier route
    // stays, since only a strictly longer one replaces it.
    if (!best || length > bestLength) {
      best = &route;
      bestLength = length;
    }
  }
  return best;
}

bool NotifyRouter::Dispatch(ui::TNotifyUI& msg) {
  // Every notification except timer ones is traced by type and sender.
  if (msg.sType != QLatin1String(ui::notify_type::kTimer))
    DebugPrintf("%s %s", qPrintable(msg.sType), qPrintable(msg.senderName));
  const NotifyRoute* route = FindRoute(msg.sType, msg.senderName);
  // Unknown and ignored messages return false, meaning no handler ran.
  if (!route || route->target == RouteTarget::kIgnored) return false;
  const auto it = handlers_.constFind(route->target);
  if (it == handlers_.constEnd()) {
    // Each target is reported at most once, while the message still returns false every time until
    // a handler for it is registered.
    if (!reportedUnrouted_.contains(route->target)) {
      reportedUnrouted_.insert(route->target);
      DebugPrintf("unrouted: %s %s (its page is not built yet)", qPrintable(msg.sType),
                  qPrintable(msg.senderName));
    }
    return false;
  }
  (*it)(msg, *route);
  return true;
}

}  // namespace tr527
