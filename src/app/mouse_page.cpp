/*
 * The mouse device page. It loads its layout, builds the key buttons of the mouse picture, wires
 * sliders, checks and buttons to the CQuilletMouseDevice, and serves as that device's page view
 * through getters and setters that take a control's name. The constructor works in order: it hands
 * over the screen size, registers the view, binds and connects the controls, shows the pointer
 * settings, then inserts the hidden key-set and macro pages and binds the shoot page. Pointer
 * settings travel both ways between the desktop backend `pointer_` and the device. Controls are
 * looked up by name on every call, so a missing control makes a setter do nothing and a getter
 * return 0 or empty.
 */
#include "app/mouse_page.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <algorithm>

#include "app/msg_wnd.h"
#include "devices/mouse_device.h"
#include "devices/shoot_upload.h"
#include "profiles/profile_paths.h"
#include "ui/controls/color_select_wnd.h"
#include "ui/mouse_picture.h"
#include "ui/skin_loader.h"
#include "ui/text_catalogue.h"

namespace tr527 {

namespace {
// DPI stages 0 to 4, reached through the "DPI_*_k" control names.
constexpr int kStages = 5;
// Polling-rate options 0 to 4, one "polling_rate_option_v" button each.
constexpr int kReportOptions = 5;
constexpr int kScrollLinesMax = 20;
// Slider value v stands for (11 - v) * 100 ms: 1 is 1000 ms and 10 is 100 ms.
constexpr int kDoubleClickSteps = 10;  // 100 ms each
constexpr int kPointerSpeedMax = 9;
constexpr int kShootPage = 5;  // "cursor_Op_tab"

// Builds control names such as "DPI_slider_3" from a prefix and an index.
std::string Name(const char* prefix, int k) { return prefix + std::to_string(k); }
}  // namespace

// If the layout does not load, construction stops with `page_` null; Find then returns nullptr for
// every name, so the view methods do nothing.
MousePage::MousePage(ui::SkinLoader& loader, QWidget* parent, CQuilletMouseDevice& device,
                     std::unique_ptr<PointerSettingsBackend> pointer, SessionInfo session)
    : device_(device), pointer_(std::move(pointer)), session_(std::move(session)) {
  page_ = loader.LoadLayout(QStringLiteral("XML/DeviceXml/mousedevice.ui"), parent);
  if (!page_) return;
  // The keys are the panel's direct children after the picture is built; their order in keys_ is
  // the child index used by PanelChildren and Key.
  panel_ = page_->findChild<ui::CSelectPanelUI*>(QStringLiteral("mouse_device_key_light"));
  if (panel_) {
    ui::BuildMousePicture(panel_);
    for (auto* key :
         panel_->findChildren<ui::CDeviceKeyButtonUI*>(QString(), Qt::FindDirectChildrenOnly))
      keys_.emplace_back(key);
  }
  if (auto* s = Find<QSlider>("pointer_speed_slider")) s->setRange(0, kPointerSpeedMax);
  if (auto* s = Find<QSlider>("scroll_speed_slider")) s->setRange(1, kScrollLinesMax);
  if (auto* s = Find<QSlider>("double_click_slider")) s->setRange(1, kDoubleClickSteps);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize size = screen->size();
    device_.SetScreenSize(static_cast<uint16_t>(size.width()),
                          static_cast<uint16_t>(size.height()));
  }
  // The view is registered before BindPage and RefreshPages so that the device can push its values
  // into these controls.
  device_.SetMousePageView(this);
  device_.SetPageView(this);
  device_.BindPage();
  Connect();
  ShowPointer();
  device_.RefreshPages();
  // The key page sits at the head of the settings column and also lists the buttons.
  QWidget* column = Find<QWidget>("mouse_settings_column");
  keySet_ = std::make_unique<KeySetPage>(column ? column : page_.data(), device_, 2, true);
  // The key page goes in at index 0 and the macro page at index 1, so both sit at the top of the
  // column; without a box layout they are not inserted.
  if (auto* box = qobject_cast<QBoxLayout*>(column ? column->layout() : page_->layout()))
    box->insertWidget(0, keySet_->Widget());
  keySet_->Widget()->setVisible(false);
  macros_ = std::make_unique<MacroPage>(column ? column : page_.data(), device_);
  if (auto* box = qobject_cast<QBoxLayout*>(column ? column->layout() : page_->layout()))
    box->insertWidget(1, macros_->Widget());
  macros_->Widget()->setVisible(false);
  // When the macro library changes, selecting the current key again refreshes the key page.
  macros_->SetLibraryListener([this] { keySet_->SelectKey(keySet_->SelectedKey()); });
  BindShootPage();
  for (const auto& key : keys_) {
    bool ok = false;
    // A name that does not parse leaves that button without a handler; the index comes from the
    // name, not from the button's place in keys_.
    const int index = key->objectName().mid(4).toInt(&ok);  // "key_N"
    if (!ok) continue;
    // Using `page_` as the context ends the connection when the page is destroyed.
    QObject::connect(key, &QAbstractButton::clicked, page_, [this, index] {
      device_.SelectKey(index);
      keySet_->SelectKey(index);
    });
  }
}

