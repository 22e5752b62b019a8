#pragma once
// The keyboard's option controls on its page (polling rate, repeat delay and rate, lock
// flags) and how the keyboard settings are shown on them. The Qt page implements the view.

#include <string>

#include "profiles/device_records.h"

namespace tr527 {

class KeyboardOptionsView {
 public:
  virtual ~KeyboardOptionsView() = default;
  // Missing controls are skipped.
  virtual void SetOptionSelected(const std::string& name, bool selected) = 0;
  virtual void SetSliderValue(const std::string& name, int value) = 0;
  virtual void SetLabelText(const std::string& name, const std::string& text) = 0;
  // Empties the edit field and gives it a prompt.
  virtual void ResetEdit(const std::string& name, const std::string& prompt) = 0;
  // The text of a text id in the current language (the page's hidden "text_test").
  virtual std::string LocalisedText(const std::string& id) = 0;
};

// One of "polling_rate_option_0" … "_3" selected; values outside 0-3 count as 0.
void ShowPollingRate(KeyboardOptionsView& view, int v);
// One of "repeat_delay_check_0" … "_3" selected, and the delay in ms (v × 250 + 250).
void ShowRepeatDelay(KeyboardOptionsView& view, int v);
void ShowRepeatRate(KeyboardOptionsView& view, int v);
void ShowWinLock(KeyboardOptionsView& view, bool on);
void ShowWFlag(KeyboardOptionsView& view, bool on);
void Show6KeyFlag(KeyboardOptionsView& view, bool on);
// Every option of the settings, and the repeat test field emptied with its prompt.
void ShowKeyboardOptions(KeyboardOptionsView& view, const KeyboardSystemSettings& settings);

// The option a control changes, by its name; false for names that are not keyboard
// options. `value` is the option's number (polling rate, repeat delay), the slider's value
// (repeat rate) or the selection (flags).
bool ChangeKeyboardOption(KeyboardSystemSettings& settings, const std::string& control, int value);

}  // namespace tr527
