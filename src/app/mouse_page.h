#pragma once
// The mouse's page: sensitivity stages, report rate and pointer options, loaded from
// "XML/DeviceXml/mousedevice.ui" and bound to the mouse device, which fills the controls
// through MousePageView and gets the user's changes as page actions.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "app/pointer_settings.h"
#include "devices/mouse_page_view.h"

namespace tr527 {

class CQuilletMouseDevice;

namespace ui {
class SkinLoader;
}  // namespace ui

class MousePage : public MousePageView {
 public:
  // `pointer` is where the desktop keeps its pointer settings; without one the page only
  // keeps them in the profile and says so.
  MousePage(ui::SkinLoader& loader, QWidget* parent, CQuilletMouseDevice& device,
            std::unique_ptr<PointerSettingsBackend> pointer = nullptr);
  ~MousePage() override;
  MousePage(const MousePage&) = delete;
  MousePage& operator=(const MousePage&) = delete;

  QWidget* Page() const { return page_; }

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

 private:
  template <typename T>
  T* Find(const std::string& name) const;
  void Connect();
  void PointerChanged();

  void ShowPointer();

  CQuilletMouseDevice& device_;
  QPointer<QWidget> page_;
  std::unique_ptr<PointerSettingsBackend> pointer_;
};

}  // namespace tr527
