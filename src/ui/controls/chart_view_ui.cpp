/*
 * Paints a list of named values either as pillars or as a pie, and recomputes all geometry from
 * the widget's size on every paint. Each setter stores its value and calls update(); paintEvent
 * then picks PaintHistogram or PaintPie from kind_. Values pass through Usable before any sum or
 * maximum. PillarRects and PaintHistogram each derive the same baseline from the margin, the text
 * line and the shadow height, so the two must stay in step.
 */
#include "ui/controls/chart_view_ui.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "ui/controls/skin_image.h"
#include "ui/font_set.h"

namespace tr527::ui {
namespace {

// Space left clear around the plot on every side, in pixels.
constexpr double kMargin = 8;
constexpr double kGap = 4;

}  // namespace

CChartViewUI::CChartViewUI(QWidget* parent) : QWidget(parent) {}

// NaN, infinities, zero and negatives all become 0, so they draw no pillar or sector and add
// nothing to totals.
double CChartViewUI::Usable(double v) { return std::isfinite(v) && v > 0 ? v : 0.0; }

void CChartViewUI::Add(const QString& name, double value) {
  items_.append({name, value});
  update();
}

void CChartViewUI::SetItems(const QVector<ChartItem>& items) {
  items_ = items;
  update();
}

void CChartViewUI::Clear() {
  items_.clear();
  update();
}

QString CChartViewUI::View() const {
  return kind_ == ViewKind::kPie ? QStringLiteral("pie") : QStringLiteral("histpgram");
}

// The comparison ignores case; any value other than pie selects the histogram.
void CChartViewUI::SetView(const QString& view) {
  kind_ = view.compare(QLatin1String("pie"), Qt::CaseInsensitive) == 0 ? ViewKind::kPie
                                                                       : ViewKind::kHistogram;
  update();
}

void CChartViewUI::SetShadowImage(const QString& image) {
  shadowImage_ = image;
  update();
}

void CChartViewUI::SetShadowImageHeight(int h) {
  shadowHeight_ = std::max(0, h);
  update();
}

void CChartViewUI::SetPillarImage(const QString& image) {
  pillarImage_ = image;
  update();
}

void CChartViewUI::SetPillarImageWidth(int w) {
  pillarWidth_ = std::max(0, w);
  update();
}

// Only the exact lower-case string true turns text on; True or 1 turns it off.
void CChartViewUI::SetShowTextAttribute(const QString& v) {
  showText_ = v == QLatin1String("true");
  update();
}

void CChartViewUI::SetShowHtmlAttribute(const QString& v) {
  showHtml_ = v == QLatin1String("true");
  update();
}

void CChartViewUI::SetFontId(int id) {
  fontId_ = id;
  update();
}

QColor CChartViewUI::ItemColour(int index) {
  static const QColor kColours[] = {
      QColor(0x1f, 0x8f, 0xff), QColor(0x7a, 0x5c, 0xff), QColor(0x00, 0xc6, 0xa8),
      QColor(0xff, 0xa7, 0x26), QColor(0xf0, 0x4f, 0x78), QColor(0x8b, 0xd3, 0x46),
      QColor(0x26, 0xc6, 0xda), QColor(0xc0, 0x7c, 0xf0),
  };
  constexpr int n = static_cast<int>(std::size(kColours));
  // The double modulo keeps negative indices in range: with 8 colours, index -1 maps to 7 and
  // index 9 maps to 1.
  return kColours[((index % n) + n) % n];
}

double CChartViewUI::Total() const {
  double total = 0;
  for (const ChartItem& item : items_) total += Usable(item.value);
  return total;
}

double CChartViewUI::Largest() const {
  double largest = 0;
  for (const ChartItem& item : items_) largest = std::max(largest, Usable(item.value));
  return largest;
}

QFont CChartViewUI::ChartFont() const {
  // A negative id, which is the default, uses the widget's own font; otherwise the font comes from
  // FontSet.
  return fontId_ >= 0 ? FontSet::Instance().Font(fontId_) : font();
}

int CChartViewUI::TextLineHeight() const { return QFontMetrics(ChartFont()).height(); }

// Example: a 300 by 200 widget leaves 284 by 184 inside the margins; with the legend shown, the
// width shrinks to 156.2, so the pie is a 156.2-pixel square centred in that left part.
QRectF CChartViewUI::PieRect() const {
  QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
  // The legend takes the right part when names are shown.
  if (showText_ && !items_.isEmpty()) area.setWidth(area.width() * 0.55);
  const double side = std::max(0.0, std::min(area.width(), area.height()));
  QRectF pie(0, 0, side, side);
  pie.moveCenter(area.center());
  return pie;
}

QVector<QRectF> CChartViewUI::PillarRects() const {
  QVector<QRectF> out;
  if (items_.isEmpty()) return out;
  const QRectF plot = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
  const double line = showText_ ? TextLineHeight() + kGap : 0;
  const double shadow = shadowImage_.isEmpty() ? 0 : shadowHeight_;
  const double baseline = plot.bottom() - line - shadow;
  const double top = plot.top() + line;
  const double tallest = std::max(0.0, baseline - top);
  // Each item gets an equal slot. Without a pillarimagewidth, a pillar fills 55% of its slot, kept
  // between 2 and 48 pixels: 184 pixels for 4 items gives slots of 46 and pillars of 25.3, centred
  // 10.35 pixels into each slot.
  const double slot = plot.width() / items_.size();
  const double width =
      pillarWidth_ > 0 ? std::min<double>(pillarWidth_, slot) : std::clamp(slot * 0.55, 2.0, 48.0);
  const double largest = Largest();
  for (int i = 0; i < items_.size(); ++i) {
    // Heights scale against the largest usable value, so that value reaches the top: with values
    // 10 and 5 and 84 pixels of room, the pillars rise 84 and 42. All-zero data gives zero-height
    // rects at the baseline.
    const double h = largest > 0 ? tallest * Usable(items_[i].value) / largest : 0;
    const double x = plot.left() + slot * i + (slot - width) / 2;
    out.append(QRectF(x, baseline - h, width, h));
  }
  return out;
}

void CChartViewUI::DrawName(QPainter& p, const QRectF& box, const QString& name,
                            Qt::Alignment align) {
  // Rich text is laid out by a QTextDocument without margin, centred vertically in the box,
  // clipped to it and coloured with the palette's window text colour.
  if (showHtml_) {
    QTextDocument doc;
    doc.setDefaultFont(ChartFont());
    doc.setDocumentMargin(0);
    doc.setHtml(name);
    const QSizeF size = doc.size();
    double x = box.left();
    if (align & Qt::AlignHCenter) x = box.center().x() - size.width() / 2;
    const double y = box.center().y() - size.height() / 2;
    p.save();
    p.setClipRect(box);
    p.translate(x, y);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    doc.documentLayout()->draw(&p, context);
    p.restore();
    return;
  }
  // A plain name is cut with an ellipsis on the right to fit the box width.
  const QFontMetrics fm(ChartFont());
  p.drawText(box, align | Qt::AlignVCenter,
             fm.elidedText(name, Qt::ElideRight, static_cast<int>(box.width())));
}

void CChartViewUI::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setFont(ChartFont());
  if (kind_ == ViewKind::kPie)
    PaintPie(p);
  else
    PaintHistogram(p);
}

