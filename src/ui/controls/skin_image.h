#pragma once
// Pictures that layouts name by file: a path relative to the skin folder (or absolute),
// SVG or any raster format Qt reads. Drawn scaled into a rectangle with their aspect kept.

#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace tr527::ui {

// The file a picture name stands for ("" for an empty name).
QString SkinImagePath(const QString& name);

// The picture as a raster at its own size (SVG at its default size); null when unreadable.
QPixmap SkinPixmap(const QString& name);

// Draws the picture centred in `target`, as large as fits; false when it cannot be read.
bool DrawSkinImage(QPainter& painter, const QRectF& target, const QString& name);

}  // namespace tr527::ui