void MousePage::BindShootPage() {
  // Without a shoot control `shoot_` stays null, and ShowFunctionPage leaves it alone.
  shoot_ = Find<ui::CShootControlUI>("ShootControlItem");
  if (!shoot_) return;
  shoot_->SetFolders(GetUserFolder(device_.GetDeviceFolder()), GetDefaultDataFolder());
  shoot_->InitShootPage();
  shoot_->SelectGun(0);
  shoot_->SelectBullet(0);
  CQuilletMouseDevice* d = &device_;
  // Before the mouse was read only the image's own 16-bit limit is known.
  shoot_->SetAreaSource([d] {
    // An area of 0 means it has not been read from the mouse yet.
    const size_t area = d->ShootAreaBytes();
    return area ? area : macros::kMaxShootImageBytes;
  });
  // The handlers hold a QPointer, so they do nothing once the page is gone.
  const QPointer<QWidget> page(page_);
  shoot_->SetMessageHandler([page](const QString& id) {
    if (page) ShowMessageBox(page, QString(), id, 96, true, 0);
  });
  shoot_->SetUploadHandler([d, page] {
    d->UploadShootPatterns([page](int result) {
      // Only the too-large result is reported here; any other result is ignored.
      if (result != kShootTooLarge || !page) return;
      // Not from inside the device's report: the box runs its own event loop.
      QTimer::singleShot(0, page, [page] {
        ShowMessageBox(page, QString(), QStringLiteral("shoot_image_too_large"), 96, true, 0);
      });
    });
  });
}

// Page 2 shows the key page, 3 the macros and kShootPage the shoot control. Any other page shows
// the sensitivity and pointer layouts; the key panel stays visible on page 2 so keys can still be
// clicked.
void MousePage::ShowFunctionPage(int page) {
  if (!keySet_) return;
  keySet_->Widget()->setVisible(page == 2);
  if (macros_) macros_->Widget()->setVisible(page == 3);
  if (shoot_) shoot_->setVisible(page == kShootPage);
  // The sensitivity and pointer pages make room for them.
  for (const char* name : {"mouse_option_layout", "mouse_device_seting_layout"}) {
    if (auto* w = Find<QWidget>(name)) w->setVisible(page != 2 && page != 3 && page != kShootPage);
  }
  if (panel_) panel_->setVisible(page != 3 && page != kShootPage);
  // Selecting the same key again reloads the key page's contents.
  if (page == 2) keySet_->SelectKey(keySet_->SelectedKey());
}

