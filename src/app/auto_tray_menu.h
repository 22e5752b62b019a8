#pragma once
// The tray menu's part for automatic profiles: the profile each device is on (refreshed
// when the menu opens) and "auto_pause_menu", which pauses and resumes the switching.

#include <QStringList>
#include <functional>

class QMenu;

namespace tr527 {

class AutoSwitch;

// Inserted at the top of `menu`, followed by a separator; `deviceLines` gives one
// "device: profile" line per device each time the menu opens.
void AddAutoSwitchMenu(QMenu* menu, AutoSwitch& autoSwitch,
                       std::function<QStringList()> deviceLines);

}  // namespace tr527
