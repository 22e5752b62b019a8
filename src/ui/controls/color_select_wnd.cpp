/*
 * Runs the colour dialog: the constructor loads the skinned layout, wires controls found by object
 * name, then reads the palette file into the preset and collected buttons. A colour comes from the
 * wheel, the three fields, a preset or a filled collected slot; each path sets current_, and
 * ShowColour repaints the preview button and refreshes the wheel or the fields. Preset clicks and
 * changes to a checked collected slot are saved to the palette file at once. OK copies the preview
 * colour into result_ and ends with 1; close and later end with 0.
 */
#include "ui/controls/color_select_wnd.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QWindow>
#include <algorithm>
#include <array>

#include "base/debug_channel.h"
#include "lighting/light_page_rules.h"
#include "ui/controls/color_palette_ui.h"
#include "ui/controls/light_control_ui.h"
#include "ui/monitor_fit.h"
#include "ui/skin_loader.h"
#include "ui/text_catalogue.h"
#include "ui/window_dpi.h"

namespace tr527::ui {
namespace {

// The red, green and blue fields, in the order ShowColour and TakeEditedColour index them.
constexpr const char* kEdits[3] = {"color_edit_r", "color_edit_g", "color_edit_b"};
// Dynamic property on each collected button holding its stored user data; the text "1" marks a
// filled slot, and only filled slots can be picked.
constexpr const char* kUserData = "userdata";
constexpr uint32_t kWhite = 0xFFFFFFFFu;

QString Preset(int n) { return QStringLiteral("color_option_%1").arg(n); }
QString Collected(int n) { return QStringLiteral("collect_color_option_%1").arg(n); }

}  // namespace

CColorSelectWnd::CColorSelectWnd(QWidget* owner, std::string paletteFile, std::string shippedFile)
    : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint),
      file_(paletteFile.empty() ? PaletteFile::DefaultUserPath() : std::move(paletteFile),
            shippedFile.empty() ? PaletteFile::ShippedPath() : std::move(shippedFile)) {
  setObjectName(QStringLiteral("ColorSelectWnd"));
  setWindowTitle(TextCatalogue::Instance().Text(QStringLiteral("palette_title")));
  resize(kWidth, kHeight);
  auto* box = new QHBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  SkinLoader loader;
  // If the layout fails to load, every findChild below returns null and each wiring step is
  // skipped.
  if (QWidget* content = loader.LoadLayout(QString::fromLatin1(kLayoutFile), this))
    box->addWidget(content);
  TextCatalogue::Instance().Track(this);
  // Without a wheel named "Pallet", OK ends the dialog with 2 instead of taking a colour.
  palette_ = findChild<CColorPaletteUI*>(QStringLiteral("Pallet"));
  if (palette_)
    connect(palette_, &CColorPaletteUI::colourPicked, this, [this] { TakePaletteColour(); });
  for (const char* name : kEdits) {
    if (auto* e = findChild<QLineEdit*>(QLatin1String(name))) {
      e->setValidator(new QIntValidator(0, 255, e));
      connect(e, &QLineEdit::editingFinished, this, [this] { TakeEditedColour(); });
    }
  }
  for (int n = 0; n < kPaletteSlots; ++n) {
    if (auto* b = findChild<QAbstractButton*>(Preset(n)))
      connect(b, &QAbstractButton::clicked, this, [this, n] { ClickPreset(n); });
    if (auto* b = findChild<QAbstractButton*>(Collected(n)))
      connect(b, &QAbstractButton::clicked, this, [this, n] { ClickCollected(n); });
  }
  if (auto* b = findChild<QAbstractButton*>(QStringLiteral("7color")))
    connect(b, &QAbstractButton::toggled, this, [this](bool on) { SetMultiColourFlag(on); });
  if (auto* ok = findChild<QAbstractButton*>(QStringLiteral("okbtn"))) {
    connect(ok, &QAbstractButton::clicked, this, [this] {
      if (!palette_) return done(2);
      // The result is read from the preview button, not from current_, so it is the colour last
      // painted there.
      result_ = CLightControlUI::ButtonColour(Control(QStringLiteral("color_show_btn")));
      done(1);
    });
  }
  ConnectWindowButtons();
  ReadPalette();
}