bool MousePage::OnAreaSelectionEnd() {
  // Null keys are skipped; each picture carries the name, the "userdata" property, the area
  // selection and whether the key is hidden.
  std::vector<AreaPicture> pictures;
  pictures.reserve(keys_.size());
  for (const auto& key : keys_) {
    if (!key) continue;
    pictures.push_back({key->objectName().toStdString(),
                        key->property("userdata").toString().toStdString(), key->IsAreaSelected(),
                        key->isHidden()});
  }
  return device_.OnAreaSelectionEnd(pictures);
}

void MousePage::ShowPointer() {
  // From the desktop when we know where it keeps them, else from the profile once;
  // afterwards the controls keep their own state.
  MouseSystemSettings s = device_.GetMouseSettings();
  // Example: desktop speed level 10 gives (10 - 2) / 2 = 4, and 20 gives 9. Double-click 500 ms
  // gives 11 - 5 = 6, and 50 ms gives 11, which the clamp lowers to 10. Scroll lines above 20 are
  // capped, and 0 keeps the profile's value.
  const std::optional<DesktopPointer> desktop = pointer_ ? pointer_->Read() : std::nullopt;
  if (desktop) {
    s.MouseSpeed =
        static_cast<uint16_t>(std::clamp((desktop->speedLevel - 2) / 2, 0, kPointerSpeedMax));
    s.PointerPrecision = desktop->precision ? 1 : 0;
    if (desktop->scrollLines > 0)
      s.WheelScorlllinse = static_cast<uint16_t>(std::min(desktop->scrollLines, kScrollLinesMax));
    if (desktop->doubleClickMs > 0)
      s.DoubleClickTime = static_cast<uint16_t>(
          std::clamp(kDoubleClickSteps + 1 - desktop->doubleClickMs / 100, 1, kDoubleClickSteps));
  }
  auto* speed = Find<QSlider>("pointer_speed_slider");
  auto* doubleClick = Find<QSlider>("double_click_slider");
  // While blocked, setting these sliders does not run PointerChanged, which would write the values
  // straight back.
  const QSignalBlocker a(speed);
  const QSignalBlocker b(doubleClick);
  if (speed) speed->setValue(s.MouseSpeed);
  if (auto* p = Find<QAbstractButton>("pointer_precision_check"))
    p->setChecked(s.PointerPrecision != 0);
  if (doubleClick) doubleClick->setValue(s.DoubleClickTime);
  // The scroll flag and line count go through the device rather than onto the controls here.
  device_.ShowScrollSettings(s.ScorllPage != 0, s.WheelScorlllinse);
  if (auto* note = Find<QWidget>("pointer_desktop_note"))
    ui::TextCatalogue::SetTextId(
        note, pointer_ ? "mouse_pointer_desktop_applied" : "mouse_pointer_desktop_note");
  // A button whose desktop command is empty is hidden.
  for (int n = 0; n < 2; ++n) {
    // Without a settings program of this desktop there is nothing to open.
    if (auto* b = Find<QWidget>(Name("windowdeviceset_", n)))
      b->setVisible(!DesktopSettingsCommand(session_, n).empty());
  }
}

// Unregisters so the device no longer calls into this destroyed view.
MousePage::~MousePage() {
  device_.SetPageView(nullptr);
  device_.SetMousePageView(nullptr);
}

void MousePage::OpenDesktopSettings(int n) {
  // command[0] is the program and the rest are its arguments.
  const std::vector<std::string> command = DesktopSettingsCommand(session_, n);
  if (command.empty()) return;
  QStringList arguments;
  for (size_t i = 1; i < command.size(); ++i) arguments << QString::fromStdString(command[i]);
  // Started on its own: the page does not wait for the settings program.
  if (!QProcess::startDetached(QString::fromStdString(command[0]), arguments))
    ShowMessageBox(page_, QString(), QStringLiteral("mouse_os_settings_missing"), 96, true, 0);
}

