/*
 * Maps the keyboard settings onto named controls of the options page, and control changes back
 * onto the settings. Polling rate and repeat delay are four-way groups whose control names end in
 * 0–3. Showing a group selects one option and clears the others, and a change to such a name is
 * split into prefix and index. The flags and the repeat rate use single named controls.
 */
#include "devices/keyboard_options.h"

#include "devices/split_name_index.h"

namespace tr527 {

namespace {

constexpr const char* kPollingPrefix = "polling_rate_option_";
constexpr const char* kDelayPrefix = "repeat_delay_check_";
constexpr int kChoices = 4;

void SelectOneOf(KeyboardOptionsView& view, const std::string& prefix, int v) {
  // An out-of-range value selects choice 0 instead of leaving the whole group cleared.
  if (v < 0 || v >= kChoices) v = 0;
  for (int i = 0; i < kChoices; ++i) view.SetOptionSelected(prefix + std::to_string(i), i == v);
}

}  // namespace

void ShowPollingRate(KeyboardOptionsView& view, int v) { SelectOneOf(view, kPollingPrefix, v); }

void ShowRepeatDelay(KeyboardOptionsView& view, int v) {
  // This is clamped here too, so the label matches the selected option. For example, v = 2 shows
  // 750 ms.
  if (v < 0 || v >= kChoices) v = 0;
  SelectOneOf(view, kDelayPrefix, v);
  view.SetLabelText("repeat_delay_time_label1",
                    view.LocalisedText("Repeat_Delay_Time") + std::to_string(v * 250 + 250) + "ms");
}

void ShowRepeatRate(KeyboardOptionsView& view, int v) {
  view.SetSliderValue("repeat_rate_slider", v);
}

void ShowWinLock(KeyboardOptionsView& view, bool on) {
  view.SetOptionSelected("winlockflag_option", on);
}

void ShowWFlag(KeyboardOptionsView& view, bool on) { view.SetOptionSelected("wflag_option", on); }

void Show6KeyFlag(KeyboardOptionsView& view, bool on) {
  view.SetOptionSelected("6flag_option", on);
}

void ShowKeyboardOptions(KeyboardOptionsView& view, const KeyboardSystemSettings& s) {
  ShowWinLock(view, s.WinFlag != 0);
  ShowWFlag(view, s.WFlag != 0);
  Show6KeyFlag(view, s.Key6Flag != 0);
  ShowRepeatRate(view, s.Repeat);
  ShowRepeatDelay(view, s.RepeatDelay);
  view.ResetEdit("repeat_input_richedit", view.LocalisedText("Repeat_input_text"));
  ShowPollingRate(view, s.PollingRate);
}

bool ChangeKeyboardOption(KeyboardSystemSettings& s, const std::string& control, int value) {
  // Negative values count as 0, and the flags keep only whether the value is nonzero.
  const auto v = static_cast<uint16_t>(value < 0 ? 0 : value);
  if (control == "winlockflag_option") {
    s.WinFlag = v != 0;
  } else if (control == "wflag_option") {
    s.WFlag = v != 0;
  } else if (control == "6flag_option") {
    s.Key6Flag = v != 0;
  } else if (control == "repeat_rate_slider") {
    s.Repeat = v;
  } else {
    const auto split = SplitNameIndex(control);
    // A name whose index lies outside 0–3, or whose prefix belongs to neither group, returns false
    // and leaves the settings unchanged.
    if (!split || split->index < 0 || split->index >= kChoices) return false;
    if (split->prefix == kPollingPrefix) {
      s.PollingRate = static_cast<uint16_t>(split->index);
    } else if (split->prefix == kDelayPrefix) {
      s.RepeatDelay = static_cast<uint16_t>(split->index);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace tr527
