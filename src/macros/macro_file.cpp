/*
 * Converts macro steps between the JSON step objects of a macro file, the text of a whole file and
 * the four bytes the device stores. DelayValue and ClampDelay are shared by reading, writing,
 * checking and packing, so a delay leaving this code is never above 65535. IsValidMacroText is the
 * strict check a file's text passes before it is taken. EventsOf and EventFromJson then read
 * without failing, so a missing or unreadable delay becomes 0.
 */
#include "macros/macro_file.h"

#include <algorithm>
#include <cctype>

#include "profiles/json_access.h"
#include "profiles/json_file.h"

namespace tr527::macros {

// Text is read digit by digit. The cap of 18 characters keeps v*10 inside int64, since 18 nines
// are below 2^63. A sign, a space or a point gives nullopt, so "-5" and "12a" both fail.
std::optional<int64_t> DelayValue(const Json::Value& delay) {
  if (delay.isString()) {
    const std::string text = delay.asString();
    if (text.empty() || text.size() > 18) return std::nullopt;
    int64_t v = 0;
    for (char ch : text) {
      if (!std::isdigit(static_cast<unsigned char>(ch))) return std::nullopt;
      v = v * 10 + (ch - '0');
    }
    return v;
  }
  // A value that is not text goes through json::ToInteger. A negative integer is refused, just as
  // a sign in text is.
  const std::optional<int64_t> v = json::ToInteger(delay);
  if (!v || *v < 0) return std::nullopt;
  return v;
}

// Examples: 65534 stays 65534, 70000 gives 65535, and -3 gives 0.
int ClampDelay(int64_t delay) {
  if (delay < 0) return 0;
  return delay > kMaxDelay - 1 ? kMaxDelay : static_cast<int>(delay);
}

MacroEvent EventFromJson(const Json::Value& step) {
  MacroEvent e;
  e.type = static_cast<int>(json::IntMember(step, "Type"));
  // The button is cut to eight bits so it fits the last byte of StepBytes; 0x1FF reads 0xFF.
  e.button = static_cast<int>(json::IntMember(step, "Button") & 0xFF);
  e.down = json::StringMember(step, "Action") == "down";
  const Json::Value* delay = json::Find(step, "Delay");
  // A missing Delay and an unreadable one both read 0, not a failure.
  e.delay = delay ? ClampDelay(DelayValue(*delay).value_or(0)) : 0;
  return e;
}

Json::Value EventToJson(const MacroEvent& e) {
  Json::Value step(Json::objectValue);
  step["Type"] = e.type;
  step["Button"] = e.button;
  step["Action"] = e.down ? "down" : "up";
  // The delay is written as decimal text after clamping; DelayValue reads text and integers alike.
  step["Delay"] = std::to_string(ClampDelay(e.delay));
  return step;
}

std::vector<MacroEvent> EventsOf(const Json::Value& macroFile) {
  std::vector<MacroEvent> events;
  const Json::Value* list = json::Find(macroFile, "Events");
  // A file without an Events array gives no steps rather than an error.
  if (!list || !list->isArray()) return events;
  for (const Json::Value& step : *list) events.push_back(EventFromJson(step));
  return events;
}

Json::Value MacroDocument(const std::string& name, const std::string& guid,
                          const std::vector<MacroEvent>& events) {
  Json::Value doc(Json::objectValue);
  doc["MacroName"] = name;
  doc["Guid"] = guid;
  // The array is built in place through the reference, so each appended step lands in doc.
  Json::Value& list = doc["Events"] = Json::Value(Json::arrayValue);
  for (const MacroEvent& e : events) list.append(EventToJson(e));
  doc["Version"] = kMacroFileVersion;
  return doc;
}

bool IsValidMacroText(const std::string& text, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  // The size check comes before parsing, so oversized text is never parsed.
  if (text.size() > kMaxMacroFileBytes) return fail("file too large");
  Json::Value root;
  if (!ParseJsonText(text, root) || !root.isObject()) return fail("not a JSON object");
  const Json::Value* events = json::Find(root, "Events");
  // A file without Events passes; EventsOf then gives no steps.
  if (!events) return true;
  if (!events->isArray()) return fail("\"Events\" is no array");
  if (events->size() > static_cast<Json::ArrayIndex>(kMaxRecordedSteps))
    return fail("too many steps");
  for (const Json::Value& step : *events) {
    if (!step.isObject()) return fail("a step is no object");
    const Json::Value* type = json::Find(step, "Type");
    const Json::Value* button = json::Find(step, "Button");
    const Json::Value* action = json::Find(step, "Action");
    const Json::Value* delay = json::Find(step, "Delay");
    // -1 stands for a missing or non-integer member (both out of range).
    const int64_t t = type ? json::ToInteger(*type).value_or(-1) : -1;
    const int64_t b = button ? json::ToInteger(*button).value_or(-1) : -1;
    // Type 1-10 fits the seven bits StepBytes leaves for it, and a button of 0-255 fits one byte.
    if (t < 1 || t > 10) return fail("step type out of range");
    if (b < 0 || b > 255) return fail("step button out of range");
    if (!action || !action->isString()) return fail("step action missing");
    // Large delays pass here because ClampDelay handles them later. Negative values and text over
    // 18 characters fail.
    if (!delay || !DelayValue(*delay)) return fail("step delay invalid");
  }
  return true;
}

// Example: a down step of type 10, button 0x1E and delay 300 (0x012C) gives 2C 01 8A 1E.
std::array<uint8_t, 4> StepBytes(const MacroEvent& e) {
  const int delay = ClampDelay(e.delay);
  return {static_cast<uint8_t>(delay & 0xFF), static_cast<uint8_t>(delay >> 8),
          static_cast<uint8_t>((e.type & 0x7F) | (e.down ? 0x80 : 0)),
          static_cast<uint8_t>(e.button & 0xFF)};
}

}  // namespace tr527::macros