void MousePage::RestoreDefaults() {
  const QPointer<QWidget> alive(page_);
  // Only a result of 1 from the box goes on to the reset.
  if (ShowMessageBox(page_, QString(), QStringLiteral("message_text_22"), 96, true, 1) != 1) return;
  // The box runs its own event loop, so the page may have been destroyed by the time it returns.
  if (!alive) return;
  device_.ResetToFactoryProfile();
  device_.WriteSettingsBlock(0, 0);
}

// Finds a named descendant of the given type; null when the layout did not load or no such child
// exists.
template <typename T>
T* MousePage::Find(const std::string& name) const {
  return page_ ? page_->findChild<T*>(QString::fromStdString(name)) : nullptr;
}

// Each connection uses `page_` as its context; controls that are missing are skipped.
void MousePage::Connect() {
  CQuilletMouseDevice* d = &device_;
  for (int k = 0; k < kStages; ++k) {
    if (auto* c = Find<QAbstractButton>(Name("DPI_enable_check_", k)))
      QObject::connect(c, &QAbstractButton::clicked, page_, [d, k] { d->OnStageEnableChanged(k); });
    if (auto* c = Find<QAbstractButton>(Name("DPI_select_check_", k)))
      QObject::connect(c, &QAbstractButton::clicked, page_, [d, k] { d->OnStageSelected(k); });
    if (auto* s = Find<QSlider>(Name("DPI_slider_", k))) {
      // While the handle is held, only the moving notice goes out; the value is committed once, on
      // release.
      QObject::connect(s, &QSlider::sliderMoved, page_, [d, k] { d->OnStageSliderMoving(k); });
      // Released, or moved by keys or clicks: the value is stored and sent.
      QObject::connect(s, &QSlider::valueChanged, page_, [d, k, s] {
        if (!s->isSliderDown()) d->OnStageSliderChanged(k);
      });
      QObject::connect(s, &QSlider::sliderReleased, page_, [d, k] { d->OnStageSliderChanged(k); });
    }
    if (auto* e = Find<QLineEdit>(Name("DPI_edit_", k)))
      QObject::connect(e, &QLineEdit::editingFinished, page_, [d, k] { d->OnStageEditDone(k); });
    if (auto* b = Find<QAbstractButton>(Name("DPI_color_option_", k))) {
      // The dialog is modal; the stage's colour changes only when exec returns 1.
      QObject::connect(b, &QAbstractButton::clicked, page_, [this, d, k] {
        ui::CColorSelectWnd dialog(page_->window());
        dialog.SetColour(d->GetStageColour(k));
        dialog.EnableMultiColourOption(false);
        // Cancel changes nothing.
        if (dialog.exec() == 1) d->OnStageColourChosen(k, dialog.GetColour());
      });
    }
  }
  for (int v = 0; v < kReportOptions; ++v) {
    if (auto* o = Find<QAbstractButton>(Name("polling_rate_option_", v)))
      QObject::connect(o, &QAbstractButton::clicked, page_, [d, v] { d->OnPollingRateChosen(v); });
  }
  // Any change to these three sliders or two checks reruns PointerChanged, which reads every
  // pointer control.
  for (const char* name : {"pointer_speed_slider", "scroll_speed_slider", "double_click_slider"}) {
    if (auto* s = Find<QSlider>(name))
      QObject::connect(s, &QSlider::valueChanged, page_, [this] { PointerChanged(); });
  }
  for (const char* name : {"pointer_precision_check", "scrolls_page_check"}) {
    if (auto* c = Find<QAbstractButton>(name))
      QObject::connect(c, &QAbstractButton::clicked, page_, [this] { PointerChanged(); });
  }
  constexpr int kSettingTabs = 3;  // sensitivity, pointer, lighting
  for (int n = 0; n < kSettingTabs; ++n) {
    if (auto* o = Find<QAbstractButton>(Name("mouse_device_seting_option_", n)))
      QObject::connect(o, &QAbstractButton::clicked, page_, [d, n] { d->ShowSettingsTab(n); });
  }
  for (int n = 0; n < 2; ++n) {
    if (auto* b = Find<QAbstractButton>(Name("windowdeviceset_", n)))
      QObject::connect(b, &QAbstractButton::clicked, page_, [this, n] { OpenDesktopSettings(n); });
  }
  if (auto* b = Find<QAbstractButton>("default_btn"))
    QObject::connect(b, &QAbstractButton::clicked, page_, [this] { RestoreDefaults(); });
}

