/*
 * Puts the automatic-profile part at the top of a tray menu: a checkable pause action followed by
 * a separator, with disabled device lines rebuilt above the pause action each time the menu opens.
 * A QPointer guard makes both handlers do nothing once the AutoSwitch is gone. Device lines are
 * recognised by a dynamic property, so each opening removes exactly the lines that the previous
 * one added.
 */
#include "app/auto_tray_menu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "app/auto_switch.h"
#include "ui/text_catalogue.h"

namespace tr527 {
namespace {

constexpr const char* kDeviceLineProperty = "autoDeviceLine";

}  // namespace

void AddAutoSwitchMenu(QMenu* menu, AutoSwitch& autoSwitch,
                       std::function<QStringList()> deviceLines) {
  if (!menu) return;
  QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
  auto* pause = new QAction(menu);
  pause->setObjectName("auto_pause_menu");
  pause->setCheckable(true);
  pause->setProperty("textId", QStringLiteral("auto_pause_menu"));
  pause->setText(ui::TextCatalogue::Instance().Text(QStringLiteral("auto_pause_menu")));
  // With an empty menu, `first` is null and the action is appended.
  menu->insertAction(first, pause);
  menu->insertSeparator(first);
  const QPointer<AutoSwitch> guard(&autoSwitch);
  QObject::connect(pause, &QAction::toggled, menu, [guard](bool on) {
    if (guard) guard->SetPaused(on);
  });
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, pause, guard, deviceLines] {
    if (!guard) return;
    // setChecked emits toggled only on a change, and SetPaused ignores an unchanged state, so
    // opening the menu never flips the pause.
    pause->setChecked(guard->Paused());
    for (QAction* a : menu->actions())
      if (a->property(kDeviceLineProperty).toBool()) {
        menu->removeAction(a);
        a->deleteLater();
      }
    for (const QString& text : deviceLines ? deviceLines() : QStringList()) {
      auto* line = new QAction(text, menu);
      line->setEnabled(false);
      line->setProperty(kDeviceLineProperty, true);
      // Each line goes just above the pause action, so the lines keep the order deviceLines gives.
      menu->insertAction(pause, line);
    }
  });
}

}  // namespace tr527
