#pragma once
// "CChartViewUI": named values drawn as a histogram (one pillar per item, heights relative
// to the largest value) or as a pie (one sector per item from 12 o'clock clockwise, angles
// in proportion to the values). Layout attributes: "view" ("histpgram" or "pie"),
// "shadowimage"/"shadowimageheight" (a picture under the pillars), "pillarimage"/
// "pillarimagewidth" (the pillars' picture and width), "showtext" and "showhtml" ("true"
// or anything else: names and values shown; names as rich text), "font" (a font id).

#include <QColor>
#include <QString>
#include <QVector>
#include <QWidget>

namespace tr527::ui {

struct ChartItem {
  QString name;
  double value = 0;  // negative and non-finite values count as 0
};

class CChartViewUI : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString view READ View WRITE SetView)
  Q_PROPERTY(QString shadowimage READ ShadowImage WRITE SetShadowImage)
  Q_PROPERTY(int shadowimageheight READ ShadowImageHeight WRITE SetShadowImageHeight)
  Q_PROPERTY(QString pillarimage READ PillarImage WRITE SetPillarImage)
  Q_PROPERTY(int pillarimagewidth READ PillarImageWidth WRITE SetPillarImageWidth)
  Q_PROPERTY(QString showtext READ ShowTextAttribute WRITE SetShowTextAttribute)
  Q_PROPERTY(QString showhtml READ ShowHtmlAttribute WRITE SetShowHtmlAttribute)
  Q_PROPERTY(int font READ FontId WRITE SetFontId)
 public:
  enum class ViewKind { kHistogram, kPie };

  explicit CChartViewUI(QWidget* parent = nullptr);

  void Add(const QString& name, double value);
  void SetItems(const QVector<ChartItem>& items);
  void Clear();
  const QVector<ChartItem>& Items() const { return items_; }

  ViewKind Kind() const { return kind_; }
  QString View() const;
  // "pie" draws a pie; anything else the histogram (the layouts spell it "histpgram").
  void SetView(const QString& view);

  QString ShadowImage() const { return shadowImage_; }
  void SetShadowImage(const QString& image);
  int ShadowImageHeight() const { return shadowHeight_; }
  void SetShadowImageHeight(int h);
  QString PillarImage() const { return pillarImage_; }
  void SetPillarImage(const QString& image);
  int PillarImageWidth() const { return pillarWidth_; }
  void SetPillarImageWidth(int w);
  bool ShowText() const { return showText_; }
  QString ShowTextAttribute() const { return showText_ ? "true" : "false"; }
  void SetShowTextAttribute(const QString& v);
  bool ShowHtml() const { return showHtml_; }
  QString ShowHtmlAttribute() const { return showHtml_ ? "true" : "false"; }
  void SetShowHtmlAttribute(const QString& v);
  int FontId() const { return fontId_; }
  void SetFontId(int id);

  // The colour of item `index`'s pillar or sector.
  static QColor ItemColour(int index);
  // The pie's circle and the pillars' rectangles for the current size and items.
  QRectF PieRect() const;
  QVector<QRectF> PillarRects() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static double Usable(double v);
  double Total() const;
  double Largest() const;
  void PaintHistogram(QPainter& p);
  void PaintPie(QPainter& p);
  void DrawName(QPainter& p, const QRectF& box, const QString& name, Qt::Alignment align);
  QFont ChartFont() const;
  int TextLineHeight() const;

  QVector<ChartItem> items_;
  ViewKind kind_ = ViewKind::kHistogram;
  QString shadowImage_;
  int shadowHeight_ = 0;
  QString pillarImage_;
  int pillarWidth_ = 0;
  bool showText_ = false;
  bool showHtml_ = false;
  int fontId_ = -1;
};

}  // namespace tr527::ui
