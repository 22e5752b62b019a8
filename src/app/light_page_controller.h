#pragma once
// The lighting page of every device page: embeds a CLightControlUI for a device and runs
// the change handlers of its controls. Every change goes into the device's light setting,
// the profile is saved and applied, and the settings block is written (on the device's I/O
// worker). The same-mode button gives every connected device the same basic effect.

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

#include "lighting/light_page_rules.h"
#include "ui/controls/light_control_ui.h"
#include "ui/notify.h"

namespace tr527 {

class CQuilletFamilyDevice;

class LightPageController {
 public:
  // The devices the same-mode button reaches (every family's device objects).
  using DeviceList = std::function<std::vector<CQuilletFamilyDevice*>()>;

  explicit LightPageController(DeviceList devices = {}) : devices_(std::move(devices)) {}
  ~LightPageController();
  LightPageController(const LightPageController&) = delete;
  LightPageController& operator=(const LightPageController&) = delete;

  // Builds the lighting page into `container` (its layout, or a new one) and binds it to
  // `device`, which fills it. Returns the page, or nullptr when the layout is missing.
  ui::CLightControlUI* Embed(QWidget* container, CQuilletFamilyDevice& device);
  // Unbinds the page of `device` (before either goes away).
  void Release(CQuilletFamilyDevice& device);
  ui::CLightControlUI* PageOf(const CQuilletFamilyDevice& device) const;

  // A notification of a lighting control: handled when it came from one of the pages.
  bool Handle(const ui::TNotifyUI& msg);
  // More than one device is shown in the device bar.
  void SetSameModeAvailable(bool available);

  // The basic effect and values the same-mode button last shared.
  struct SyncValues {
    BasicEffect effect = BasicEffect::kStatic;
    LightSetting setting;
  };
  std::optional<SyncValues> LastSync() const { return sync_; }

  // The handlers, by what the user did on `device`'s page (public for tests).
  void OnModeSelected(CQuilletFamilyDevice& device);
  void OnColourEdited(CQuilletFamilyDevice& device, int channel);
  void OnSameMode(CQuilletFamilyDevice& device);
  void OnAudioColourOption(CQuilletFamilyDevice& device, int n);

 private:
  struct Binding {
    CQuilletFamilyDevice* device;
    QPointer<ui::CLightControlUI> page;
  };
  const Binding* BindingOf(const QWidget* sender) const;
  // Writes `s` into the device, saves, applies and writes the settings block.
  static void Apply(CQuilletFamilyDevice& device, const LightSetting& s);
  static void ApplyColour(CQuilletFamilyDevice& device, ui::CLightControlUI& page, uint32_t c,
                          bool leaveSync, bool toPalette);
  static void ApplyAudio(CQuilletFamilyDevice& device, ui::CLightControlUI& page,
                         const AudioLightSetting& a);
  void Dispatch(const ui::TNotifyUI& msg, CQuilletFamilyDevice& device, ui::CLightControlUI& page);

  DeviceList devices_;
  QObject guard_;  // context of the pages' connections
  std::vector<Binding> bindings_;
  bool sameModeAvailable_ = false;
  std::optional<SyncValues> sync_;
};

}  // namespace tr527
