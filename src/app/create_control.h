#pragma once
// The main window's layout tags: names of the program's own controls, and tags that stand
// for a whole layout file of the skin. Compared without regard to case.

#include <QString>
#include <vector>

class QWidget;

namespace tr527 {

struct MainControlTag {
  const char* tag;
  const char* className;   // a registered control class, or nullptr
  const char* layoutFile;  // a layout of the skin folder, or nullptr
};

const std::vector<MainControlTag>& MainControlTags();
// The control for a tag, or nullptr for tags the table does not have (or whose layout is
// missing), which are then left to the toolkit.
QWidget* CreateMainControl(const QString& tag, QWidget* parent);

}  // namespace tr527
