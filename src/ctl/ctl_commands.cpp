/*
 * Implements the control commands. A table pairs each command name with a run function and a text
 * function. The run function checks its arguments against the host's devices and answers through a
 * ReplyFn with JSON data, or with an exit code and error. The text function turns that JSON into
 * terminal lines. Run finds the command and hands the request on. Profile switch, light and dpi
 * answer only once the host reports the device I/O finished, so done may be called after the run
 * function has returned.
 */
#include "ctl/ctl_commands.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <memory>
#include <string_view>

#include "devices/game_light.h"
#include "devices/light_apply.h"
#include "devices/mouse_device.h"

namespace tr527::ctl {
namespace {

// data stays null in a failure reply.
Reply Fail(int code, std::string error) {
  Reply r;
  r.code = code;
  r.error = std::move(error);
  return r;
}

// The whole text must be a decimal number within low to high. "7" with a range of 1 to 5 fails,
// and so does "3x".
std::optional<int> Number(const std::string& text, int low, int high) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size() || v < low || v > high)
    return std::nullopt;
  return v;
}

// The lengths must match too: the four-iterator equal fails on different sizes.
bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Seven characters fit text[8]; for example, 255, 128, 0 gives "FF8000".
std::string Hex(uint8_t r, uint8_t g, uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", r, g, b);
  return text;
}

// Returns the first device of that kind in the host's order. The kind must match exactly.
CQuilletFamilyDevice* Find(Host& host, int kind) {
  for (CQuilletFamilyDevice* d : host.Devices())
    if (d->GetKind() == kind) return d;
  return nullptr;
}

// The named device, or a reply saying why not (2 for an unknown name, 1 when absent).
CQuilletFamilyDevice* Named(Host& host, const std::string& name, Reply* why) {
  // KindNamed gives 0 for any name it does not know.
  const int kind = KindNamed(name);
  if (!kind) {
    *why = Fail(kExitUsage, "unknown device '" + name + "' (keyboard, mouse, mousepad, headset)");
    return nullptr;
  }
  CQuilletFamilyDevice* d = Find(host, kind);
  if (!d) *why = Fail(kExitDevice, "no " + name + " is connected");
  return d;
}

Json::Value Battery(const CQuilletFamilyDevice& d) {
  // Null when the device runs on no battery or has not yet sent a power block.
  if (!d.GetBatteryPowered() || !d.LastPowerBlock()) return Json::nullValue;
  const auto& b = *d.LastPowerBlock();
  Json::Value v;
  // b[0] is the level and b[1] indexes kStates; 3 or more is reported as "unknown".
  v["level"] = std::min<int>(b[0], 100);  // above 100 is shown as full
  static constexpr const char* kStates[] = {"powered", "charging", "battery"};
  v["state"] = b[1] < 3 ? kStates[b[1]] : "unknown";
  return v;
}

std::string ProfileName(Host& host, CQuilletFamilyDevice& d) {
  const ProfileList* list = host.Profiles(d);
  // A selection outside the list, such as -1, gives "".
  if (!list || list->Selected() < 0 || list->Selected() >= list->Count()) return {};
  return list->Entries()[static_cast<size_t>(list->Selected())].name;
}

std::string BatteryText(const Json::Value& b) {
  // For example, level 80 in state charging gives "80% charging".
  if (b.isNull()) return "-";
  return std::to_string(b["level"].asInt()) + "% " + b["state"].asString();
}

// --- devices, battery --------------------------------------------------------------------

void Devices(Host& host, const Request&, ReplyFn done) {
  Reply r;
  // devices is set up as an array first, so with no device connected the JSON holds [] rather than
  // null.
  r.data["devices"] = Json::Value(Json::arrayValue);
  for (CQuilletFamilyDevice* d : host.Devices()) {
    Json::Value v;
    v["device"] = KindName(d->GetKind());
    v["link"] = d->CommandChannel().IsWireless() ? "receiver" : "cable";
    v["battery"] = Battery(*d);
    v["profile"] = ProfileName(host, *d);
    r.data["devices"].append(v);
  }
  done(std::move(r));
}

