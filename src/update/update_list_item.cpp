/*
 * One row of the update list: a skin layout loaded into the widget, whose named sub-controls the
 * setters drive. SetState maps a state 0-8 to a text id, whether the row can be ticked, the
 * progress and done indicators, and the colours. The window reads the state, percent and tick back
 * to steer its own flow. The row paints its own rounded background, plus a frame that follows the
 * tick and the hover.
 */
#include "update/update_list_item.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include "ui/control_factory.h"
#include "ui/skin_loader.h"
#include "ui/text_catalogue.h"

namespace tr527 {
namespace {

// Indexed by state; states 1 and 2 share a text, so they look alike.
constexpr const char* kStateTexts[] = {"LessUpdateText",   "NeedUpdateText",  "NeedUpdateText",
                                       "DownloadWaitText", "DownloadIngText", "DownloadOkText",
                                       "UpdateIngText",    "UpdateOkText",    "UpdateFailText"};

// States whose colours are white / grey rather than blue.
bool Quiet(int state) { return state == 0 || state == 7; }

}  // namespace

CUpdateInfoListItemUI::CUpdateInfoListItemUI(QWidget* parent) : QWidget(parent) {
  setObjectName("update_list_item");
  setFixedHeight(kHeight);
  setAttribute(Qt::WA_Hover);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  ui::SkinLoader loader;
  if (QWidget* content = loader.LoadLayout(QLatin1String(kLayout), this)) box->addWidget(content);
  // Sub-controls are found by name.
  check_ = findChild<QCheckBox*>("check_name_select");
  oldRev_ = findChild<QLabel*>("OldRev");
  newRev_ = findChild<QLabel*>("updateRev");
  arrow_ = findChild<QLabel*>("update_rev_arrow");
  status_ = findChild<QLabel*>("update_status_text");
  ing_ = findChild<QWidget*>("update_status_ing");
  bar_ = findChild<QProgressBar*>("update_progress_bar");
  value_ = findChild<QLabel*>("update_progress_value");
  ok_ = findChild<QLabel*>("update_status_ok");
  // Toggling repaints the row so its frame matches the tick at once.
  if (check_) connect(check_, &QCheckBox::toggled, this, [this] { update(); });
  // The columns stay in place when a row has no new version.
  for (QWidget* w : {static_cast<QWidget*>(newRev_), static_cast<QWidget*>(arrow_)}) {
    if (!w) continue;
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
  }
  // The new version column starts hidden.
  SetNewVersion(QString());
  SetState(0);
}

void CUpdateInfoListItemUI::Register() {
  ui::ControlFactory::Instance().RegistControl(
      "CUpdateInfoListItemUI", [](QWidget* parent) { return new CUpdateInfoListItemUI(parent); });
}

QString CUpdateInfoListItemUI::StateTextId(int state) {
  if (state < 0 || state > 8) return QString();
  return QLatin1String(kStateTexts[state]);
}

void CUpdateInfoListItemUI::SetState(int state) {
  // Repeating the current state returns early, so a percent already shown is not reset to 0.
  if (state == state_ || state < 0 || state > 8) return;
  state_ = state;
  if (status_) ui::TextCatalogue::SetTextId(status_, StateTextId(state));
  // Only rows that need an update or have failed can be ticked; the window can re-enable others
  // through SetTickEnabled.
  if (check_) check_->setEnabled(state == 1 || state == 2 || state == 8);
  const bool progress = state == 4 || state == 6;
  if (ing_) ing_->setVisible(progress);
  if (ok_) ok_->setVisible(state == 5);
  // Entering the downloading or updating state restarts the bar at 0%.
  if (progress) SetPercent(0);
  ApplyColours();
  update();
}

void CUpdateInfoListItemUI::ApplyColours() {
  // Text and selected text / disabled text, by state.
  const QString colour = Quiet(state_) ? "#ffffff" : "#0099ff";
  const QString disabled = Quiet(state_) ? "#666666" : "#0078c8";
  const QString sheet =
      QString("QLabel, QCheckBox { color: %1; } QCheckBox:disabled { color: %2; }")
          .arg(colour, disabled);
  if (status_) status_->setStyleSheet(sheet);
  if (check_) check_->setStyleSheet(sheet);
}

void CUpdateInfoListItemUI::SetName(const QString& name) {
  if (check_) ui::TextCatalogue::SetPlainText(check_, name);
}

void CUpdateInfoListItemUI::SetOldVersion(const QString& text) {
  if (oldRev_) ui::TextCatalogue::SetPlainText(oldRev_, text);
}

void CUpdateInfoListItemUI::SetNewVersion(const QString& text) {
  if (newRev_) {
    ui::TextCatalogue::SetPlainText(newRev_, text);
    // Hidden when the text is empty; the size policy set in the constructor keeps its space.
    newRev_->setVisible(!text.isEmpty());
  }
  if (arrow_) arrow_->setVisible(!text.isEmpty());
}

void CUpdateInfoListItemUI::SetPercent(int percent) {
  // Example: 130 shows 100% and -5 shows 0%.
  percent_ = std::clamp(percent, 0, 100);
  if (bar_) bar_->setValue(percent_);
  if (value_) ui::TextCatalogue::SetPlainText(value_, QString("%1%2").arg(percent_).arg("%"));
}

// A row without its check box reads as unticked and disabled.
bool CUpdateInfoListItemUI::Ticked() const { return check_ && check_->isChecked(); }

void CUpdateInfoListItemUI::SetTicked(bool ticked) {
  if (check_) check_->setChecked(ticked);
}

void CUpdateInfoListItemUI::SetTickEnabled(bool enabled) {
  if (check_) check_->setEnabled(enabled);
}

bool CUpdateInfoListItemUI::TickEnabled() const { return check_ && check_->isEnabled(); }

void CUpdateInfoListItemUI::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void CUpdateInfoListItemUI::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

void CUpdateInfoListItemUI::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Inset by half a pixel so a one-pixel pen falls on whole pixels.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1a, 0x1e, 0x25));
  p.drawRoundedRect(r, 6, 6);
  // No frame unless ticked or hovered while it can be ticked.
  const bool hot = hovered_ && TickEnabled();
  if (Ticked() || hot) {
    // The hover colour wins over the ticked colour when both apply.
    p.setPen(QPen(hot ? QColor(0x3a, 0xa0, 0xff) : QColor(0x0b, 0x78, 0xc8), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 6, 6);
  }
}

}  // namespace tr527
