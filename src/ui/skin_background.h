#pragma once
// A window's background under its controls: a plain colour, or a picture covering the
// control (see skin_picture.h). A picture that cannot be shown falls back to the default
// picture, and that to a dark fill, so a window is never left unpainted.

#include "ui/skin_observer.h"

class QWidget;

namespace tr527::ui {

// Paints `root`'s background from now on as `param` says (colour or picture).
void ApplySkinBackground(QWidget* root, const SkinChangedParam& param);
// What `root` shows now; the default picture when nothing was applied.
SkinChangedParam SkinBackgroundOf(const QWidget* root);

// A skin-relative picture name or an absolute path, as a file path.
QString SkinPicturePath(const QString& image);

}  // namespace tr527::ui
