#pragma once
// The mouse's page: sensitivity stages, report rate and pointer options, loaded from
// "XML/DeviceXml/mousedevice.ui" and bound to the mouse device, which fills the controls
// through MousePageView and gets the user's changes as page actions.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/key_set_page.h"
#include "app/macro_page.h"
#include "app/pointer_settings.h"
#include "devices/device_views.h"
#include "devices/mouse_page_view.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/controls/select_panel_ui.h"
#include "ui/controls/shoot_control_ui.h"

namespace tr527 {

class CQuilletMouseDevice;

namespace ui {
class SkinLoader;
}  // namespace ui

class MousePage : public MousePageView, public DevicePageView {
 public:
  // `pointer` is where the desktop keeps its pointer settings; without one the page only
  // keeps them in the profile and says so. `session` picks the desktop's own settings
  // programs ("windowdeviceset_").
  MousePage(ui::SkinLoader& loader, QWidget* parent, CQuilletMouseDevice& device,
            std::unique_ptr<PointerSettingsBackend> pointer = nullptr, SessionInfo session = {});
  ~MousePage() override;
  MousePage(const MousePage&) = delete;
  MousePage& operator=(const MousePage&) = delete;

  QWidget* Page() const { return page_; }
  // The key page shows on the keys tab (function page 2).
  void ShowFunctionPage(int page);
  KeySetPage* KeySet() const { return keySet_.get(); }
  MacroPage* Macros() const { return macros_.get(); }
  // The shooting page ("ShootControlItem"), shown on function page 5.
  ui::CShootControlUI* Shoot() const { return shoot_; }
  // "click_select_end" of the picture: the device decides what the selection means.
  bool OnAreaSelectionEnd();

  // MousePageView.
  bool HasControl(const std::string& name) const override;
  void SetRange(const std::string& name, int minimum, int maximum) override;
  void SetValue(const std::string& name, int value) override;
  int Value(const std::string& name) const override;
  int Maximum(const std::string& name) const override;
  void SetText(const std::string& name, const std::string& text) override;
  std::string Text(const std::string& name) const override;
  void SetSelected(const std::string& name, bool selected) override;
  bool Selected(const std::string& name) const override;
  void SetEnabled(const std::string& name, bool enabled) override;
  void SetSliderActive(const std::string& name, bool active) override;
  void SetColour(const std::string& name, uint32_t argb) override;
  uint32_t Colour(const std::string& name) const override;
  int ItemCount(const std::string& name) const override;
  void SelectItem(const std::string& name, int index) override;
  std::vector<std::string> OptionChildren(const std::string& container) const override;

  // DevicePageView: the mouse picture is the key panel.
  std::vector<PageControl> ContainerChildren() const override;
  std::vector<PageControl> PanelChildren(int panel) const override;
  void SetLightColour(int child, uint32_t tint, uint8_t brightness, bool tintOn) override;
  bool IsPanelChildVisible(int child) const override;
  bool SelectFunctionTabs(int outer, int inner) override;
  void RepaintKeyPanel() override;
  ui::CSelectPanelUI* Panel() const { return panel_; }

 private:
  template <typename T>
  T* Find(const std::string& name) const;
  void Connect();
  void PointerChanged();

  void ShowPointer();
  void OpenDesktopSettings(int n);
  void RestoreDefaults();
  void BindShootPage();
  ui::CDeviceKeyButtonUI* Key(int child) const;

  CQuilletMouseDevice& device_;
  QPointer<QWidget> page_;
  std::unique_ptr<PointerSettingsBackend> pointer_;
  SessionInfo session_;
  QPointer<ui::CSelectPanelUI> panel_;
  std::vector<QPointer<ui::CDeviceKeyButtonUI>> keys_;
  std::unique_ptr<KeySetPage> keySet_;
  std::unique_ptr<MacroPage> macros_;
  QPointer<ui::CShootControlUI> shoot_;
};

}  // namespace tr527
