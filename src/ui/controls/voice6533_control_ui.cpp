/*
 * Shows and reads the headset audio page's controls, found by object name inside the content
 * widget that SetContent installs. Until then every lookup yields null, so each Show call does
 * nothing and each Read returns -1, 0 or an empty string. SetContent also places an EqCurveView in
 * "eq_curve_area" and sets the slider ranges. Updates made by code block the control's signals so
 * they do not come back as user changes. FollowSliders is the path for user moves: it copies
 * slider values to the labels and the curve, which keeps its own copy of the ten bands.
 */
#include "ui/controls/voice6533_control_ui.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace tr527 {

namespace {
// Band sliders are numbered 0 to 9 and equaliser options 1 to 13; kBandMin and kBandMax bound both
// the band sliders and the curve.
constexpr int kBands = 10;
constexpr int kChoices = 13;
constexpr int kBandMin = -20;
constexpr int kBandMax = 20;
// Height given as size hint to each custom name added to the combo.
constexpr int kComboItemHeight = 30;
}  // namespace

// The equaliser's response drawn through the ten band values.
class EqCurveView : public QWidget {
 public:
  explicit EqCurveView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("eq_response_curve"));
    setMinimumHeight(90);
  }
  // An index outside 0..9 is ignored; a value is clamped first, so 25 is stored as 20.
  void SetBand(int i, int v) {
    if (i < 0 || i >= kBands) return;
    bands_[size_t(i)] = std::clamp(v, kBandMin, kBandMax);
    update();
  }
  std::array<int, 10> Bands() const { return bands_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Plots inside an 8-pixel margin on each side.
    const QRectF r = QRectF(rect()).adjusted(8, 8, -8, -8);
    p.fillRect(rect(), QColor(0x16, 0x19, 0x20));
    p.setPen(QPen(QColor(0x2c, 0x31, 0x3c), 1));
    // Five grid lines, at -20, -10, 0, 10 and 20.
    for (int db : {kBandMin, kBandMin / 2, 0, kBandMax / 2, kBandMax}) {
      const qreal y = Y(r, db);
      p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    QVector<QPointF> pts;
    // Each band sits at the centre of its tenth of the width; with a width of 500, band 0 is at
    // left+25 and band 9 at left+475.
    for (int i = 0; i < kBands; ++i)
      pts.append({r.left() + r.width() * (i + 0.5) / kBands, Y(r, bands_[size_t(i)])});
    // A smooth line through the points (Catmull-Rom as cubic pieces).
    QPainterPath path(QPointF(r.left(), pts.front().y()));
    path.lineTo(pts.front());
    for (int i = 0; i + 1 < pts.size(); ++i) {
      // At the ends a missing neighbour is replaced by the end point itself: p0 equals p1 on the
      // first piece, and p3 equals p2 on the last.
      const QPointF p0 = pts[std::max(i - 1, 0)], p1 = pts[i], p2 = pts[i + 1],
                    p3 = pts[std::min<int>(i + 2, int(pts.size()) - 1)];
      // Control points are one sixth of the difference between neighbours, which gives a curve
      // that passes through every point.
      path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    path.lineTo(QPointF(r.right(), pts.back().y()));
    // A copy closed along the bottom edge, so the gradient fills the area under the curve and the
    // line itself stays open.
    QPainterPath fill = path;
    fill.lineTo(r.bottomRight());
    fill.lineTo(r.bottomLeft());
    fill.closeSubpath();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0xff, 0x6a, 0x1a, 110));
    g.setColorAt(1, QColor(0xff, 0x6a, 0x1a, 10));
    p.fillPath(fill, g);
    p.setPen(QPen(QColor(0xff, 0x8a, 0x3a), 2));
    p.drawPath(path);
    p.setBrush(QColor(0xff, 0xb0, 0x70));
    for (const QPointF& pt : pts) p.drawEllipse(pt, 3, 3);
  }

 private:
  // Maps a value to a height: -20 to the bottom, 20 to the top; with a height of 100, 10 lands 75
  // above the bottom.
  static qreal Y(const QRectF& r, int db) {
    return r.bottom() - r.height() * qreal(db - kBandMin) / qreal(kBandMax - kBandMin);
  }
  std::array<int, 10> bands_{};
};

CVoice6533ControlUI::CVoice6533ControlUI(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  // No margins, so the loaded content fills the page.
  layout->setContentsMargins(0, 0, 0, 0);
}

