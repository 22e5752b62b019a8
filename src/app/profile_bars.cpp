/*
 * Ties each device's profile bar to its device and turns the bar's clicks into profile commands.
 * Add embeds a bar through EmbedProfileBar and records it in devices_, whose entry goes when the
 * bar is destroyed. OnNotify finds the bar above the sender and its device, asks and tells through
 * message boxes, and runs create, copy, delete, rename, import, export or reset on the bar. A
 * selector change is only stored in pending_ while a timer is armed; SwitchPending and
 * SwitchDevice then select the profile, set the device's id and hand off to SwitchDeviceProfile,
 * whose result is told afterwards.
 */
#include "app/profile_bars.h"

#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "app/msg_wnd.h"
#include "base/debug_channel.h"
#include "base/environment_paths.h"
#include "devices/family_devices.h"
#include "devices/profile_switch.h"
#include "profiles/profile_paths.h"
#include "ui/file_dialogs.h"
#include "ui/text_catalogue.h"

namespace tr527 {
namespace {

// Profile files are ".Json"; the dialogs list every spelling of the extension.
ui::OpenFileRequest ProfileFileRequest(const char* titleId, const QString& initialName = {}) {
  return {QStringLiteral("Profile Files(*.json)|*.json *.Json *.JSON||"), QStringLiteral("json"),
          initialName, QLatin1String(titleId)};
}

// Walks up the parents so a click on any control inside a bar finds that bar; null when the sender
// is in no bar.
ui::CDeviceProfileUI* BarAbove(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (auto* bar = qobject_cast<ui::CDeviceProfileUI*>(w)) return bar;
  return nullptr;
}

}  // namespace

ui::CDeviceProfileUI* EmbedProfileBar(QWidget* container, CQuilletFamilyDevice& device) {
  if (!container) return nullptr;
  // The container takes the bar as a child; a container without a layout gets a margin-free
  // vertical one.
  auto* bar = new ui::CDeviceProfileUI(container);
  bar->setObjectName("DeviceProfileItem");
  if (!container->layout()) {
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  container->layout()->addWidget(bar);
  bar->SetDeviceKind(device.GetKind());
  bar->SetProfileFolders(GetUserFolder(device.GetDeviceFolder()),
                         GetFactoryProfilePath(device.GetDeviceFolder()));
  bar->InitProfileList();
  // The device starts on the profile the freshly loaded list selects.
  device.SetProfileId(bar->GetCurrentProfileId());
  // The listener can outlive the bar; the QPointer turns a reload after the bar's destruction into
  // nothing. The device is captured by reference, so it has to outlive the listener.
  QPointer<ui::CDeviceProfileUI> guard(bar);
  device.SetProfileReloadListener([guard, &device] {
    if (guard) guard->ShowProfile(device.GetProfileId());
  });
  return bar;
}

ProfileBars::ProfileBars(QWidget* dialogParent, std::function<int()> dpi)
    : parent_(dialogParent), dpi_(std::move(dpi)) {}

ProfileBars::~ProfileBars() = default;

ui::CDeviceProfileUI* ProfileBars::Add(QWidget* container, CQuilletFamilyDevice& device) {
  ui::CDeviceProfileUI* bar = EmbedProfileBar(container, device);
  if (!bar) return nullptr;
  devices_.insert(bar, &device);
  // The entry goes with the bar, so DeviceOf never returns a device for a destroyed bar.
  connect(bar, &QObject::destroyed, this, [this, bar] { devices_.remove(bar); });
  if (bar->TakeRebuildNotice()) {
    // Told once the window is up, not while it is being built.
    QTimer::singleShot(0, this, [this] { Tell("profile_list_rebuilt"); });
  }
  return bar;
}

// Linear search; with several bars for one device, hash order decides which is returned; null when
// there is none.
ui::CDeviceProfileUI* ProfileBars::BarOf(const CQuilletFamilyDevice* device) const {
  for (auto it = devices_.constBegin(); it != devices_.constEnd(); ++it)
    if (it.value() == device) return it.key();
  return nullptr;
}

CQuilletFamilyDevice* ProfileBars::DeviceOf(ui::CDeviceProfileUI* bar) const {
  return devices_.value(bar, nullptr);
}

int ProfileBars::Ask(const char* textId) {
  // 96 is used when no dpi callback was given; callers take a nonzero result as yes.
  return ShowMessageBox(parent_, QString(), QLatin1String(textId), dpi_ ? dpi_() : 96, true, 1);
}

void ProfileBars::Tell(const char* textId) {
  ShowMessageBox(parent_, QString(), QLatin1String(textId), dpi_ ? dpi_() : 96, true, 0);
}

void ProfileBars::TellResult(ProfileResult r) {
  if (r == ProfileResult::kLimit) Tell("message_text_30");
  if (r == ProfileResult::kFileError) Tell("profile_file_error");
}

void ProfileBars::OnNotify(ui::TNotifyUI& msg, const std::function<void()>& armSwitch) {
  // Held as a QPointer and checked again after each question, because the bar can be gone once a
  // message box returns.
  QPointer<ui::CDeviceProfileUI> bar = BarAbove(msg.pSender);
  CQuilletFamilyDevice* device = bar ? DeviceOf(bar) : nullptr;
  if (!bar || !device) return;
  const QString& n = msg.senderName;
  // A selection only records the bar and arms the timer; the device switches later in
  // SwitchPending, and a selection in another bar before then replaces pending_.
  if (msg.sType == QLatin1String(ui::notify_type::kItemSelect)) {
    pending_ = bar;
    if (armSwitch) armSwitch();
    return;
  }
  if (msg.sType != QLatin1String(ui::notify_type::kClick)) return;
  if (n == "device_add_btn") {
    // The limit is checked before asking, so the user is never asked for a profile that cannot be
    // made.
    if (bar->GetProfileCount() >= kMaxProfiles) return Tell("message_text_30");
    if (Ask("message_text_27") && bar) TellResult(bar->CreateProfile());
  } else if (n == "device_copy_btn") {
    if (bar->GetProfileCount() >= kMaxProfiles) return Tell("message_text_30");
    if (Ask("message_text_26") && bar) TellResult(bar->CopyProfile());
  } else if (n == "device_sub_btn") {
    // Deleting needs a selection and always leaves at least one profile.
    if (bar->GetSelectedIndex() < 0 || bar->GetProfileCount() <= 1) return;
    if (!Ask("message_text_29") || !bar) return;
    if (bar->DeleteProfile() != ProfileResult::kDone) return;
    // Device, selector and list agree on the profile the selector now shows.
    SwitchDevice(*bar, *device);
  } else if (n == "device_profile_edit_save_btn") {
    const QString name = bar->GetNameEditText();
    if (name.isEmpty()) return;
    const int r = bar->RenameProfile(name);
    // Results 0 and 2 each have a message; any other result is silent.
    if (r == 0) Tell("message_text_5");
    if (r == 2) Tell("message_text_25");
  } else if (n == "device_import_btn") {
    Import(*bar);
  } else if (n == "device_export_btn") {
    Export(*bar);
  } else if (n == "device_reset_btn") {
    Reset(*bar, *device);
  } else if (n == "profile_fun_spread_btn") {
    bar->ShowProfileMenu(!bar->IsProfileMenuShown());
  }
}

void ProfileBars::Import(ui::CDeviceProfileUI& bar) {
  if (bar.GetSelectedIndex() < 0) return;
  QPointer<ui::CDeviceProfileUI> guard(&bar);
  const std::optional<QString> path =
      ui::FileDialogs::Current().OpenFile(parent_, ProfileFileRequest("profile_import"));
  if (!path || !guard) return;
  // The dialog can outlive the bar, so the import runs through the guard; kNotAProfile gets its
  // own message here, since TellResult says nothing for it.
  const ProfileResult r = guard->ImportProfile(*path);
  if (r == ProfileResult::kNotAProfile) Tell("profile_import_refused");
  TellResult(r);
}

void ProfileBars::Export(ui::CDeviceProfileUI& bar) {
  const int index = bar.GetSelectedIndex();
  if (index < 0) return;
  QPointer<ui::CDeviceProfileUI> guard(&bar);
  const QString name = bar.GetNameEditText().trimmed();
  const std::optional<QString> path = ui::FileDialogs::Current().SaveFile(
      parent_, ProfileFileRequest("profile_export", name.isEmpty() ? QString() : name + ".json"));
  if (!path || path->isEmpty() || !guard) return;
  TellResult(guard->ExportProfile(*path));
}

void ProfileBars::Reset(ui::CDeviceProfileUI& bar, CQuilletFamilyDevice& device) {
  if (bar.GetSelectedIndex() < 0) return;
  QPointer<ui::CDeviceProfileUI> guard(&bar);
  // Asked first: nothing is lost when the user declines.
  if (!Ask("message_text_22") || !guard) return;
  // The palette file goes before the reset, even when the reset then fails; a missing file is no
  // error and prints nothing.
  const std::string palette = UserDataFolder() + kPaletteFile;
  if (std::remove(palette.c_str()) == 0) DebugPrintf("%s deleted", palette.c_str());
  const ProfileResult r = guard->ResetProfile();
  TellResult(r);
  if (r != ProfileResult::kDone) return;
  // The reset profile is the one in use unless the selector has just moved on; it goes to the
  // device as a switch does, keys and macros included.
  if (guard->GetCurrentProfileId() == device.GetProfileId()) SwitchDevice(*guard, device);
  if (resetListener_) resetListener_();
}

void ProfileBars::SwitchPending() {
  // pending_ is cleared first, so a second tick does nothing; a bar destroyed meanwhile reads as
  // null.
  ui::CDeviceProfileUI* bar = pending_;
  pending_.clear();
  CQuilletFamilyDevice* device = bar ? DeviceOf(bar) : nullptr;
  if (bar && device) SwitchDevice(*bar, *device);
}

bool ProfileBars::SwitchToProfile(CQuilletFamilyDevice& device, const std::string& id) {
  ui::CDeviceProfileUI* bar = BarOf(&device);
  // -1 when the device has no bar, the bar has no list or the id is not in it.
  const int index = bar && bar->List() ? bar->List()->IndexOfId(id) : -1;
  if (index < 0) return false;
  bar->SelectProfile(index, false);
  SwitchDevice(*bar, device);
  return true;
}

void ProfileBars::SwitchDevice(ui::CDeviceProfileUI& bar, CQuilletFamilyDevice& device) {
  // With no selection the device is left on its profile.
  const int index = bar.GetSelectedIndex();
  if (index < 0) return;
  bar.SelectProfile(index, false);
  device.SetProfileId(bar.GetCurrentProfileId());
  // The upload result can arrive after this object is destroyed; the guard makes the callback
  // return then.
  const QPointer<ProfileBars> self(this);
  SwitchDeviceProfile(device, [self](const KeyUploadResult& r) {
    if (!self) return;
    if (r.macros > 0) {
      // The macros do not fit: the number of steps too many is part of the text.
      QString text = ui::TextCatalogue::Instance().Text(QStringLiteral("message_text_16"));
      text.replace(QStringLiteral("%d"), QString::number(r.macros));
      ShowMessageBox(self->parent_, QString(), text, self->dpi_ ? self->dpi_() : 96, false, 0);
    } else if (r.macros < 0 || r.keyTable != 1) {
      self->Tell("message_text_7");
    }
  });
}

}  // namespace tr527