void MousePage::PointerChanged() {
  // Starts from the device's settings, so a field without a control keeps its value.
  MouseSystemSettings s = device_.GetMouseSettings();
  if (auto* p = Find<QSlider>("pointer_speed_slider"))
    s.MouseSpeed = static_cast<uint16_t>(p->value());
  if (auto* p = Find<QAbstractButton>("pointer_precision_check"))
    s.PointerPrecision = p->isChecked() ? 1 : 0;
  if (auto* p = Find<QAbstractButton>("scrolls_page_check")) s.ScorllPage = p->isChecked() ? 1 : 0;
  if (auto* p = Find<QSlider>("scroll_speed_slider"))
    s.WheelScorlllinse = static_cast<uint16_t>(p->value());
  if (auto* p = Find<QSlider>("double_click_slider"))
    s.DoubleClickTime = static_cast<uint16_t>(p->value());
  if (auto* l = Find<QWidget>("double_click_slider_value")) {
    // The time the slider stands for: the longest at the left.
    const int ms = (kDoubleClickSteps - s.DoubleClickTime + 1) * 100;
    l->setProperty("text", QStringLiteral("%1 ms").arg(ms));
  }
  device_.OnPointerSettingsChanged(s);
  if (pointer_) {
    DesktopPointer p;
    // The inverse of ShowPointer's conversion: speed 4 gives 10 again, and 0..9 spans 2..20.
    p.speedLevel = std::clamp(2 * s.MouseSpeed + 2, 1, 20);
    p.precision = s.PointerPrecision != 0;
    p.doubleClickMs = (kDoubleClickSteps - s.DoubleClickTime + 1) * 100;
    p.scrollLines = s.WheelScorlllinse;
    pointer_->Write(p);
  }
}

bool MousePage::HasControl(const std::string& name) const { return Find<QWidget>(name) != nullptr; }

// For a line edit only the length is limited, to the digits of the maximum: 12000 gives 5, and a
// negative maximum counts as 0, giving 1.
void MousePage::SetRange(const std::string& name, int minimum, int maximum) {
  if (auto* s = Find<QSlider>(name)) {
    const QSignalBlocker block(s);
    s->setRange(minimum, maximum);
  } else if (auto* e = Find<QLineEdit>(name)) {
    e->setMaxLength(static_cast<int>(std::to_string(std::max(maximum, 0)).size()));
  }
}

void MousePage::SetValue(const std::string& name, int value) {
  if (auto* s = Find<QSlider>(name)) {
    // Blocked so that a value set by the device does not come back as a user change.
    const QSignalBlocker block(s);
    s->setValue(value);
  }
}

// 0 when no slider has that name.
int MousePage::Value(const std::string& name) const {
  auto* s = Find<QSlider>(name);
  return s ? s->value() : 0;
}

int MousePage::Maximum(const std::string& name) const {
  auto* s = Find<QSlider>(name);
  return s ? s->maximum() : 0;
}

void MousePage::SetText(const std::string& name, const std::string& text) {
  if (auto* e = Find<QLineEdit>(name)) {
    const QSignalBlocker block(e);
    e->setText(QString::fromStdString(text));
  }
}

std::string MousePage::Text(const std::string& name) const {
  auto* e = Find<QLineEdit>(name);
  return e ? e->text().toStdString() : std::string();
}

// An auto-exclusive button refuses to be unchecked, so exclusivity is switched off around
// setChecked and then restored.
void MousePage::SetSelected(const std::string& name, bool selected) {
  if (auto* b = Find<QAbstractButton>(name)) {
    const QSignalBlocker block(b);
    // Radio buttons of one row are exclusive; the device deselects the others itself.
    const bool exclusive = b->autoExclusive();
    b->setAutoExclusive(false);
    b->setChecked(selected);
    b->setAutoExclusive(exclusive);
  }
}