void CChartViewUI::PaintHistogram(QPainter& p) {
  const QVector<QRectF> pillars = PillarRects();
  const QRectF plot = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
  const double line = showText_ ? TextLineHeight() + kGap : 0;
  const double shadow = shadowImage_.isEmpty() ? 0 : shadowHeight_;
  const double baseline = plot.bottom() - line - shadow;
  if (shadow > 0) {
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The shadow picture lies under the whole row of pillars, stretched.
    const QPixmap picture = SkinPixmap(shadowImage_);
    if (!picture.isNull())
      p.drawPixmap(QRectF(plot.left(), baseline, plot.width(), shadow), picture,
                   QRectF(picture.rect()));
    p.restore();
  }
  QColor axis = palette().color(QPalette::WindowText);
  axis.setAlpha(70);
  p.setPen(QPen(axis, 1));
  // The half-pixel offset centres the 1-pixel pen on a pixel row so the axis stays sharp under
  // antialiasing.
  p.drawLine(QPointF(plot.left(), baseline + 0.5), QPointF(plot.right(), baseline + 0.5));

  const QPixmap pillarPicture = SkinPixmap(pillarImage_);
  const double slot = items_.isEmpty() ? 0 : plot.width() / items_.size();
  for (int i = 0; i < pillars.size(); ++i) {
    const QRectF& r = pillars[i];
    if (r.height() > 0) {
      if (!pillarPicture.isNull()) {
        p.drawPixmap(r, pillarPicture, QRectF(pillarPicture.rect()));
      } else {
        const QColor c = ItemColour(i);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, c.lighter(125));
        g.setColorAt(1, c.darker(130));
        QPainterPath path;
        const double radius = std::min(4.0, r.width() / 3);
        // The rounded shape is extended by the radius below the pillar and then clipped back to
        // it, so only the top corners come out rounded.
        path.addRoundedRect(r.adjusted(0, 0, 0, radius), radius, radius);
        p.save();
        p.setClipRect(QRectF(r.left(), r.top(), r.width(), r.height()));
        p.fillPath(path, g);
        p.restore();
      }
    }
    if (!showText_) continue;
    // Each item's text spans its whole slot: the name sits in the last text line of the plot, and
    // the value sits just above the pillar's top.
    const QRectF cell(plot.left() + slot * i, 0, slot, TextLineHeight());
    p.setPen(palette().color(QPalette::WindowText));
    DrawName(p, cell.translated(0, plot.bottom() - TextLineHeight()), items_[i].name,
             Qt::AlignHCenter);
    QColor valueColour = palette().color(QPalette::WindowText);
    valueColour.setAlpha(180);
    p.setPen(valueColour);
    p.drawText(cell.translated(0, r.top() - TextLineHeight() - kGap / 2),
               Qt::AlignHCenter | Qt::AlignBottom,
               QString::number(Usable(items_[i].value), 'g', 6));
  }
}

