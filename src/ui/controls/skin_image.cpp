/*
 * Resolves picture names to files, loads each file once into a per-path cache, and hands out
 * either a raster copy or a drawing scaled into a rectangle. Lookup keeps an entry for every path
 * it is asked for, readable or not, so a failed load is not retried. SkinPixmap renders an SVG
 * into the cached pixmap on first use. DrawSkinImage renders the SVG straight at the target size,
 * so vectors stay sharp at any scale.
 */
#include "ui/controls/skin_image.h"

#include <QDir>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <memory>

#include "ui/skin_resources.h"

namespace tr527::ui {
namespace {

// svg is set only for paths ending in ".svg"; valid records whether the single load attempt
// succeeded.
struct CachedImage {
  std::unique_ptr<QSvgRenderer> svg;
  QPixmap pixmap;
  bool valid = false;
};

// UI thread only: controls paint there.
CachedImage& Lookup(const QString& path) {
  static QHash<QString, std::shared_ptr<CachedImage>> cache;
  auto& slot = cache[path];
  if (!slot) {
    slot = std::make_shared<CachedImage>();
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
      slot->svg = std::make_unique<QSvgRenderer>(path);
      slot->valid = slot->svg->isValid();
    } else {
      slot->valid = slot->pixmap.load(path);
    }
  }
  return *slot;
}

}  // namespace

QString SkinImagePath(const QString& name) {
  if (name.isEmpty()) return {};
  if (QDir::isAbsolutePath(name)) return name;
  return SkinResources::ImageFile(name);
}

QPixmap SkinPixmap(const QString& name) {
  if (name.isEmpty()) return {};
  CachedImage& image = Lookup(SkinImagePath(name));
  if (!image.valid) return {};
  // The SVG raster is made once at its default size and kept, so later calls return the same
  // pixmap.
  if (image.svg && image.pixmap.isNull()) {
    QPixmap rendered(image.svg->defaultSize());
    rendered.fill(Qt::transparent);
    QPainter p(&rendered);
    image.svg->render(&p);
    p.end();
    image.pixmap = rendered;
  }
  return image.pixmap;
}

bool DrawSkinImage(QPainter& painter, const QRectF& target, const QString& name) {
  if (name.isEmpty() || target.isEmpty()) return false;
  CachedImage& image = Lookup(SkinImagePath(name));
  if (!image.valid) return false;
  const QSizeF natural = image.svg ? QSizeF(image.svg->defaultSize()) : QSizeF(image.pixmap.size());
  if (natural.isEmpty()) return false;
  // Example: a 100x50 picture in a 40x40 target scales to 40x20 and, once centred, leaves 10
  // pixels above and below.
  QRectF r(QPointF(), natural.scaled(target.size(), Qt::KeepAspectRatio));
  r.moveCenter(target.center());
  if (image.svg) {
    image.svg->render(&painter, r);
  } else {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(r, image.pixmap, QRectF(image.pixmap.rect()));
    painter.restore();
  }
  return true;
}

}  // namespace tr527::ui