bool MousePage::Selected(const std::string& name) const {
  auto* b = Find<QAbstractButton>(name);
  return b && b->isChecked();
}

void MousePage::SetEnabled(const std::string& name, bool enabled) {
  if (auto* w = Find<QWidget>(name)) w->setEnabled(enabled);
}

void MousePage::SetSliderActive(const std::string& name, bool active) {
  // An active slider gets a coloured handle; inactive clears the style sheet.
  if (auto* s = Find<QSlider>(name))
    s->setStyleSheet(active ? QStringLiteral("QSlider::handle:horizontal{background:#e8a33c;}")
                            : QString());
}

void MousePage::SetColour(const std::string& name, uint32_t argb) {
  if (auto* b = Find<QAbstractButton>(name)) {
    // The full ARGB value is kept in a property for Colour; the style shows only the colour's
    // #rrggbb name.
    b->setProperty("stageColour", static_cast<uint>(argb));
    b->setStyleSheet(QStringLiteral("background-color:%1;border-radius:4px;")
                         .arg(QColor::fromRgba(argb).name()));
  }
}

uint32_t MousePage::Colour(const std::string& name) const {
  auto* b = Find<QAbstractButton>(name);
  return b ? b->property("stageColour").toUInt() : 0;
}

int MousePage::ItemCount(const std::string& name) const {
  // Counts the pages of a stacked widget; 0 when there is none.
  auto* s = Find<QStackedWidget>(name);
  return s ? s->count() : 0;
}

void MousePage::SelectItem(const std::string& name, int index) {
  if (auto* s = Find<QStackedWidget>(name)) s->setCurrentIndex(index);
}

// Returns the names of the container's direct radio-button children.
std::vector<std::string> MousePage::OptionChildren(const std::string& container) const {
  std::vector<std::string> out;
  auto* c = Find<QWidget>(container);
  if (!c) return out;
  // The radio buttons stand for the toolkit's options.
  for (auto* o : c->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly))
    out.push_back(o->objectName().toStdString());
  return out;
}

std::vector<PageControl> MousePage::ContainerChildren() const {
  // One entry: the key panel, when it exists.
  if (!panel_) return {};
  return {{"SelectPanel", panel_->objectName().toStdString(), ""}};
}

std::vector<PageControl> MousePage::PanelChildren(int panel) const {
  std::vector<PageControl> out;
  // Only panel 0 exists; a null key still adds an empty entry so positions stay equal to Key's
  // child indices.
  if (panel != 0) return out;
  for (const auto& key : keys_) {
    if (!key) {
      out.push_back({});
      continue;
    }
    out.push_back({"DeviceKeyButton", key->objectName().toStdString(),
                   key->property("userdata").toString().toStdString()});
  }
  return out;
}

ui::CDeviceKeyButtonUI* MousePage::Key(int child) const {
  // Out-of-range children give nullptr.
  if (child < 0 || static_cast<size_t>(child) >= keys_.size()) return nullptr;
  return keys_[static_cast<size_t>(child)];
}

void MousePage::SetLightColour(int child, uint32_t tint, uint8_t brightness, bool tintOn) {
  if (auto* key = Key(child)) key->SetLightColour(tint, brightness, tintOn);
}

bool MousePage::IsPanelChildVisible(int child) const {
  auto* key = Key(child);
  // Visibility is judged relative to the panel, not to the screen.
  return key && panel_ && key->isVisibleTo(panel_);
}

// This page has no function tabs to select, so it always reports false.
bool MousePage::SelectFunctionTabs(int /*outer*/, int /*inner*/) { return false; }

void MousePage::RepaintKeyPanel() {
  // Schedules a repaint of the panel when it exists.
  if (panel_) panel_->update();
}

}  // namespace tr527
