#pragma once
// The user's own background picture. It is checked (readable, at most 8192 pixels a side
// and 32 MB) and then copied into the user data folder ("skin/custom_background.<ext>"), so
// that moving or deleting the original later does not take the background with it.

#include <QString>
#include <optional>

#include "ui/skin_picture.h"

namespace tr527 {

// The copy's path; nothing (and `problem` set) when the picture was refused or could not
// be copied. A refused picture leaves no file behind.
std::optional<QString> ImportCustomPicture(const QString& chosen, ui::PictureProblem* problem);

// The folder the copies go to (created when missing).
QString CustomPictureFolder();

}  // namespace tr527