std::string DevicesText(const Json::Value& data) {
  std::string out;
  for (const Json::Value& d : data["devices"]) {
    char line[256];
    // The columns are fixed-width. snprintf cuts a line longer than 255 characters.
    std::snprintf(line, sizeof line, "%-9s %-9s %-14s %s\n", d["device"].asCString(),
                  d["link"].asCString(), BatteryText(d["battery"]).c_str(),
                  d["profile"].asCString());
    out += line;
  }
  return out.empty() ? "no device connected\n" : out;
}

void BatteryCommand(Host& host, const Request&, ReplyFn done) {
  Reply r;
  r.data["devices"] = Json::Value(Json::arrayValue);
  for (CQuilletFamilyDevice* d : host.Devices()) {
    if (!d->GetBatteryPowered()) continue;
    Json::Value v;
    v["device"] = KindName(d->GetKind());
    v["battery"] = Battery(*d);
    r.data["devices"].append(v);
  }
  // Fails only when no device runs on battery. One whose battery state is still unknown is listed
  // with a null battery.
  if (r.data["devices"].empty())
    return done(Fail(kExitDevice, "no battery-powered device is connected"));
  done(std::move(r));
}

// The unused int only tells this overload apart from BatteryText(const Json::Value&); the table
// passes 0.
std::string BatteryText(const Json::Value& data, int) {
  std::string out;
  for (const Json::Value& d : data["devices"])
    out += d["device"].asString() + " " + BatteryText(d["battery"]) + "\n";
  return out;
}

// --- profile -------------------------------------------------------------------------------

Json::Value ProfileEntries(Host& host, CQuilletFamilyDevice& d) {
  Json::Value v;
  v["device"] = KindName(d.GetKind());
  v["profiles"] = Json::Value(Json::arrayValue);
  if (const ProfileList* list = host.Profiles(d)) {
    for (int i = 0; i < list->Count(); ++i) {
      Json::Value p;
      p["name"] = list->Entries()[static_cast<size_t>(i)].name;
      p["active"] = i == list->Selected();
      v["profiles"].append(p);
    }
  }
  return v;
}

void Profile(Host& host, const Request& req, ReplyFn done) {
  const std::string& verb = req.args[0];
  // list takes at most one device name; switch below needs exactly a device and a profile name.
  if (verb == "list") {
    if (req.args.size() > 2) return done(Fail(kExitUsage, CommandUsage("profile")));
    Reply r;
    r.data["devices"] = Json::Value(Json::arrayValue);
    // With a device named, only that one is listed, and an unknown or absent name becomes the
    // reply. Without one, every device is listed; a device the host has no list for gets an empty
    // profiles array.
    if (req.args.size() == 2) {
      Reply why;
      CQuilletFamilyDevice* d = Named(host, req.args[1], &why);
      if (!d) return done(std::move(why));
      r.data["devices"].append(ProfileEntries(host, *d));
    } else {
      for (CQuilletFamilyDevice* d : host.Devices())
        r.data["devices"].append(ProfileEntries(host, *d));
    }
    return done(std::move(r));
  }
  if (verb != "switch" || req.args.size() != 3)
    return done(Fail(kExitUsage, "profile takes 'list [DEVICE]' or 'switch DEVICE NAME'"));
  Reply why;
  CQuilletFamilyDevice* d = Named(host, req.args[1], &why);
  if (!d) return done(std::move(why));
  const ProfileList* list = host.Profiles(*d);
  const std::string& name = req.args[2];
  int index = -1;
  // The loop does not stop at a match, so if several names match, the last one wins.
  for (int i = 0; list && i < list->Count(); ++i)
    if (AsciiNamesEqual(list->Entries()[static_cast<size_t>(i)].name, name)) index = i;
  if (index < 0)
    return done(Fail(kExitDevice, "the " + req.args[1] + " has no profile named '" + name + "'"));
  Reply r;
  r.data["device"] = KindName(d->GetKind());
  r.data["profile"] = list->Entries()[static_cast<size_t>(index)].name;
  // The reply moves into the callback. It is sent only once the host reports whether the device
  // took the profile.
  host.SwitchProfile(*d, index, [r = std::move(r), done](bool ok) mutable {
    if (!ok)
      return done(
          Fail(kExitDevice, "the " + r.data["device"].asString() + " did not take the profile"));
    done(std::move(r));
  });
}