void CChartViewUI::PaintPie(QPainter& p) {
  const QRectF pie = PieRect();
  // When the pie is this small, nothing is drawn, and the legend is skipped with it.
  if (pie.width() < 2) return;
  const double total = Total();
  if (total <= 0) {
    // Nothing to share out: an empty outline keeps the chart's place.
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlpha(60);
    p.setPen(QPen(outline, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(pie.adjusted(1, 1, -1, -1));
  } else {
    // Sectors from 12 o'clock clockwise.
    p.setPen(Qt::NoPen);
    // Qt measures angles anticlockwise from 3 o'clock in sixteenths of a degree, so 90 is 12
    // o'clock and a negative span runs clockwise. Values 1 and 3 give sweeps of 90 and 270, and
    // the second sector starts at 0, where the first one ended.
    double start = 90.0;
    for (int i = 0; i < items_.size(); ++i) {
      const double sweep = 360.0 * Usable(items_[i].value) / total;
      if (sweep <= 0) continue;
      p.setBrush(ItemColour(i));
      // An item holding the whole total is drawn as a plain circle.
      if (sweep >= 360.0)
        p.drawEllipse(pie);
      else
        p.drawPie(pie, qRound(start * 16), -qRound(sweep * 16));
      start -= sweep;
    }
  }
  if (!showText_ || items_.isEmpty()) return;
  // The legend: a swatch, the name and its share, one row per item.
  const double row = TextLineHeight() + kGap;
  const double left = pie.right() + 3 * kMargin;
  const double width = rect().right() - kMargin - left;
  // No legend is drawn when the space right of the pie is no wider than one row.
  if (width <= row) return;
  double y = rect().center().y() - row * items_.size() / 2;
  for (int i = 0; i < items_.size(); ++i, y += row) {
    const QRectF swatch(left, y + (row - 10) / 2, 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(ItemColour(i));
    p.drawRoundedRect(swatch, 2, 2);
    p.setPen(palette().color(QPalette::WindowText));
    const double share = total > 0 ? 100.0 * Usable(items_[i].value) / total : 0.0;
    // Shares below 10 % keep one decimal, so 4.5 shows as 4.5 % and 37.2 shows as 37 %.
    const QString percent = QStringLiteral("%1 %").arg(share, 0, 'f', share < 10 ? 1 : 0);
    const QFontMetrics fm(ChartFont());
    const double percentWidth = fm.horizontalAdvance(percent) + kGap;
    // The name box starts after the swatch and stops short of the right-aligned percentage, which
    // is drawn across the full row width.
    const QRectF nameBox(swatch.right() + 2 * kGap, y, width - 14 - percentWidth - 2 * kGap, row);
    DrawName(p, nameBox, items_[i].name, Qt::AlignLeft);
    p.drawText(QRectF(left, y, width, row), Qt::AlignRight | Qt::AlignVCenter, percent);
  }
}

}  // namespace tr527::ui
