#pragma once
// "HandImgSelectButton": a button with a picture ("handimage") and a pointer shape chosen
// by name in the layout ("cursor": "arrow", "ibeam", "wait", "cross", "uparrow", "size",
// "icon", "sizenwse", "sizenesw", "sizewe", "sizens", "sizeall", "no", "hand").

#include <QPushButton>
#include <QString>
#include <optional>

namespace tr527::ui {

// The standard pointer shape of a name (compared without regard to case); nothing for a
// name that is not one of them.
std::optional<Qt::CursorShape> CursorShapeForName(const QString& name);

class CHandImgSelectButtonUI : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(QString handimage READ HandImage WRITE SetHandImage)
  // Takes the place of QWidget's cursor property in layouts: the value is a name.
  Q_PROPERTY(QString cursor READ CursorName WRITE SetCursorName)
 public:
  explicit CHandImgSelectButtonUI(QWidget* parent = nullptr);

  QString HandImage() const { return hand_; }
  void SetHandImage(const QString& image);
  QString CursorName() const { return cursorName_; }
  // An unknown name is ignored: the pointer stays as it was.
  void SetCursorName(const QString& name);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString hand_;
  QString cursorName_;
};

}  // namespace tr527::ui
