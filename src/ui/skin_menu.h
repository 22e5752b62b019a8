#pragma once
// Pop-up menus described in the skin: <Menu><MenuElement name="exit" text="menu_exit"/>
// <Separator/></Menu>. An item's name is the command it reports; its text is a text id.

#include <QMenu>
#include <QString>
#include <functional>

namespace tr527::ui {

// Builds the menu from a file of the skin folder; nullptr when it cannot be read.
QMenu* LoadSkinMenu(const QString& file, std::function<void(const QString& command)> onCommand,
                    QWidget* parent = nullptr);

}  // namespace tr527::ui
