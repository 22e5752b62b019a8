/*
 * Shows one device's power state in a widget whose six children come from a loaded layout and are
 * looked up by object name. ShowPowerBlock copies a raw block into a 64-byte buffer padded with
 * zeros. It reads byte 0 as the level, byte 1 as the power state, byte 3 as the wireless flag for
 * kinds 1 and 2, byte 5 as the phone type for kind 3, and passes byte 4 out through powerReport.
 * The kind stored by SetKind decides which of those bytes are read. Backgrounds are recorded in a
 * "bkimage" property so BackgroundOf can return them.
 */
#include "ui/controls/device_power_ui.h"

#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStyle>
#include <algorithm>
#include <array>
#include <cstring>

#include "ui/notify_pump.h"
#include "ui/skin_resources.h"
#include "ui/text_catalogue.h"

namespace tr527::ui {
namespace {

constexpr const char* kBackgroundProperty = "bkimage";
constexpr size_t kBlockBytes = 64;
constexpr int kLowBattery = 20;  // percent at and below which the bar warns

}  // namespace

CMpDevicePowerUI::CMpDevicePowerUI(QWidget* parent) : QWidget(parent) {
  // Without this attribute a plain QWidget does not paint a style-sheet background.
  setAttribute(Qt::WA_StyledBackground);
}

void CMpDevicePowerUI::SetKind(int kind, int value) {
  kind_ = kind;
  value_ = value;
  // Only keyboards and mice have a receiver, only the mousepad a phone charger.
  if (QWidget* mark = findChild<QWidget*>(QStringLiteral("device_wuxian_logo")))
    mark->setVisible(false);
  // Kind 3 is the only kind whose blocks fill in the phone label (see ShowPowerBlock).
  if (QWidget* phone = findChild<QWidget*>(QStringLiteral("device_phone_type")))
    phone->setVisible(kind == 3);
}

// Looks up only the pointers that are still null, so once found a child is not searched again. A
// QPointer turns null when its child is deleted, so a lost child is searched for on the next call.
// Returns true only when all six are found.
bool CMpDevicePowerUI::FindChildren() {
  if (!layout_) layout_ = findChild<QWidget*>(QStringLiteral("device_power_Layout"));
  if (!value_label_) value_label_ = findChild<QLabel*>(QStringLiteral("device_power_value"));
  if (!wireless_) wireless_ = findChild<QLabel*>(QStringLiteral("device_wuxian_logo"));
  if (!progress_) progress_ = findChild<QProgressBar*>(QStringLiteral("device_Power_progress"));
  if (!status_) status_ = findChild<QLabel*>(QStringLiteral("device_power_status"));
  if (!phone_) phone_ = findChild<QLabel*>(QStringLiteral("device_phone_type"));
  return layout_ && value_label_ && wireless_ && progress_ && status_ && phone_;
}

void CMpDevicePowerUI::ShowPower(bool show) {
  if (!layout_) layout_ = findChild<QWidget*>(QStringLiteral("device_power_Layout"));
  if (layout_) layout_->setVisible(show);
}

QString CMpDevicePowerUI::BackgroundOf(const QWidget* child) {
  // Empty for a null child and for one that never went through SetBackground.
  return child ? child->property(kBackgroundProperty).toString() : QString();
}

void CMpDevicePowerUI::SetBackground(QLabel* label, const QString& description, bool beside) {
  // The description is kept as given so BackgroundOf returns it unchanged; only the resolved file
  // goes into the style sheet.
  label->setProperty(kBackgroundProperty, description);
  const QString file = SkinResources::ImageFile(SkinResources::ImageOfBackground(description));
  // An image with a text keeps to the left of it; alone it fills the label.
  label->setStyleSheet(beside ? QStringLiteral("background-image: url(%1); background-repeat: "
                                               "no-repeat; background-position: left center;")
                                    .arg(file)
                              : QStringLiteral("image: url(%1);").arg(file));
}

void CMpDevicePowerUI::ShowPowerBlock(const uint8_t* block, size_t length) {
  std::array<uint8_t, kBlockBytes> b{};
  // A null block or a short length leaves the rest zero. For example, a null block reads as level
  // 0, state 0, no wireless, no phone and report 0.
  if (block) std::memcpy(b.data(), block, std::min(length, b.size()));
  if (!FindChildren()) return;
  // A level above 100 is not one: shown as full.
  const int level = std::min<int>(b[0], 100);
  progress_->setRange(0, 100);
  // The bar shows the part used up: level 80 gives a value of 20.
  progress_->setValue(100 - level);
  // Level 80 shows as "80%".
  TextCatalogue::SetPlainText(value_label_, QString::asprintf("%d%s", level, "%"));
  const bool low = level <= kLowBattery;
  // The property changes only when the level crosses the threshold (20 is low, 21 is not).
  // Unpolish and polish make the style sheet re-match selectors on "low"; skipping them when
  // nothing changed avoids a restyle for every block.
  if (progress_->property("low").toBool() != low) {
    progress_->setProperty("low", low);
    progress_->style()->unpolish(progress_);
    progress_->style()->polish(progress_);
  }
  bool wirelessShown = false;
  if (kind_ == 1 || kind_ == 2) {
    // Any nonzero byte 3 shows the mark. For other kinds wirelessShown stays false and the mark is
    // not touched.
    wirelessShown = b[3] != 0;
    wireless_->setVisible(wirelessShown);
  }
  // Byte 1 chooses the status image: 0 powered, 1 charging, 2 on battery. While charging, the bar
  // is hidden if the wireless mark is shown. Any other value leaves the bar and the status image
  // as they were.
  switch (b[1]) {
    case 0:
      progress_->setVisible(true);
      SetBackground(status_, QStringLiteral("file='power/powered.png'"), false);
      break;
    case 1:
      progress_->setVisible(!wirelessShown);
      SetBackground(status_, QStringLiteral("file='power/powering.png'"), false);
      break;
    case 2:
      progress_->setVisible(true);
      SetBackground(status_, QStringLiteral("file='power/power.png'"), false);
      break;
    default:
      break;
  }
  if (kind_ == 3) {
    static constexpr const char* kPhones[] = {"Phone_type_no_device", "Phone_type_iphone",
                                              "Phone_type_samsung", "Phone_type_other"};
    // Bytes 1 to 3 pick their own entry; 0 or anything above 3 (such as 7) picks
    // "Phone_type_no_device".
    const char* phone = kPhones[b[5] >= 1 && b[5] <= 3 ? b[5] : 0];
    TextCatalogue::SetTextId(phone_, QString::fromLatin1(phone));
    // The image is named after the text id and drawn beside the text, to its left.
    SetBackground(phone_, QStringLiteral("file='power/%1.png'").arg(QLatin1String(phone)), true);
    phone_->setVisible(true);
  }
  // Counts only blocks that got past FindChildren; a block dropped for missing children neither
  // counts nor reports.
  ++blocksShown_;
  emit powerReport(b[4]);
}

void CMpDevicePowerUI::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // Any left-button release delivered to the widget sends the notification; the pointer's position
  // is not checked.
  if (event->button() == Qt::LeftButton) SendNotify(this, QString::fromLatin1("selectchanged"));
}

}  // namespace tr527::ui
