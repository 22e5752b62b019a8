#pragma once
// Background pictures: the checks a picture passes before it is used or kept, and its
// rendering to cover a window (scaled with its aspect kept, centred, the overflow cut off).
// SVG pictures are rendered at the size asked for; raster pictures are decoded once, at the
// size they are shown.

#include <QImage>
#include <QSize>
#include <QString>

namespace tr527::ui {

inline constexpr int kMaxPictureSide = 8192;
inline constexpr qint64 kMaxPictureBytes = 32LL * 1024 * 1024;

enum class PictureProblem {
  kNone,
  kMissing,       // no such file, or it cannot be opened
  kFileTooLarge,  // more than kMaxPictureBytes
  kNotAPicture,   // no format Qt reads, or it does not decode
  kTooManyPixels  // a side longer than kMaxPictureSide, or empty
};

// Reads the whole picture once (the file is small by then) and tells what is wrong with it.
PictureProblem CheckPicture(const QString& path);

// The picture scaled to cover `size`; a null image (with `problem` set) when it cannot be
// used.
QImage RenderPictureCovering(const QString& path, QSize size, PictureProblem* problem = nullptr);

}  // namespace tr527::ui
