#pragma once
// "RedioMacroButton": a button of the macro page that shows a radio mark picture
// ("redioimage") before its text.

#include <QPushButton>
#include <QString>

namespace tr527::ui {

class CRedioMacroButtonUI : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(QString redioimage READ RedioImage WRITE SetRedioImage)
 public:
  explicit CRedioMacroButtonUI(QWidget* parent = nullptr);

  QString RedioImage() const { return redio_; }
  void SetRedioImage(const QString& image);
  // Where the mark is drawn: a square at the left, as tall as the text line.
  QRect MarkRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString redio_;
};

}  // namespace tr527::ui
