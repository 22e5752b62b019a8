#pragma once
// The keyboard's page: its picture ("keyboard_device_key_light", a select panel of key
// pictures) bound to the keyboard device, whose previews paint it, and the keyboard's
// option controls as the device shows them.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/key_set_page.h"
#include "app/macro_page.h"
#include "devices/device_views.h"
#include "devices/keyboard_options.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/controls/select_panel_ui.h"
#include "ui/notify.h"

namespace tr527 {

class CQuilletKeyboardDevice;

namespace ui {
class SkinLoader;
}  // namespace ui

class KeyboardPage : public DevicePageView, public KeyboardOptionsView {
 public:
  // Builds the page from "XML/DeviceXml/keyboarddevice.ui" under `parent` and binds the
  // device to it. Page() is null when the layout cannot be loaded.
  KeyboardPage(ui::SkinLoader& loader, QWidget* parent, CQuilletKeyboardDevice& device);
  ~KeyboardPage() override;
  KeyboardPage(const KeyboardPage&) = delete;
  KeyboardPage& operator=(const KeyboardPage&) = delete;

  QWidget* Page() const { return page_; }
  // An option control of the page changed: the device stores and writes it. False for
  // notifications that are not the page's options.
  bool Notify(const ui::TNotifyUI& msg);
  ui::CSelectPanelUI* Panel() const { return panel_; }
  // The key page shows on the keys tab (function page 2), the macro page on page 3.
  void ShowFunctionPage(int page);
  KeySetPage* KeySet() const { return keySet_.get(); }
  MacroPage* Macros() const { return macros_.get(); }

  // DevicePageView.
  std::vector<PageControl> ContainerChildren() const override;
  std::vector<PageControl> PanelChildren(int panel) const override;
  void SetLightColour(int child, uint32_t tint, uint8_t brightness, bool tintOn) override;
  bool IsPanelChildVisible(int child) const override;
  void SetPanelChildEnabled(int child, bool enabled) override;
  bool SelectFunctionTabs(int outer, int inner) override;
  void RepaintKeyPanel() override;

  // KeyboardOptionsView.
  void SetOptionSelected(const std::string& name, bool selected) override;
  void SetSliderValue(const std::string& name, int value) override;
  void SetLabelText(const std::string& name, const std::string& text) override;
  void ResetEdit(const std::string& name, const std::string& prompt) override;
  std::string LocalisedText(const std::string& id) override;

 private:
  ui::CDeviceKeyButtonUI* Key(int child) const;
  template <typename T>
  T* Find(const std::string& name) const;

  CQuilletKeyboardDevice& device_;
  QPointer<QWidget> page_;
  QPointer<ui::CSelectPanelUI> panel_;
  std::vector<QPointer<ui::CDeviceKeyButtonUI>> keys_;
  std::unique_ptr<KeySetPage> keySet_;
  std::unique_ptr<MacroPage> macros_;
  bool showing_ = false;  // the device is setting the controls: their changes are not the user's
};

}  // namespace tr527