// A null content is ignored; the curve is created only when "eq_curve_area" exists, otherwise
// curve_ stays null and every curve update is skipped.
void CVoice6533ControlUI::SetContent(QWidget* content) {
  if (!content) return;
  content_ = content;
  layout()->addWidget(content);
  if (auto* area = Find<QWidget>(QStringLiteral("eq_curve_area"))) {
    // Reuses the area's layout, or gives it a vertical one if it has none.
    auto* l = area->layout() ? area->layout() : new QVBoxLayout(area);
    l->setContentsMargins(0, 0, 0, 0);
    curve_ = new EqCurveView(area);
    l->addWidget(curve_);
  }
  for (int i = 0; i < kBands; ++i)
    if (auto* s = Find<QSlider>(QStringLiteral("6533_eq_hz_slider_%1").arg(i)))
      s->setRange(kBandMin, kBandMax);
  for (const char* name : {"6533_MicIn_slider", "6533_MicMoniter_slider"})
    if (auto* s = Find<QSlider>(QString::fromLatin1(name))) s->setRange(0, 100);
  // The unavailable note starts hidden until ShowAudioUnavailable is called.
  if (auto* note = Find<QWidget>(QStringLiteral("hs_audio_unavailable_note"))) note->hide();
}

template <typename T>
T* CVoice6533ControlUI::Find(const QString& name) const {
  // content_ is a QPointer, so once the content is destroyed lookups return null instead of a
  // dangling widget.
  return content_ ? content_->findChild<T*>(name) : nullptr;
}

// A null button is ignored; signals are blocked so the change is not reported as a user click.
void CVoice6533ControlUI::SetChecked(QAbstractButton* b, bool on) {
  if (!b) return;
  const QSignalBlocker block(b);
  const bool exclusive = b->autoExclusive();
  // Auto-exclusivity is switched off for the call because a checked auto-exclusive button ignores
  // setChecked(false); it is restored afterwards.
  b->setAutoExclusive(false);
  b->setChecked(on);
  b->setAutoExclusive(exclusive);
}

std::array<int, 10> CVoice6533ControlUI::CurveBands() const {
  return curve_ ? curve_->Bands() : std::array<int, 10>{};
}

// Clears all 13 options, then checks n; for n outside 1..13 (for example 0) none stays checked and
// 0 is recorded.
void CVoice6533ControlUI::ShowEqChoice(int n) {
  for (int k = 1; k <= kChoices; ++k)
    SetChecked(Find<QAbstractButton>(QStringLiteral("6533_eq_option_%1").arg(k)), false);
  if (n >= 1 && n <= kChoices) {
    SetChecked(Find<QAbstractButton>(QStringLiteral("6533_eq_option_%1").arg(n)), true);
    eqShown_ = n;
  } else {
    eqShown_ = 0;
  }
}

void CVoice6533ControlUI::EnableCustomEq(bool on) {
  if (auto* w = Find<QWidget>(QStringLiteral("custom_eq_option_layout"))) w->setEnabled(on);
}

void CVoice6533ControlUI::ShowBand(int i, int value) {
  if (auto* s = Find<QSlider>(QStringLiteral("6533_eq_hz_slider_%1").arg(i))) {
    const QSignalBlocker block(s);
    s->setValue(value);
  }
  if (auto* l = Find<QLabel>(QStringLiteral("6533_eq_hz_value_%1").arg(i)))
    l->setText(QString::number(value));
  if (curve_) curve_->SetBand(i, value);
}

// Returns -1 when the slider is not found.
int CVoice6533ControlUI::ReadBand(int i) const {
  auto* s = Find<QSlider>(QStringLiteral("6533_eq_hz_slider_%1").arg(i));
  return s ? s->value() : -1;
}

void CVoice6533ControlUI::ShowMicOn(bool on) {
  SetChecked(Find<QAbstractButton>(QStringLiteral("6533_MicIn_option")), on);
}

void CVoice6533ControlUI::ShowMonitorOn(bool on) {
  SetChecked(Find<QAbstractButton>(QStringLiteral("6533_MicMoniter_option")), on);
}

void CVoice6533ControlUI::ShowLevelLabel(const char* label, int value) {
  if (auto* l = Find<QLabel>(QString::fromLatin1(label))) l->setText(QString::number(value));
}

void CVoice6533ControlUI::ShowMicLevel(int value) {
  if (auto* s = Find<QSlider>(QStringLiteral("6533_MicIn_slider"))) {
    const QSignalBlocker block(s);
    s->setValue(value);
  }
  ShowLevelLabel("6533_MicIn_value", value);
}

