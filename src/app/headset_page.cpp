/*
 * Loads the headset's page from its layout file, finds the audio and voice-changer controls inside
 * it, and binds the page and those controls to the headset device. The destructor undoes the
 * bindings in reverse order, so the device keeps no pointer into a destroyed page. Notify routes
 * UI notifications from inside the page to the device's audio object. Selection changes toggle
 * mute or voice changer, or pick a preset. Slider changes push levels, clicks save or delete the
 * custom EQ, and a combo choice applies it. Controls are matched by exact name or by a prefix with
 * a trailing index.
 */
#include "app/headset_page.h"

#include <QStackedWidget>

#include "devices/headset_device.h"
#include "devices/split_name_index.h"
#include "ui/controls/magic_control_ui.h"
#include "ui/controls/voice6533_control_ui.h"
#include "ui/skin_loader.h"

namespace tr527 {

namespace {
namespace nt = ui::notify_type;

// Notification types are compared as strings against the named constants.
bool Is(const ui::TNotifyUI& msg, const char* type) { return msg.sType == QLatin1String(type); }
}  // namespace

HeadsetPage::HeadsetPage(ui::SkinLoader& loader, QWidget* parent, CQuilletHS6533Device& device,
                         std::function<void(const QString&)> message)
    : device_(device), message_(std::move(message)) {
  page_ = loader.LoadLayout(QStringLiteral("XML/DeviceXml/hs6533device.ui"), parent);
  // If the layout fails to load, nothing is bound to the device, yet the destructor still runs its
  // unbind calls.
  if (!page_) return;
  voice_ = page_->findChild<CVoice6533ControlUI*>(QStringLiteral("Voice6533ControlItem"));
  magic_ = page_->findChild<CMagicControlUI*>(QStringLiteral("MagicControlItem"));
  // Each sub-control gets its own layout, loaded as its child, and the device kind; a missing
  // control is skipped and stays null.
  if (voice_) {
    voice_->SetContent(
        loader.LoadLayout(QStringLiteral("XML/CustomControlXML/Voice6533Control.ui"), voice_));
    voice_->SetDeviceKind(device_.GetKind());
  }
  if (magic_) {
    magic_->SetContent(
        loader.LoadLayout(QStringLiteral("XML/CustomControlXML/MagicControl.ui"), magic_));
    magic_->SetDeviceKind(device_.GetKind());
  }
  // The callback captures this; the destructor clears it, so the device cannot call into a
  // destroyed page.
  device_.SetAudioMessage([this](const std::string& text) {
    if (message_) message_(QString::fromStdString(text));
  });
  device_.SetPageView(this);
  device_.BindPage();
  device_.BindAudioPages(voice_, magic_);
}

HeadsetPage::~HeadsetPage() {
  device_.UnbindAudioPages();
  device_.SetAudioMessage(nullptr);
  device_.SetPageView(nullptr);
}

bool HeadsetPage::SelectFunctionTabs(int outer, int inner) {
  if (!page_) return false;
  // The stacks are looked up by name on every call. An index outside a stack's range leaves that
  // stack unchanged: outer 5 on a three-page stack only switches the inner tabs, and the call
  // still returns true.
  auto* outerTabs = page_->findChild<QStackedWidget*>(QStringLiteral("device_function_switch"));
  auto* innerTabs = page_->findChild<QStackedWidget*>(QStringLiteral("device_key_function_switch"));
  if (!outerTabs || !innerTabs) return false;
  // Outer 1 is the surround page; the inner tabs keep their page behind it.
  if (outer >= 0 && outer < outerTabs->count()) outerTabs->setCurrentIndex(outer);
  if (inner >= 0 && inner < innerTabs->count()) innerTabs->setCurrentIndex(inner);
  return true;
}

bool HeadsetPage::Notify(const ui::TNotifyUI& msg) {
  // Only senders inside this page are handled; returning false here, or without an audio object,
  // leaves the notification to other handlers.
  if (!page_ || !msg.pSender || !page_->isAncestorOf(msg.pSender)) return false;
  audio::HeadsetAudio* audio = device_.Audio();
  if (!audio) return false;
  const std::string name = msg.senderName.toStdString();
  // Yields a prefix and an index when the name has one; the prefix comparisons below pick the
  // control group and the index picks the preset, voice or band.
  const auto split = SplitNameIndex(name);
  if (Is(msg, nt::kSelectChanged)) {
    if (name == "6533_MicIn_option") {
      audio->ToggleMicMute();
    } else if (name == "6533_MicMoniter_option") {
      audio->ToggleMonitorMute();
    } else if (name == "magic_enable_option") {
      audio->ToggleVoiceChanger();
    } else if (split && split->prefix == "6533_eq_option_") {
      // Only the choice being made; the others are cleared by the page.
      if (msg.wParam)
        audio->SelectEqPreset(split->index);
      else if (voice_)
        voice_->ShowEqChoice(voice_->ShownEqChoice());
    } else if (split && split->prefix == "magic_option_") {
      if (msg.wParam)
        audio->SelectVoice(split->index);
      else if (magic_)
        magic_->ShowVoice(magic_->ShownVoice());
    } else {
      return false;
    }
    return true;
  }
  // Levels and bands follow a drag as it goes; the writes coalesce in the library.
  if (Is(msg, nt::kValueChanged) || Is(msg, nt::kMoveValueChanged)) {
    // This runs for every value change from the page, including those from sliders not matched
    // below, which then return false.
    if (voice_) voice_->FollowSliders();
    if (name == "6533_MicIn_slider") {
      audio->SetMicVolume();
    } else if (name == "6533_MicMoniter_slider") {
      audio->SetMonitorVolume();
    } else if (split && split->prefix == "6533_eq_hz_slider_") {
      audio->SetEqBand(split->index);
    } else {
      return false;
    }
    return true;
  }
  if (Is(msg, nt::kClick)) {
    if (name == "hs_EQ_btn_save") {
      // The confirmation message appears only when SaveCustomEq returns 0.
      if (audio->SaveCustomEq() == 0 && message_) message_(QStringLiteral("message_text_5"));
    } else if (name == "hs_EQ_btn_delete") {
      audio->DeleteCustomEq();
    } else {
      return false;
    }
    return true;
  }
  // Only the custom EQ combo acts on item selection; any other notification falls through to
  // false.
  if (Is(msg, nt::kItemSelect) && name == "custom_eq_name_combo") {
    audio->ApplyCustomEq();
    return true;
  }
  return false;
}

}  // namespace tr527
