/*
 * Builds the keyboard's device page from a skin layout, collects the key pictures of its select
 * panel, and registers itself with the keyboard device as both its page view and its options view,
 * so the device can paint keys and set option controls through the overrides below. The key-set
 * and macro pages are created after that binding and inserted into the page's box layout, hidden
 * until ShowFunctionPage picks tab 2 or 3. Notify forwards option changes to the device and then
 * redraws every option from the device's settings. While the device sets controls through these
 * setters, showing_ is true, so their echoes are not taken as user changes. The destructor unbinds
 * both views.
 */
#include "app/keyboard_page.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTextEdit>

#include "devices/family_devices.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/controls/select_panel_ui.h"
#include "ui/keyboard_picture.h"
#include "ui/skin_loader.h"
#include "ui/text_catalogue.h"

namespace tr527 {

namespace {
constexpr const char* kPictureName = "keyboard_device_key_light";
}

KeyboardPage::KeyboardPage(ui::SkinLoader& loader, QWidget* parent, CQuilletKeyboardDevice& device)
    : device_(device) {
  page_ = loader.LoadLayout(QStringLiteral("XML/DeviceXml/keyboarddevice.ui"), parent);
  // When the layout cannot be loaded the constructor stops here: the device is never bound,
  // keySet_ and macros_ stay null, and the other methods check page_, panel_ or those pointers
  // before using them.
  if (!page_) return;
  panel_ = page_->findChild<ui::CSelectPanelUI*>(QString::fromLatin1(kPictureName));
  if (panel_) {
    ui::BuildKeyboardPicture(panel_);
    // Only direct children of the panel become keys; their order here is the child index that
    // PanelChildren, Key and the device use.
    for (auto* key :
         panel_->findChildren<ui::CDeviceKeyButtonUI*>(QString(), Qt::FindDirectChildrenOnly))
      keys_.emplace_back(key);
  }
  device_.SetPageView(this);
  device_.SetOptionsView(this);
  device_.BindPage();
  keySet_ = std::make_unique<KeySetPage>(page_, device_, 1, false);
  // The key page goes at position 1 and the macro page at position 2 of the page's layout; with a
  // layout that is not a QBoxLayout they stay unplaced children of page_.
  if (auto* box = qobject_cast<QBoxLayout*>(page_->layout()))
    box->insertWidget(1, keySet_->Widget());
  keySet_->Widget()->setVisible(false);
  macros_ = std::make_unique<MacroPage>(page_, device_);
  if (auto* box = qobject_cast<QBoxLayout*>(page_->layout()))
    box->insertWidget(2, macros_->Widget());
  macros_->Widget()->setVisible(false);
  // Reselecting the key that is already selected makes the key page decode it again after the
  // macro library changes.
  macros_->SetLibraryListener([this] { keySet_->SelectKey(keySet_->SelectedKey()); });
  for (const auto& key : keys_) {
    // "key_12" gives 12; a name with no number after the prefix gives 0 from toInt.
    const int index = key->objectName().mid(4).toInt();  // "key_N"
    // page_ is the context, so this connection ends when the page is destroyed; the device learns
    // the selection before the key page does.
    QObject::connect(key, &QAbstractButton::clicked, page_, [this, index] {
      device_.SelectKey(index);
      keySet_->SelectKey(index);
    });
  }
}

void KeyboardPage::ShowFunctionPage(int page) {
  if (keySet_) keySet_->Widget()->setVisible(page == 2);
  if (macros_) macros_->Widget()->setVisible(page == 3);
  // The keys and macro tabs need the room of the option rows, which belong to the system tab;
  // the macro tab needs no picture.
  if (auto* options = Find<QWidget>("keyboard_options"))
    options->setVisible(page != 2 && page != 3);
  // A stack is as tall as its tallest page (the lighting page), even while it shows an empty
  // one: on the keys and macro tabs it would push the key page over the picture.
  if (auto* stack = Find<QWidget>("device_function_switch"))
    stack->setVisible(page != 2 && page != 3);
  // The keyboard picture stays on the keys tab (2) so a key can be picked, and hides only on the
  // macro tab.
  if (panel_) panel_->setVisible(page != 3);
}

KeyboardPage::~KeyboardPage() {
  // Both views are cleared so the device no longer holds pointers into this page once it is gone.
  device_.SetOptionsView(nullptr);
  device_.SetPageView(nullptr);
}

std::vector<PageControl> KeyboardPage::ContainerChildren() const {
  if (!panel_) return {};
  return {{"SelectPanel", kPictureName, ""}};
}

std::vector<PageControl> KeyboardPage::PanelChildren(int panel) const {
  std::vector<PageControl> out;
  if (panel != 0) return out;
  for (const auto& key : keys_) {
    // A key widget already deleted still yields an empty entry, so the positions match the indices
    // Key(child) uses.
    if (!key) {
      out.push_back({});
      continue;
    }
    out.push_back({"DeviceKeyButton", key->objectName().toStdString(),
                   key->property("userdata").toString().toStdString()});
  }
  return out;
}

ui::CDeviceKeyButtonUI* KeyboardPage::Key(int child) const {
  if (child < 0 || static_cast<size_t>(child) >= keys_.size()) return nullptr;
  return keys_[static_cast<size_t>(child)];
}

void KeyboardPage::SetLightColour(int child, uint32_t tint, uint8_t brightness, bool tintOn) {
  if (auto* key = Key(child)) key->SetLightColour(tint, brightness, tintOn);
}

bool KeyboardPage::IsPanelChildVisible(int child) const {
  auto* key = Key(child);
  // isVisibleTo only looks at the key and the widgets up to the panel; a hidden panel does not
  // make this false.
  return key && panel_ && key->isVisibleTo(panel_);
}

void KeyboardPage::SetPanelChildEnabled(int child, bool enabled) {
  if (auto* key = Key(child)) key->setEnabled(enabled);
}

bool KeyboardPage::SelectFunctionTabs(int outer, int inner) {
  auto* outerTabs = Find<QStackedWidget>("device_function_switch");
  auto* innerTabs = Find<QStackedWidget>("device_key_function_switch");
  if (!outerTabs || !innerTabs) return false;
  // An index outside a stack leaves that stack's page as it was; the result is still true because
  // both stacks exist.
  if (outer >= 0 && outer < outerTabs->count()) outerTabs->setCurrentIndex(outer);
  if (inner >= 0 && inner < innerTabs->count()) innerTabs->setCurrentIndex(inner);
  return true;
}

void KeyboardPage::RepaintKeyPanel() {
  if (panel_) panel_->update();
}

template <typename T>
T* KeyboardPage::Find(const std::string& name) const {
  return page_ ? page_->findChild<T*>(QString::fromStdString(name)) : nullptr;
}

bool KeyboardPage::Notify(const ui::TNotifyUI& msg) {
  // Controls set by the device (showing_) and senders outside this page are not handled, so
  // another page can take them.
  if (showing_ || !page_ || !msg.pSender || !page_->isAncestorOf(msg.pSender)) return false;
  const std::string name = msg.senderName.toStdString();
  if (msg.sType == QLatin1String(ui::notify_type::kSelectChanged)) {
    // Of a group of choices only the one being chosen counts.
    const bool choice = qobject_cast<QRadioButton*>(msg.pSender) != nullptr;
    // A radio button being unchecked is swallowed: switching from A to B sends A off, ignored
    // here, and B on, which goes to the device.
    if (choice && msg.wParam == 0) return true;
    if (!device_.ChangeOption(name, static_cast<int>(msg.wParam))) return false;
  } else if (msg.sType == QLatin1String(ui::notify_type::kValueChanged) &&
             name == "repeat_rate_slider") {
    // The slider's result is not checked; the options are redrawn either way.
    device_.ChangeOption(name, static_cast<int>(msg.wParam));
  } else {
    return false;
  }
  // The controls are rewritten from the device's stored settings, so they show what the device
  // actually accepted.
  ShowKeyboardOptions(*this, device_.GetKeyboardSettings());
  return true;
}

void KeyboardPage::SetOptionSelected(const std::string& name, bool selected) {
  auto* b = Find<QAbstractButton>(name);
  if (!b) return;
  showing_ = true;
  // A choice of a group is cleared by choosing another; alone it may not uncheck.
  const bool exclusive = b->autoExclusive();
  // An exclusive radio button cannot be unchecked directly, so exclusivity is lifted for the
  // change and then restored.
  b->setAutoExclusive(false);
  b->setChecked(selected);
  b->setAutoExclusive(exclusive);
  showing_ = false;
}

void KeyboardPage::SetSliderValue(const std::string& name, int value) {
  auto* s = Find<QSlider>(name);
  if (!s) return;
  showing_ = true;
  s->setValue(value);
  showing_ = false;
}

void KeyboardPage::SetLabelText(const std::string& name, const std::string& text) {
  if (auto* l = Find<QLabel>(name)) l->setText(QString::fromStdString(text));
}

void KeyboardPage::ResetEdit(const std::string& name, const std::string& prompt) {
  const QString p = QString::fromStdString(prompt);
  // A QTextEdit of that name is preferred; only without one is a QLineEdit looked up.
  if (auto* e = Find<QTextEdit>(name)) {
    e->clear();
    e->setPlaceholderText(p);
  } else if (auto* l = Find<QLineEdit>(name)) {
    l->clear();
    l->setPlaceholderText(p);
  }
}

std::string KeyboardPage::LocalisedText(const std::string& id) {
  return ui::TextCatalogue::Instance().Text(QString::fromStdString(id)).toStdString();
}

}  // namespace tr527