std::string ProfileText(const Json::Value& data) {
  // Only switch replies carry "profile", and that picks which text to print.
  if (data.isMember("profile"))
    return data["device"].asString() + " now uses " + data["profile"].asString() + "\n";
  std::string out;
  for (const Json::Value& d : data["devices"]) {
    out += d["device"].asString() + ":\n";
    for (const Json::Value& p : d["profiles"])
      out += (p["active"].asBool() ? "  * " : "    ") + p["name"].asString() + "\n";
  }
  return out;
}

// --- light ---------------------------------------------------------------------------------

// A mode's name on the command line: its text id without the prefix, words joined by '-'
// ("light_mode_four_colour_flash" → "four-colour-flash"), the same in every language.
std::string CommandLineName(std::string text) {
  constexpr std::string_view kPrefix = "light_mode_";
  // The same change is applied to the names and to the typed text, so a user's spaces or
  // underscores match too.
  if (text.starts_with(kPrefix)) text.erase(0, kPrefix.size());
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '_' || c == ' '; }, '-');
  return text;
}

// A mode by number or by name (letter case ignored; "four colour flash" also does).
std::optional<int> ModeOf(const CQuilletFamilyDevice& d, const std::string& text) {
  const int count = GameLight::ModeCount(d.GetKind());
  // Numbers are tried first, from 0 to count - 1; a name is looked up only when the text is not
  // such a number.
  if (auto n = Number(text, 0, count - 1)) return n;
  const auto& names = d.Libraries().defaultLightNames;
  // Only the first count names are searched, even when the list is longer.
  for (size_t i = 0; i < names.size() && static_cast<int>(i) < count; ++i)
    if (SameName(CommandLineName(names[i]), CommandLineName(text))) return static_cast<int>(i);
  return std::nullopt;
}

std::string ModeName(const CQuilletFamilyDevice& d, int mode) {
  const auto& names = d.Libraries().defaultLightNames;
  // A mode without a name gives "", and LightText then leaves out the parentheses.
  return mode >= 0 && static_cast<size_t>(mode) < names.size()
             ? CommandLineName(names[static_cast<size_t>(mode)])
             : std::string();
}