void CColorSelectWnd::ConnectWindowButtons() {
  for (const char* name : {"closebtn", "laterbtn"}) {
    if (auto* b = findChild<QAbstractButton*>(QLatin1String(name)))
      connect(b, &QAbstractButton::clicked, this, [this] { done(0); });
  }
  if (auto* b = findChild<QAbstractButton*>(QStringLiteral("minbtn")))
    connect(b, &QAbstractButton::clicked, this, [this] { showMinimized(); });
  if (auto* b = findChild<QAbstractButton*>(QStringLiteral("maxbtn")))
    connect(b, &QAbstractButton::clicked, this, [this] { showMaximized(); });
  if (auto* b = findChild<QAbstractButton*>(QStringLiteral("restorebtn")))
    connect(b, &QAbstractButton::clicked, this, [this] { showNormal(); });
  // Without a frame of the window manager's, the caption is where the dialog is dragged.
  if (QWidget* caption = Control(QStringLiteral("palette_caption")))
    caption->installEventFilter(this);
  ShowZoomButtons();
}

void CColorSelectWnd::ShowZoomButtons() {
  const bool zoomed = isMaximized();
  if (QWidget* b = Control(QStringLiteral("maxbtn"))) b->setVisible(!zoomed);
  if (QWidget* b = Control(QStringLiteral("restorebtn"))) b->setVisible(zoomed);
}

void CColorSelectWnd::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) ShowZoomButtons();
  QDialog::changeEvent(event);
}

bool CColorSelectWnd::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress &&
      watched == Control(QStringLiteral("palette_caption"))) {
    const auto* press = static_cast<QMouseEvent*>(event);
    // A maximized dialog is not dragged; the press is consumed only when a system move starts.
    if (press->button() == Qt::LeftButton && windowHandle() && !isMaximized()) {
      windowHandle()->startSystemMove();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CColorSelectWnd::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // windowHandle() exists only once a native window does, so the hookup waits for the first show,
  // and the flag stops later shows from connecting screenChanged again.
  if (screenFollowed_ || !windowHandle()) return;
  screenFollowed_ = true;
  connect(windowHandle(), &QWindow::screenChanged, this, [this](QScreen* s) { FollowScreen(s); });
  WatchScreen(windowHandle()->screen());
}

void CColorSelectWnd::WatchScreen(QScreen* screen) {
  // Drops the DPI connection to the previous screen, so only the window's current screen drives
  // scaling.
  disconnect(screenScale_);
  if (!screen) return;
  screenScale_ = connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                         [this, screen] { FollowScreen(screen); });
}

void CColorSelectWnd::FollowScreen(QScreen* screen) {
  if (!screen) return;
  // After a screen change this moves the DPI connection to the new screen; after a DPI change it
  // reconnects the same screen.
  WatchScreen(screen);
  // The same scale rule as the main window's.
  ApplyDpiChange(DpiForScreen(*screen), SuggestedRect(*screen));
}

QRect CColorSelectWnd::SuggestedRect(const QScreen& screen) const {
  return PlaceInside(geometry(), screen.availableGeometry());
}

void CColorSelectWnd::ApplyDpiChange(int dpi, const QRect& suggested) {
  SetDpi(dpi);
  if (suggested.isValid()) setGeometry(suggested);
}

QWidget* CColorSelectWnd::Control(const QString& name) const { return findChild<QWidget*>(name); }

void CColorSelectWnd::ReadPalette() {
  const PaletteData data = file_.Read();
  for (size_t i = 0; i < data.presets.size(); ++i)
    CLightControlUI::SetButtonColour(Control(Preset(static_cast<int>(i))), data.presets[i]);
  if (data.presetIndex >= 0 && data.presetIndex < kPaletteSlots) presetIndex_ = data.presetIndex;
  for (size_t i = 0; i < data.collected.size(); ++i) {
    QWidget* option = Control(Collected(static_cast<int>(i)));
    if (!option) continue;
    const CollectedColour& c = data.collected[i];
    option->setProperty(kUserData, QString::fromStdString(c.userData));
    // Unfilled slots show white, while their user data is kept as read.
    CLightControlUI::SetButtonColour(option, c.Filled() ? c.colour : kWhite);
  }
  // No collected slot is targeted after a read, so AfterColourChange fills one only after the user
  // clicks it.
  collectedIndex_ = -1;
}

void CColorSelectWnd::SetColour(uint32_t argb) {
  current_ = argb | 0xFF000000u;
  ShowColour(current_, true, true);
}

