/*
 * Checks and renders background pictures in stages that stop at the first failure. The file's
 * presence and byte size come first, then its format and pixel size from the header or the SVG's
 * default size, and only then decoding. CheckPicture decodes a small thumbnail to prove the data
 * is intact. RenderPictureCovering decodes at the size shown and paints over black into an image
 * of exactly the size asked. It reports the first problem through an optional pointer.
 */
#include "ui/skin_picture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>

namespace tr527::ui {
namespace {

bool IsSvg(const QString& path) {
  // The check goes by extension only and ignores case.
  return path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
}

PictureProblem CheckFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile() || !info.isReadable()) return PictureProblem::kMissing;
  if (info.size() > kMaxPictureBytes) return PictureProblem::kFileTooLarge;
  return PictureProblem::kNone;
}

// Both sides must be 1 to 8192; an unknown size, which is negative, also fails.
bool SideOk(QSize s) {
  return s.width() > 0 && s.height() > 0 && s.width() <= kMaxPictureSide &&
         s.height() <= kMaxPictureSide;
}

// The rectangle of `natural`'s aspect that covers `target`, centred on it.
QRect CoverRect(QSizeF natural, QSize target) {
  // Example: a 1600x900 picture covering 800x800 scales to about 1422x800 at x = -311;
  // toAlignedRect rounds outward to x -312, width 1424.
  const QSizeF s = natural.scaled(QSizeF(target), Qt::KeepAspectRatioByExpanding);
  return QRectF(QPointF((target.width() - s.width()) / 2, (target.height() - s.height()) / 2), s)
      .toAlignedRect();
}

}  // namespace

PictureProblem CheckPicture(const QString& path) {
  if (const PictureProblem p = CheckFile(path); p != PictureProblem::kNone) return p;
  if (IsSvg(path)) {
    QSvgRenderer svg(path);
    if (!svg.isValid()) return PictureProblem::kNotAPicture;
    return SideOk(svg.defaultSize()) ? PictureProblem::kNone : PictureProblem::kTooManyPixels;
  }
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  if (!reader.canRead()) return PictureProblem::kNotAPicture;
  // The header's size first: a huge picture is refused before it is decoded.
  if (!SideOk(reader.size())) return PictureProblem::kTooManyPixels;
  // Decoded at a tenth of its size at most: enough to find a truncated or broken file.
  const QSize small = reader.size().scaled(QSize(256, 256), Qt::KeepAspectRatio);
  // A very thin picture such as 8192x1 scales to 256x0; expandedTo keeps it at least 256x1.
  reader.setScaledSize(small.expandedTo(QSize(1, 1)));
  return reader.read().isNull() ? PictureProblem::kNotAPicture : PictureProblem::kNone;
}

QImage RenderPictureCovering(const QString& path, QSize size, PictureProblem* problem) {
  // The dummy lets callers pass null and still gives the code below one place to write.
  PictureProblem dummy;
  PictureProblem& p = problem ? *problem : dummy;
  p = CheckFile(path);
  // An empty size returns a null image while the problem stays kNone.
  if (p != PictureProblem::kNone || size.isEmpty()) return {};
  QImage out(size, QImage::Format_ARGB32_Premultiplied);
  // Transparent parts of the picture show black.
  out.fill(Qt::black);
  if (IsSvg(path)) {
    QSvgRenderer svg(path);
    if (!svg.isValid()) {
      p = PictureProblem::kNotAPicture;
      return {};
    }
    if (!SideOk(svg.defaultSize())) {
      p = PictureProblem::kTooManyPixels;
      return {};
    }
    // The aspect ratio is already built into CoverRect, so the render fills that rectangle
    // exactly.
    svg.setAspectRatioMode(Qt::IgnoreAspectRatio);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, CoverRect(svg.defaultSize(), size));
    return out;
  }
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  if (!reader.canRead()) {
    p = PictureProblem::kNotAPicture;
    return {};
  }
  if (!SideOk(reader.size())) {
    p = PictureProblem::kTooManyPixels;
    return {};
  }
  const QRect cover = CoverRect(reader.size(), size);
  // Never decoded larger than its own size.
  reader.setScaledSize(cover.size().boundedTo(reader.size()));
  const QImage decoded = reader.read();
  if (decoded.isNull()) {
    p = PictureProblem::kNotAPicture;
    return {};
  }
  QPainter painter(&out);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(cover, decoded);
  return out;
}

}  // namespace tr527::ui