int CVoice6533ControlUI::ReadMicLevel() const {
  auto* s = Find<QSlider>(QStringLiteral("6533_MicIn_slider"));
  return s ? s->value() : -1;
}

void CVoice6533ControlUI::ShowMonitorLevel(int value) {
  if (auto* s = Find<QSlider>(QStringLiteral("6533_MicMoniter_slider"))) {
    const QSignalBlocker block(s);
    s->setValue(value);
  }
  ShowLevelLabel("6533_MicMoniter_value", value);
}

int CVoice6533ControlUI::ReadMonitorLevel() const {
  auto* s = Find<QSlider>(QStringLiteral("6533_MicMoniter_slider"));
  return s ? s->value() : -1;
}

// Only labels and the curve change here; the sliders are read, not set, so the user's values
// stand.
void CVoice6533ControlUI::FollowSliders() {
  for (int i = 0; i < kBands; ++i) {
    const int v = ReadBand(i);
    if (auto* l = Find<QLabel>(QStringLiteral("6533_eq_hz_value_%1").arg(i)))
      l->setText(QString::number(v));
    if (curve_) curve_->SetBand(i, v);
  }
  ShowLevelLabel("6533_MicIn_value", ReadMicLevel());
  ShowLevelLabel("6533_MicMoniter_value", ReadMonitorLevel());
}

void CVoice6533ControlUI::ShowCustomName(const std::string& text) {
  if (auto* e = Find<QLineEdit>(QStringLiteral("custom_eq_name_edit")))
    e->setText(QString::fromStdString(text));
}

std::string CVoice6533ControlUI::ReadCustomName() const {
  auto* e = Find<QLineEdit>(QStringLiteral("custom_eq_name_edit"));
  return e ? e->text().toStdString() : std::string();
}

void CVoice6533ControlUI::AddCustomName(const std::string& text) {
  auto* c = Find<QComboBox>(QStringLiteral("custom_eq_name_combo"));
  if (!c) return;
  // Blocked so that adding, including the first item that becomes current, emits no change of
  // selection.
  const QSignalBlocker block(c);
  // The name as typed, never taken for a text id.
  const QString name = QString::fromStdString(text);
  c->addItem(name, name);
  c->setItemData(c->count() - 1, QSize(0, kComboItemHeight), Qt::SizeHintRole);
}

void CVoice6533ControlUI::SelectCustomName(int k) {
  if (auto* c = Find<QComboBox>(QStringLiteral("custom_eq_name_combo"))) {
    const QSignalBlocker block(c);
    // An index outside the list clears the selection (-1); the name edit is emptied either way.
    c->setCurrentIndex(k >= 0 && k < c->count() ? k : -1);
  }
  ShowCustomName({});
}

int CVoice6533ControlUI::CustomNameIndex() const {
  auto* c = Find<QComboBox>(QStringLiteral("custom_eq_name_combo"));
  return c ? c->currentIndex() : -1;
}

int CVoice6533ControlUI::CustomNameCount() const {
  auto* c = Find<QComboBox>(QStringLiteral("custom_eq_name_combo"));
  return c ? c->count() : 0;
}

std::string CVoice6533ControlUI::CustomNameAt(int k) const {
  auto* c = Find<QComboBox>(QStringLiteral("custom_eq_name_combo"));
  return c && k >= 0 && k < c->count() ? c->itemText(k).toStdString() : std::string();
}

void CVoice6533ControlUI::RemoveCustomName(int k) {
  auto* c = Find<QComboBox>(QStringLiteral("custom_eq_name_combo"));
  if (!c || k < 0 || k >= c->count()) return;
  const QSignalBlocker block(c);
  c->removeItem(k);
}

void CVoice6533ControlUI::ClearCustomNames() {
  auto* c = Find<QComboBox>(QStringLiteral("custom_eq_name_combo"));
  if (!c) return;
  const QSignalBlocker block(c);
  c->clear();
}

// The note and the disabled body go together: unavailable shows the note and disables the body.
void CVoice6533ControlUI::ShowAudioUnavailable(bool unavailable) {
  if (auto* note = Find<QWidget>(QStringLiteral("hs_audio_unavailable_note")))
    note->setVisible(unavailable);
  if (auto* body = Find<QWidget>(QStringLiteral("hs_audio_body"))) body->setEnabled(!unavailable);
}

}  // namespace tr527
