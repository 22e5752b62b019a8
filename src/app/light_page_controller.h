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

  // Who hears of synchronised lighting: the values shared (for the synchronised-lighting
  // thread) and each device joining or leaving (for its synchro option in the device bar).
  struct SyncListener {
    std::function<void(const SyncValues&)> shared;
    std::function<void(CQuilletFamilyDevice&, bool member)> membership;
  };
  void SetSyncListener(SyncListener listener) { listener_ = std::move(listener); }

  // The handlers, by what the user did on `device`'s page (public for tests).
  void OnModeSelected(CQuilletFamilyDevice& device);
  void OnColourEdited(CQuilletFamilyDevice& device, int channel);
  void OnSameMode(CQuilletFamilyDevice& device);
  // The device's synchro option was chosen or cleared: it joins the shared lighting (the
  // values shared last, else its own effect becomes the shared one) or leaves it and
  // takes up its own lighting again.
  void OnSynchroChoice(CQuilletFamilyDevice& device, bool selected);
  void OnAudioColourOption(CQuilletFamilyDevice& device, int n);

 private:
  struct Binding {
    CQuilletFamilyDevice* device;
    QPointer<ui::CLightControlUI> page;
  };
  const Binding* BindingOf(const QWidget* sender) const;
  // Writes `s` into the device, saves, applies and writes the settings block.
  static void Apply(CQuilletFamilyDevice& device, const LightSetting& s);
  void ApplyColour(CQuilletFamilyDevice& device, ui::CLightControlUI& page, uint32_t c,
                   bool leaveSync, bool toPalette);
  void Share(const SyncValues& values);
  // The device takes the shared values in its family's mode and becomes a member.
  void JoinShared(CQuilletFamilyDevice& device);
  void LeaveSync(CQuilletFamilyDevice& device);
  static void ApplyAudio(CQuilletFamilyDevice& device, ui::CLightControlUI& page,
                         const AudioLightSetting& a);
  void Dispatch(const ui::TNotifyUI& msg, CQuilletFamilyDevice& device, ui::CLightControlUI& page);

  DeviceList devices_;
  QObject guard_;  // context of the pages' connections
  std::vector<Binding> bindings_;
  bool sameModeAvailable_ = false;
  std::optional<SyncValues> sync_;
  SyncListener listener_;
};

}  // namespace tr527
