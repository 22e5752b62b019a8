/*
 * Paints a window's background through a hidden child object that filters the root's paint events.
 * ApplySkinBackground finds this painter by object name, or creates it, then stores the choice,
 * drops the cached picture and asks for a repaint. On each paint the painter fills with the
 * colour, or draws a picture rendered to the window's current size. That picture stays cached
 * until the size or the choice changes.
 */
#include "ui/skin_background.h"

#include <QDir>
#include <QEvent>
#include <QPainter>
#include <QWidget>

#include "base/debug_channel.h"
#include "base/environment_paths.h"
#include "ui/skin_picture.h"

namespace tr527::ui {
namespace {

constexpr const char* kPainterName = "tr527SkinBackground";
const QColor kFallbackFill(0x10, 0x12, 0x17);

class BackgroundPainter : public QObject {
 public:
  // Parented to the root, so it is deleted with the root; it filters paints from the moment it is
  // built.
  explicit BackgroundPainter(QWidget* root) : QObject(root), root_(root) {
    setObjectName(kPainterName);
    root->installEventFilter(this);
  }

  void Set(const SkinChangedParam& param) {
    param_ = param;
    // The cache is cleared so a new choice is rendered again even when the size has not changed.
    cached_ = QImage();
    root_->update();
  }
  const SkinChangedParam& Param() const { return param_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter paints first and returns false, so the widget's own painting still runs on top of
    // the background.
    if (watched == root_ && event->type() == QEvent::Paint) {
      QPainter p(root_);
      if (param_.isColour) {
        p.fillRect(root_->rect(), QColor::fromRgba(param_.colour));
      } else {
        p.drawImage(0, 0, Picture());
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // The picture at the window's size, made again only when the size or choice changes.
  const QImage& Picture() {
    const QSize size = root_->size();
    // A null cache never counts as a hit, even when its size matches.
    if (cached_.size() == size && !cached_.isNull()) return cached_;
    PictureProblem problem = PictureProblem::kNone;
    cached_ = RenderPictureCovering(SkinPicturePath(param_.image), size, &problem);
    // The fallback is skipped when the default picture itself failed, so it is not rendered twice.
    if (cached_.isNull() && param_.image != QLatin1String(kDefaultSkinImage)) {
      DebugPrintf("background %s cannot be shown (%d): default picture", qPrintable(param_.image),
                  static_cast<int>(problem));
      cached_ = RenderPictureCovering(SkinPicturePath(kDefaultSkinImage), size);
    }
    // The last resort: a dark fill at the window's size.
    if (cached_.isNull()) {
      cached_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
      cached_.fill(kFallbackFill);
    }
    return cached_;
  }

  QWidget* root_;
  SkinChangedParam param_ = SkinChangedParam::Picture(kDefaultSkinImage);
  QImage cached_;
};

// Only direct children are searched, so a nested window's painter is never found by its parent.
BackgroundPainter* PainterOf(const QWidget* root) {
  // Found by its name: the painter has no meta-object of its own to be cast by.
  QObject* found =
      root ? root->findChild<QObject*>(kPainterName, Qt::FindDirectChildrenOnly) : nullptr;
  return static_cast<BackgroundPainter*>(found);
}

}  // namespace

QString SkinPicturePath(const QString& image) {
  // Empty and absolute paths are returned unchanged. A relative name such as
  // "common/background.png" is appended directly to SkinFolder().
  if (image.isEmpty() || QDir::isAbsolutePath(image)) return image;
  return QString::fromStdString(SkinFolder()) + image;
}

void ApplySkinBackground(QWidget* root, const SkinChangedParam& param) {
  if (!root) return;
  BackgroundPainter* painter = PainterOf(root);
  if (!painter) painter = new BackgroundPainter(root);
  painter->Set(param);
}

SkinChangedParam SkinBackgroundOf(const QWidget* root) {
  if (const BackgroundPainter* painter = PainterOf(root)) return painter->Param();
  // A null root, or one with no painter yet, reports the default picture.
  return SkinChangedParam::Picture(kDefaultSkinImage);
}

}  // namespace tr527::ui
