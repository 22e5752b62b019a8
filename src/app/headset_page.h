#pragma once
// The headset's page: lighting, audio ("Voice6533ControlItem") and voice changer
// ("MagicControlItem") in one stack the function tabs switch, beside it the surround page
// (which only tells that the surround keeps its default), loaded from
// "XML/DeviceXml/hs6533device.ui" and bound to the headset, which fills the pages and gets
// the user's changes.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "devices/device_views.h"
#include "ui/controls/magic_control_ui.h"
#include "ui/controls/voice6533_control_ui.h"
#include "ui/notify.h"

namespace tr527 {

class CQuilletHS6533Device;

namespace ui {
class SkinLoader;
}  // namespace ui

class HeadsetPage : public DevicePageView {
 public:
  // `message` shows a message box with a text id (the window's own message box).
  HeadsetPage(ui::SkinLoader& loader, QWidget* parent, CQuilletHS6533Device& device,
              std::function<void(const QString&)> message);
  ~HeadsetPage() override;
  HeadsetPage(const HeadsetPage&) = delete;
  HeadsetPage& operator=(const HeadsetPage&) = delete;

  QWidget* Page() const { return page_; }
  CVoice6533ControlUI* Voice() const { return voice_; }
  CMagicControlUI* Magic() const { return magic_; }
  // A notification of the audio or voice changer page: the headset acts on it. False for
  // any other notification.
  bool Notify(const ui::TNotifyUI& msg);

  // DevicePageView.
  std::vector<PageControl> ContainerChildren() const override { return {}; }
  std::vector<PageControl> PanelChildren(int) const override { return {}; }
  void SetLightColour(int, uint32_t, uint8_t, bool) override {}
  bool IsPanelChildVisible(int) const override { return false; }
  bool SelectFunctionTabs(int outer, int inner) override;
  void RepaintKeyPanel() override {}

 private:
  CQuilletHS6533Device& device_;
  QPointer<QWidget> page_;
  QPointer<CVoice6533ControlUI> voice_;
  QPointer<CMagicControlUI> magic_;
  std::function<void(const QString&)> message_;
};

}  // namespace tr527