void Light(Host& host, const Request& req, ReplyFn done) {
  // Only the presence of some option is checked here; each one is validated below.
  if (req.options.empty())
    return done(Fail(kExitUsage, "light needs --mode, --colour, --brightness or --speed"));
  Reply why;
  CQuilletFamilyDevice* d = Named(host, req.args[0], &why);
  if (!d) return done(std::move(why));
  // The setting starts from the device's current one, so any value not given keeps what it was.
  LightSetting s = d->GetLightSetting();
  if (auto it = req.options.find("mode"); it != req.options.end()) {
    const std::optional<int> mode = ModeOf(*d, it->second);
    if (!mode)
      return done(Fail(kExitUsage, "the " + req.args[0] + " has no light mode '" + it->second +
                                       "' (0-" +
                                       std::to_string(GameLight::ModeCount(d->GetKind()) - 1) +
                                       " or a name such as static, breathing, wave)"));
    s.SelectItem = static_cast<uint8_t>(*mode);
  }
  if (auto it = req.options.find("colour"); it != req.options.end()) {
    std::string hex = it->second;
    // The '#' is optional. For 0xFF8000, red is v >> 16 = 0xFF, green is v >> 8 cut to a byte =
    // 0x80, and blue is 0x00. "F80" fails the size check.
    if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    if (hex.size() != 6 || ec != std::errc{} || end != hex.data() + hex.size())
      return done(Fail(kExitUsage, "--colour takes RRGGBB, e.g. FF8000"));
    s.Red = static_cast<uint8_t>(v >> 16);
    s.Green = static_cast<uint8_t>(v >> 8);
    s.Blue = static_cast<uint8_t>(v);
    // A given colour switches multicolour off.
    s.MultiColor = 0;
  }
  if (auto it = req.options.find("brightness"); it != req.options.end()) {
    // The brightness ceiling depends on the kind of device.
    const int max = LightLevelMax(d->GetKind());
    const std::optional<int> v = Number(it->second, 0, max);
    if (!v) return done(Fail(kExitUsage, "--brightness takes 0-" + std::to_string(max)));
    s.Light = static_cast<uint8_t>(*v);
  }
  if (auto it = req.options.find("speed"); it != req.options.end()) {
    const std::optional<int> v = Number(it->second, 0, kLightSpeedMax);
    if (!v) return done(Fail(kExitUsage, "--speed takes 0-" + std::to_string(kLightSpeedMax)));
    s.Speed = static_cast<uint8_t>(*v);
  }
  // A device told what to show on its own stops following the others.
  d->CommandChannel().SetSyncLightingMember(false);
  ApplyUserLightSetting(*d, s);
  // The host hears about the new light before the write is confirmed.
  host.LightShown(*d);
  Reply r;
  r.data["device"] = req.args[0];
  Json::Value& l = r.data["light"];
  l["mode"] = s.SelectItem;
  l["name"] = ModeName(*d, s.SelectItem);
  l["brightness"] = s.Light;
  l["speed"] = s.Speed;
  l["colour"] = s.MultiColor ? std::string("multicolour") : Hex(s.Red, s.Green, s.Blue);
  // The device may be gone by the time the I/O finishes. It is looked up in the host's current
  // list before it is used.
  host.AfterIo(*d, [d, &host, r = std::move(r), done]() mutable {
    const bool present = [&] {
      for (CQuilletFamilyDevice* x : host.Devices())
        if (x == d) return true;
      return false;
    }();
    if (!present || !d->CommandChannel().IsOpen())
      return done(Fail(kExitDevice, "the " + r.data["device"].asString() + " went away"));
    // A last write result of 0 counts as the device refusing the setting.
    if (d->LastWriteResult() == 0)
      return done(
          Fail(kExitDevice, "the " + r.data["device"].asString() + " did not take the setting"));
    done(std::move(r));
  });
}

std::string LightText(const Json::Value& data) {
  const Json::Value& l = data["light"];
  return data["device"].asString() + ": mode " + std::to_string(l["mode"].asInt()) +
         (l["name"].asString().empty() ? "" : " (" + l["name"].asString() + ")") + ", colour " +
         l["colour"].asString() + ", brightness " + std::to_string(l["brightness"].asInt()) +
         ", speed " + std::to_string(l["speed"].asInt()) + "\n";
}

// --- dpi -----------------------------------------------------------------------------------

void Dpi(Host& host, const Request& req, ReplyFn done) {
  // The stage is counted from 1 on the command line and from 0 for SetStageDpi.
  const std::optional<int> stage = Number(req.args[0], 1, static_cast<int>(kMouseStages));
  if (!stage) return done(Fail(kExitUsage, "STAGE is 1-" + std::to_string(kMouseStages)));
  // Here the DPI only has to be non-negative. SetStageDpi checks the mouse's own range, and
  // DpiRange supplies the numbers for the message.
  const std::optional<int> dpi = Number(req.args[1], 0, std::numeric_limits<int>::max());
  if (!dpi) return done(Fail(kExitUsage, "VALUE is a DPI value"));
  auto* mouse = dynamic_cast<CQuilletMouseDevice*>(Find(host, kKindMouse));
  if (!mouse) return done(Fail(kExitDevice, "no mouse is connected"));
  const auto [low, high] = mouse->DpiRange();
  if (!mouse->SetStageDpi(*stage - 1, *dpi))
    return done(Fail(kExitUsage, "this mouse takes " + std::to_string(low) + "-" +
                                     std::to_string(high) + " DPI"));
  Reply r;
  r.data["device"] = "mouse";
  r.data["stage"] = *stage;
  const std::vector<DpiStage> stages = mouse->GetStageList();
  // The reply reports the value read back from the stage list through DpiFromSteps, not the typed
  // number.
  r.data["dpi"] = DpiFromSteps(mouse->Scale(), stages[static_cast<size_t>(*stage - 1)].x);
  host.AfterIo(*mouse, [mouse, r = std::move(r), done]() mutable {
    if (!mouse->CommandChannel().IsOpen() || mouse->LastWriteResult() == 0)
      return done(Fail(kExitDevice, "the mouse did not take the setting"));
    done(std::move(r));
  });
}