void CColorSelectWnd::ShowColour(uint32_t c, bool inPalette, bool inEdits) {
  CLightControlUI::SetButtonColour(Control(QStringLiteral("color_show_btn")), c);
  // Callers pass false for the control that supplied the colour, so a wheel pick does not reset
  // the wheel and a typed value is not rewritten in its field.
  if (inPalette && palette_) palette_->SetSelectColor(c);
  if (!inEdits) return;
  const std::array<uint8_t, 3> channels{RedOf(c), GreenOf(c), BlueOf(c)};
  for (int i = 0; i < 3; ++i)
    if (auto* e = findChild<QLineEdit*>(QLatin1String(kEdits[i])))
      e->setText(QString::number(channels[static_cast<size_t>(i)]));
}

void CColorSelectWnd::ClickPreset(int n) {
  QWidget* b = Control(Preset(n));
  if (!b) return;
  // The chosen index is saved before its colour is taken; the preset colours are only rewritten
  // unchanged.
  presetIndex_ = n;
  WritePresets();
  current_ = CLightControlUI::ButtonColour(b);
  ShowColour(current_, true, true);
}

void CColorSelectWnd::ClickCollected(int n) {
  QWidget* option = Control(Collected(n));
  if (!option) return;
  // The index is recorded even for an empty slot, so a later colour change can fill it; nothing
  // else happens for an empty slot.
  collectedIndex_ = n;
  if (option->property(kUserData).toString() != QLatin1String("1")) return;
  WriteCollected();
  current_ = CLightControlUI::ButtonColour(option);
  ShowColour(current_, true, true);
  SetMultiColourFlag(false);
}

void CColorSelectWnd::TakePaletteColour() {
  if (!palette_) return;
  current_ = palette_->GetSelectColor();
  ShowColour(current_, false, true);
  AfterColourChange();
}

void CColorSelectWnd::TakeEditedColour() {
  std::array<uint8_t, 3> v{};
  for (size_t i = 0; i < 3; ++i) {
    auto* e = findChild<QLineEdit*>(QLatin1String(kEdits[i]));
    v[i] = e ? ParseColourText(e->text().toStdString()).value : 0;
  }
  current_ = PackColour(v[0], v[1], v[2]);
  ShowColour(current_, true, false);
  AfterColourChange();
}

void CColorSelectWnd::AfterColourChange() {
  auto* option = qobject_cast<QAbstractButton*>(
      collectedIndex_ >= 0 ? Control(Collected(collectedIndex_)) : nullptr);
  // Only a checked collected button takes the new colour; it is marked filled with "1" and the
  // whole row is saved with its index.
  if (option && option->isChecked()) {
    option->setProperty(kUserData, QStringLiteral("1"));
    CLightControlUI::SetButtonColour(option, current_);
    WriteCollected();
  }
  CLightControlUI::SetButtonColour(Control(QStringLiteral("color_show_btn")), current_);
  SetMultiColourFlag(false);
}

void CColorSelectWnd::WritePresets() {
  std::vector<uint32_t> colours;
  for (int i = 0; i < kPaletteSlots; ++i) {
    QWidget* b = Control(Preset(i));
    // Collection stops at the first missing button, so a gap in the layout shortens what is
    // written.
    if (!b) break;
    colours.push_back(CLightControlUI::ButtonColour(b));
  }
  file_.WritePresets(colours, presetIndex_);
}

void CColorSelectWnd::WriteCollected() {
  std::vector<CollectedColour> colours;
  for (int i = 0; i < kPaletteSlots; ++i) {
    QWidget* b = Control(Collected(i));
    if (!b) break;
    colours.push_back(
        {CLightControlUI::ButtonColour(b), b->property(kUserData).toString().toStdString()});
  }
  file_.WriteCollected(colours, collectedIndex_);
}

void CColorSelectWnd::SetMultiColourFlag(bool on) {
  multiColour_ = on;
  if (auto* b = qobject_cast<QAbstractButton*>(Control(QStringLiteral("7color")))) {
    // Blocking toggled keeps the checkbox from calling back into SetMultiColourFlag when set from
    // code.
    const QSignalBlocker block(b);
    b->setChecked(on);
  }
}

void CColorSelectWnd::EnableMultiColourOption(bool enabled) {
  if (QWidget* b = Control(QStringLiteral("7color"))) b->setEnabled(enabled);
  if (QWidget* l = Control(QStringLiteral("7color_layout"))) l->setVisible(enabled);
  // Disabling the option also clears the flag, so MultiColour() cannot stay true for a hidden
  // option.
  if (!enabled) SetMultiColourFlag(false);
}

void CColorSelectWnd::SetDpi(int dpi) { dpi_ = CheckedWindowDpi(dpi, "SET_WND DPI SET ERROR"); }

}  // namespace tr527::ui
