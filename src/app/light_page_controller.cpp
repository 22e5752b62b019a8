/*
 * Embeds a light control page in a device's container and keeps a list of bindings from device to
 * page. Notifications from any widget inside a bound page are dispatched to that page's device.
 * Each edit updates the device's light or audio setting, saves and applies the profile, and where
 * the code says so writes settings block 0. It also shares one device's basic effect and colours
 * with other devices: membership is a flag on each device's command channel, the shared values are
 * kept in sync_, and listeners hear of each share and each change in membership.
 */
#include "app/light_page_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QSlider>
#include <algorithm>

#include "devices/device_kind.h"
#include "devices/family_devices.h"
#include "devices/light_apply.h"

namespace tr527 {
namespace {

// Name of a prefix control followed by its number, or -1.
int NumberAfter(const QString& name, QLatin1String prefix) {
  // "color_option_3" gives 3; "color_option_x" or a negative number gives -1.
  if (!name.startsWith(prefix)) return -1;
  bool ok = false;
  const int n = name.mid(prefix.size()).toInt(&ok);
  return ok && n >= 0 ? n : -1;
}

int FamilyRank(int kind) {
  // Devices are ranked by the result of WiredKindOf: keyboard, mouse, mouse pad, headset, then
  // everything else.
  switch (WiredKindOf(kind)) {
    case kKindKeyboard:
      return 0;
    case kKindMouse:
      return 1;
    case kKindMousePad:
      return 2;
    case kKindHeadset:
      return 3;
    default:
      return 4;
  }
}

}  // namespace

LightPageController::~LightPageController() {
  // A device's view is cleared only if it still points at the page bound here.
  for (Binding& b : bindings_)
    if (b.device->GetLightPageView() == b.page.data()) b.device->SetLightPageView(nullptr);
}

ui::CLightControlUI* LightPageController::Embed(QWidget* container, CQuilletFamilyDevice& device) {
  if (!container) return nullptr;
  // Releasing first keeps each device bound to at most one page; a failed load below still leaves
  // the device with no view.
  Release(device);
  auto* page = new ui::CLightControlUI(container);
  if (!page->Loaded()) {
    delete page;
    return nullptr;
  }
  page->setObjectName(QStringLiteral("light_control"));
  QLayout* layout = container->layout();
  // A container without a layout gets a horizontal one with no margins.
  if (!layout) {
    layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  layout->addWidget(page);
  page->SetSameModeAvailable(sameModeAvailable_);
  bindings_.push_back({&device, page});
  // A page that goes with its device page leaves the device nothing to paint into.
  CQuilletFamilyDevice* d = &device;
  // The connection ends with the controller, which goes before the devices.
  QObject::connect(page, &QObject::destroyed, &guard_, [d, page] {
    if (d->GetLightPageView() == page) d->SetLightPageView(nullptr);
  });
  device.SetLightPageView(page);
  return page;
}

void LightPageController::Release(CQuilletFamilyDevice& device) {
  for (auto it = bindings_.begin(); it != bindings_.end();) {
    if (it->device == &device) {
      // erase returns the next element, so the loop goes on without skipping.
      if (device.GetLightPageView() == it->page.data()) device.SetLightPageView(nullptr);
      it = bindings_.erase(it);
    } else {
      ++it;
    }
  }
}

ui::CLightControlUI* LightPageController::PageOf(const CQuilletFamilyDevice& device) const {
  for (const Binding& b : bindings_)
    if (b.device == &device) return b.page;
  return nullptr;
}

const LightPageController::Binding* LightPageController::BindingOf(const QWidget* sender) const {
  if (!sender) return nullptr;
  // Matching the page or any of its descendants routes the controls inside the page to its device.
  for (const Binding& b : bindings_)
    if (b.page && (b.page == sender || b.page->isAncestorOf(sender))) return &b;
  return nullptr;
}

void LightPageController::SetSameModeAvailable(bool available) {
  sameModeAvailable_ = available;
  for (const Binding& b : bindings_)
    if (b.page) b.page->SetSameModeAvailable(available);
}

bool LightPageController::Handle(const ui::TNotifyUI& msg) {
  const Binding* b = BindingOf(msg.pSender);
  // False lets the caller try other handlers for senders outside every bound page.
  if (!b || !b->page) return false;
  Dispatch(msg, *b->device, *b->page);
  return true;
}

void LightPageController::Apply(CQuilletFamilyDevice& device, const LightSetting& s) {
  ApplyUserLightSetting(device, s);
}

void LightPageController::ApplyColour(CQuilletFamilyDevice& device, ui::CLightControlUI& page,
                                      uint32_t c, bool leaveSync, bool toPalette) {
  LightSetting s = device.GetLightSetting();
  s.Red = RedOf(c);
  s.Green = GreenOf(c);
  s.Blue = BlueOf(c);
  // A single chosen colour turns multi-colour off.
  s.MultiColor = 0;
  if (leaveSync) LeaveSync(device);
  device.SetLightSetting(s);
  device.SaveProfile();
  device.ApplyProfile();
  page.SetColourText(0, QString::number(s.Red));
  page.SetColourText(1, QString::number(s.Green));
  page.SetColourText(2, QString::number(s.Blue));
  page.SetMultiColour(false);
  // A palette pick only updates the sample, while a colour option also sets the palette; only the
  // palette path leaves sync.
  if (toPalette)
    page.SetPaletteColour(c);
  else
    page.ShowColourSample(c);
  device.WriteSettingsBlock(0, 0);
}

void LightPageController::ApplyAudio(CQuilletFamilyDevice& device, ui::CLightControlUI& page,
                                     const AudioLightSetting& a) {
  device.SetAudioLightSetting(a);
  device.SaveProfile();
  device.ApplyProfile();
  page.ShowAudioColourSample(EditedAudioColour(a));
}

void LightPageController::OnModeSelected(CQuilletFamilyDevice& device) {
  ui::CLightControlUI* page = PageOf(device);
  if (!page) return;
  const int m = page->GetSelectedMode();
  // The mode is stored in a uint8_t, so values outside 0..255 are ignored.
  if (m < 0 || m > 255) return;
  LeaveSync(device);
  page->SelectMode(m);
  LightSetting s = device.GetLightSetting();
  s.SelectItem = static_cast<uint8_t>(m);
  Apply(device, s);
}

void LightPageController::OnColourEdited(CQuilletFamilyDevice& device, int channel) {
  ui::CLightControlUI* page = PageOf(device);
  if (!page || channel < 0 || channel > 2) return;
  const ColourText t = ParseColourText(page->GetColourText(channel).toStdString());
  // When the parse yields display text, the edit is rewritten with it.
  if (!t.shown.empty()) page->SetColourText(channel, QString::fromStdString(t.shown));
  LightSetting s = device.GetLightSetting();
  (channel == 0 ? s.Red : channel == 1 ? s.Green : s.Blue) = t.value;
  s.MultiColor = 0;
  LeaveSync(device);
  device.SetLightSetting(s);
  device.SaveProfile();
  device.ApplyProfile();
  page->SetMultiColour(false);
  page->SetPaletteColour(PackColour(s.Red, s.Green, s.Blue));
  device.WriteSettingsBlock(0, 0);
}

void LightPageController::LeaveSync(CQuilletFamilyDevice& device) {
  link::CommandChannel& channel = device.CommandChannel();
  // For a device outside sync nothing changes and no listener is called.
  if (!channel.SyncLightingMember()) return;
  channel.SetSyncLightingMember(false);
  if (listener_.membership) listener_.membership(device, false);
}

void LightPageController::Share(const SyncValues& values) {
  sync_ = values;
  if (listener_.shared) listener_.shared(values);
}

void LightPageController::JoinShared(CQuilletFamilyDevice& t) {
  // With nothing shared yet or a closed channel the device is not joined.
  if (!sync_ || !t.CommandChannel().IsOpen()) return;
  const int mode = ModeOfEffect(t.GetKind(), sync_->effect);
  // An effect with no mode on this device's kind leaves the device out of sync.
  if (mode < 0) return;
  const LightSetting& source = sync_->setting;
  t.CommandChannel().SetSyncLightingMember(true);
  // The shared look; what only this device has (preset colour, colour group) stays.
  LightSetting s = t.GetLightSetting();
  s.SelectItem = static_cast<uint8_t>(mode);
  s.Light = source.Light;
  s.Speed = source.Speed;
  s.Fx = source.Fx;
  s.MultiColor = source.MultiColor;
  s.Red = source.Red;
  s.Green = source.Green;
  s.Blue = source.Blue;
  // The page is updated before the setting is applied to the device.
  if (ui::CLightControlUI* page = PageOf(t)) page->ShowLightSetting(s);
  Apply(t, s);
  if (listener_.membership) listener_.membership(t, true);
}

void LightPageController::OnSameMode(CQuilletFamilyDevice& device) {
  const LightSetting source = device.GetLightSetting();
  const std::optional<BasicEffect> effect = BasicEffectOf(device.GetKind(), source.SelectItem);
  if (!effect) return;
  Share(SyncValues{*effect, source});
  std::vector<CQuilletFamilyDevice*> targets =
      devices_ ? devices_() : std::vector<CQuilletFamilyDevice*>{};
  // stable_sort keeps the source's order among devices of the same rank.
  std::stable_sort(targets.begin(), targets.end(), [](auto* a, auto* b) {
    return FamilyRank(a->GetKind()) < FamilyRank(b->GetKind());
  });
  for (CQuilletFamilyDevice* t : targets)
    if (t) JoinShared(*t);
}

void LightPageController::OnSynchroChoice(CQuilletFamilyDevice& device, bool selected) {
  const bool member = device.CommandChannel().SyncLightingMember();
  // The option only follows a change that already happened, so a matching state does nothing.
  if (selected == member) return;  // the option only follows what already happened
  if (!selected) {
    LeaveSync(device);
    // Its own light thread takes over again; the device shows its own setting.
    device.ApplyProfile();
    device.WriteSettingsBlock(0, 0);
    return;
  }
  // When nothing is shared yet, the device's own setting becomes the shared values, so it joins
  // its own look.
  if (!sync_) {
    const LightSetting own = device.GetLightSetting();
    const std::optional<BasicEffect> effect = BasicEffectOf(device.GetKind(), own.SelectItem);
    if (!effect) return;
    Share(SyncValues{*effect, own});
  }
  JoinShared(device);
}

void LightPageController::OnAudioColourOption(CQuilletFamilyDevice& device, int n) {
  ui::CLightControlUI* page = PageOf(device);
  if (!page) return;
  const uint32_t c = page->GetAudioColourOption(n);
  const AudioLightSetting a = SetEditedAudioColour(page->ReadAudioLightSetting(true), c);
  ApplyAudio(device, *page, a);
  page->ShowAudioLightSetting(a);
}

void LightPageController::Dispatch(const ui::TNotifyUI& msg, CQuilletFamilyDevice& device,
                                   ui::CLightControlUI& page) {
  using namespace ui::notify_type;
  const QString& name = msg.senderName;
  const QString& type = msg.sType;
  // Null for other devices, which makes the keyboard-only controls below do nothing.
  auto* keyboard = dynamic_cast<CQuilletKeyboardDevice*>(&device);
  // Reads the current setting, changes one field and applies the whole setting.
  auto applyField = [&device](auto change) {
    LightSetting s = device.GetLightSetting();
    change(s);
    Apply(device, s);
  };

  if (type == QLatin1String(kItemSelect)) {
    if (name == "light_combo_modeSelect") {
      OnModeSelected(device);
    } else if (name == "light_combo_custommodeSelect" && keyboard) {
      // The custom group bypasses Apply: it is saved, written to block 0, and then the custom
      // colours are reloaded.
      const int g = page.GetSelectedGroup();
      if (g < 0) return;
      keyboard->SetCustomGroup(g);
      LightSetting s = keyboard->GetLightSetting();
      s.CustomGroup = static_cast<uint8_t>(g);
      keyboard->SetLightSetting(s);
      keyboard->SaveProfile();
      keyboard->WriteSettingsBlock(0, 0);
      keyboard->ReloadCustomColours();
    } else if (name == "light_combo_ZZCCmodeSelect" && keyboard) {
      const int z = page.GetSelectedPresetColour();
      if (z < 0) return;
      page.SelectPresetColour(z);
      applyField([z](LightSetting& s) { s.ZZCCLedMode = static_cast<uint8_t>(z); });
    } else if (name == "light_combo_audiomodeSelect") {
      const AudioLightSetting a = page.ReadAudioLightSetting(true);
      ApplyAudio(device, page, a);
      page.ShowAudioLightSetting(a);
    }
  } else if (type == QLatin1String(kValueChanged)) {
    if (name == "deng_light_slider") {
      const int v = page.GetBrightness();
      LeaveSync(device);
      page.SetBrightness(v);
      applyField([v](LightSetting& s) { s.Light = static_cast<uint8_t>(v); });
    } else if (name == "deng_speed_slider") {
      const int v = page.GetSpeed();
      LeaveSync(device);
      page.SetSpeed(v);
      applyField([v](LightSetting& s) { s.Speed = static_cast<uint8_t>(v); });
    } else if (name.size() == 14 && name.endsWith(QLatin1String("_light_slider")) &&
               QStringLiteral("RGB").contains(name[0])) {
      // The hidden test sliders only report their value.
      const auto* slider = qobject_cast<const QSlider*>(msg.pSender);
      auto* label = page.findChild<QLabel*>(name.left(1) + QStringLiteral("_light_label"));
      if (slider && label)
        label->setText(QStringLiteral("%1 %2").arg(name[0]).arg(slider->value()));
    }
  } else if (type == QLatin1String(kSelectChanged)) {
    if (name == "deng_7color_check") {
      const bool f = page.GetMultiColour();
      LeaveSync(device);
      page.SetMultiColour(f);
      applyField([f](LightSetting& s) { s.MultiColor = f ? 1 : 0; });
    } else if ((name == "deng_FXL_check" || name == "deng_FXR_check") && msg.wParam != 0) {
      const int fx = name == "deng_FXL_check" ? 1 : 0;
      page.SetDirection(fx);
      LeaveSync(device);
      applyField([fx](LightSetting& s) { s.Fx = static_cast<uint8_t>(fx); });
    } else if (name == "deng_7audiocolor_check") {
      ApplyAudio(device, page, page.ReadAudioLightSetting(true));
    } else if ((name == "audio_BkColor_check" || name == "audio_FgColor_check") &&
               msg.wParam != 0) {
      const AudioLightSetting a = page.ReadAudioLightSetting(false);
      ApplyAudio(device, page, a);
      page.ShowAudioLightSetting(a);  // the controls now edit the other colour
    }
  } else if (type == QLatin1String(kColorChanged)) {
    if (name == "deng_Color_Pallet") {
      ApplyColour(device, page, page.GetPaletteColour(), true, false);
    } else if (name == "deng_audioColor_Pallet") {
      const uint32_t c = page.GetAudioPaletteColour();
      const AudioLightSetting a = SetEditedAudioColour(page.ReadAudioLightSetting(true), c);
      ApplyAudio(device, page, a);
      page.ShowAudioLightSetting(a);
    }
  } else if (type == QLatin1String(kClick)) {
    if (const int n = NumberAfter(name, QLatin1String("color_option_")); n >= 0) {
      ApplyColour(device, page, page.GetColourOption(n), false, true);
    } else if (const int k = NumberAfter(name, QLatin1String("audiocolor_option_")); k >= 0) {
      OnAudioColourOption(device, k);
    } else if (name == "custom_bright_color_btn" && keyboard) {
      keyboard->FillCustomColours(true);
    } else if (name == "custom_off_color_btn" && keyboard) {
      keyboard->FillCustomColours(false);
    } else if (name == "deng_same_mode") {
      OnSameMode(device);
    } else if (name == "Close_bkColor_btn") {
      AudioLightSetting a = page.ReadAudioLightSetting(true);
      a.BkColorR = a.BkColorG = a.BkColorB = 0;
      ApplyAudio(device, page, a);
      page.ShowAudioLightSetting(a);
    }
  } else if (type == QLatin1String(kKillFocus)) {
    static const char* const kEdits[] = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};
    static const char* const kAudio[] = {"deng_audioedit_R", "deng_audioedit_G",
                                         "deng_audioedit_B"};
    for (int ch = 0; ch < 3; ++ch) {
      // Leaving an edit for a main colour goes to OnColourEdited, which rewrites the text and
      // colours the palette.
      if (name == QLatin1String(kEdits[ch])) return OnColourEdited(device, ch);
      if (name == QLatin1String(kAudio[ch])) {
        // The edit keeps what was typed; the value is limited.
        const uint8_t v = ParseColourText(page.GetAudioColourText(ch).toStdString()).value;
        // Unlike the main colour edits, the text is not rewritten; only the parsed value goes into
        // the setting.
        const AudioLightSetting a = SetEditedAudioChannel(page.ReadAudioLightSetting(false), ch, v);
        ApplyAudio(device, page, a);
        return;
      }
    }
  }
}

}  // namespace tr527