std::string DpiText(const Json::Value& data) {
  return "mouse stage " + std::to_string(data["stage"].asInt()) + ": " +
         std::to_string(data["dpi"].asInt()) + " DPI\n";
}

// --- auto ----------------------------------------------------------------------------------

void Auto(Host& host, const Request& request, ReplyFn done) {
  const std::string& what = request.args[0];
  // status only reads the state. on and off set it first, and a refusal from the host ends with
  // kAutoNeedsTheApp.
  if (what != "on" && what != "off" && what != "status")
    return done(Fail(kExitUsage, "auto takes on, off or status"));
  if (what != "status" && !host.SetAutoSwitch(what == "on"))
    return done(Fail(kExitDevice, kAutoNeedsTheApp));
  std::optional<Json::Value> state = host.AutoSwitchState();
  // A missing state, or one that is not a JSON object, gives the same message.
  if (!state || !state->isObject()) return done(Fail(kExitDevice, kAutoNeedsTheApp));
  Reply r;
  r.data = std::move(*state);
  done(std::move(r));
}

std::string AutoText(const Json::Value& data) {
  // enabled false is shown as "paused".
  std::string out = std::string("automatic profiles ") +
                    (data["enabled"].asBool() ? "on" : "paused") + " (" + data["mode"].asString() +
                    ")\n";
  for (const Json::Value& d : data["devices"]) {
    char line[256];
    std::snprintf(line, sizeof line, "%-9s profile %s, %d bound\n", d["device"].asCString(),
                  d["profile"].asCString(), d["bindings"].asInt());
    out += line;
  }
  return out;
}

}  // namespace

// Only these exact lower-case names are known; anything else, "Mouse" included, gives 0.
int KindNamed(const std::string& name) {
  if (name == "keyboard") return kKindKeyboard;
  if (name == "mouse") return kKindMouse;
  if (name == "mousepad") return kKindMousePad;
  if (name == "headset") return kKindHeadset;
  return 0;
}

std::string KindName(int kind) {
  // The name is chosen from WiredKindOf(kind), not from kind itself. Kinds that match no case give
  // "".
  switch (WiredKindOf(kind)) {
    case kKindKeyboard:
      return "keyboard";
    case kKindMouse:
      return "mouse";
    case kKindMousePad:
      return "mousepad";
    case kKindHeadset:
      return "headset";
    default:
      return {};
  }
}

const std::vector<Command>& Commands() {
  // Each entry holds the name, usage text, two numbers that follow the usage (light one device,
  // dpi two values, profile one to three words), allowed option names, the run function and the
  // text function.
  static const std::vector<Command> table = {
      {"devices", "devices [--json]", 0, 0, {}, Devices, DevicesText},
      {"profile",
       "profile list [DEVICE] | profile switch DEVICE NAME [--json]",
       1,
       3,
       {},
       Profile,
       ProfileText},
      {"light",
       "light DEVICE --mode NAME|N [--colour RRGGBB] [--brightness N] [--speed N] [--json]",
       1,
       1,
       {"mode", "colour", "brightness", "speed"},
       Light,
       LightText},
      {"dpi", "dpi STAGE VALUE [--json]", 2, 2, {}, Dpi, DpiText},
      {"auto", "auto on|off|status [--json]", 1, 1, {}, Auto, AutoText},
      {"battery",
       "battery [--json]",
       0,
       0,
       {},
       BatteryCommand,
       [](const Json::Value& data) { return BatteryText(data, 0); }},
  };
  return table;
}

const Command* FindCommand(const std::string& name) {
  // A linear search with exact, case-sensitive names.
  for (const Command& c : Commands())
    if (name == c.name) return &c;
  return nullptr;
}

void Run(Host& host, const Request& request, ReplyFn done) {
  const Command* c = FindCommand(request.command);
  // An unknown command gets the usage code; otherwise done moves on to the command.
  if (!c) return done(Fail(kExitUsage, "unknown command '" + request.command + "'"));
  c->run(host, request, std::move(done));
}

}  // namespace tr527::ctl
