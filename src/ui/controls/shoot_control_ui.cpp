/*
 * Edits the recoil patterns of guns. A gun option and a bullet option pick one bullet, whose
 * direction flags, distances and pause are shown in checks and edits and saved back when an edit
 * loses focus. Storage goes through files_, which SetFolders sets; without it, loading, saving,
 * resetting, import and export do nothing or return false. InitShootPage caches the controls from
 * the loaded layout and draws every gun's pattern view. Notify turns the layout's selection, focus
 * and click notifications into these operations, and the message_, area_ and upload_ callbacks,
 * when set, hand messages, the import size limit and uploading to the caller.
 */
#include "ui/controls/shoot_control_ui.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStackedWidget>

#include "base/debug_channel.h"
#include "ui/controls/recoil_pattern_ui.h"
#include "ui/file_dialogs.h"
#include "ui/skin_loader.h"
#include "ui/text_catalogue.h"

namespace tr527::ui {

namespace {
constexpr const char* kGunOption = "shoot_gun_op_";
constexpr const char* kBulletOption = "bullet_op_";
constexpr const char* kLeft = "mouse_move_to_left_text";
constexpr const char* kRight = "mouse_move_to_right_text";
constexpr const char* kUp = "mouse_move_to_up_text";
constexpr const char* kDown = "mouse_move_to_down_text";

// For example, prefix "bullet_op_" and 3 give "bullet_op_3".
QString Name(const char* prefix, int n) { return QLatin1String(prefix) + QString::number(n); }

// The number after `prefix` in name, or -1.
int NumberAfter(const QString& name, const char* prefix) {
  const QLatin1String p(prefix);
  // With prefix "shoot_gun_op_", "shoot_gun_op_12" gives 12, while "shoot_gun_op_a" or a name
  // without the prefix gives -1.
  if (!name.startsWith(p)) return -1;
  bool ok = false;
  const int n = name.mid(p.size()).toInt(&ok);
  return ok ? n : -1;
}

void Select(QAbstractButton* b, bool on) {
  if (!b) return;
  // Set by the page, not chosen by the user: no notification.
  const QSignalBlocker block(b);
  // Lifting auto-exclusivity lets a checked exclusive button be unchecked; the old setting is put
  // back afterwards.
  const bool exclusive = b->autoExclusive();
  b->setAutoExclusive(false);
  b->setChecked(on);
  b->setAutoExclusive(exclusive);
}

// The same request serves both the import (open) and export (save) dialogs.
OpenFileRequest ShootFiles() {
  OpenFileRequest r;
  r.filter = QStringLiteral("Shoot Files(*.shoot)|*.shoot *.Shoot||");
  r.defaultExtension = QStringLiteral("shoot");
  r.initialName = QStringLiteral("*.shoot");
  return r;
}
}  // namespace

CShootControlUI::CShootControlUI(QWidget* parent) : QWidget(parent) {
  SkinLoader loader;
  QWidget* content = loader.LoadLayout(QString::fromLatin1(kLayoutFile), this);
  auto* box = new QHBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  // Without the layout, loaded_ stays false and the page is left empty and untracked by the text
  // catalogue.
  if (!content) return;
  box->addWidget(content);
  loaded_ = true;
  TextCatalogue::Instance().Track(this);
}

template <typename T>
T* CShootControlUI::Find(const QString& name) const {
  // Searches all descendants, so how deeply the layout nests a control does not matter.
  return findChild<T*>(name);
}

void CShootControlUI::SetFolders(const std::string& userFolder, const std::string& factoryFolder) {
  // Calling it again replaces the earlier folders.
  files_.emplace(userFolder, factoryFolder);
}

bool CShootControlUI::InitShootPage() {
  xCheck_ = Find<QAbstractButton>("bullet_x_check");
  yCheck_ = Find<QAbstractButton>("bullet_y_check");
  xEdit_ = Find<QLineEdit>("bullet_x_eidt");
  yEdit_ = Find<QLineEdit>("bullet_y_eidt");
  pauseEdit_ = Find<QLineEdit>("bullet_delay_eidt");
  index_ = Find<QLabel>("bullet_select_index");
  images_ = Find<QStackedWidget>("shoot_image_display_switch");
  // found_ reports only whether every required control, plus gun option 0 and bullet option 0, is
  // in the layout. Each pointer cached here is checked before use elsewhere.
  found_ = xCheck_ && yCheck_ && xEdit_ && yEdit_ && pauseEdit_ && index_ && images_;
  for (const char* name :
       {"shootdate_import_btn", "shootdate_export_btn", "shootdate_save_btn", "shootdate_reset_btn",
        "bullet_edit_layout", "bullet_selected_prev", "bullet_selected_next"})
    found_ = found_ && Find<QWidget>(QLatin1String(name));
  found_ = found_ && Find<QAbstractButton>(Name(kGunOption, 0)) &&
           Find<QAbstractButton>(Name(kBulletOption, 0));
  if (!files_) return found_;
  // Patterns can only be drawn once the files exist, so this runs before the views are filled.
  files_->EnsureFiles();
  for (int g = 0; g < macros::kGunCount; ++g) ShowPattern(g);
  return found_;
}

void CShootControlUI::SelectGun(int n) {
  for (int g = 0; g < macros::kGunCount; ++g)
    Select(Find<QAbstractButton>(Name(kGunOption, g)), false);
  // An out-of-range n is clamped, so -1 selects gun 0. The stacked image page follows only when
  // that page exists, and the bullet is not reloaded here.
  gun_ = std::clamp(n, 0, macros::kGunCount - 1);
  Select(Find<QAbstractButton>(Name(kGunOption, gun_)), true);
  if (images_ && gun_ < images_->count()) images_->setCurrentIndex(gun_);
}

void CShootControlUI::SelectBullet(int n) {
  for (int b = 0; b < macros::kBulletCount; ++b)
    Select(Find<QAbstractButton>(Name(kBulletOption, b)), false);
  // Clamping keeps prev on the first bullet and next on the last where they are. The label shows
  // the bullet 1-based, so bullet_ 0 shows as "1".
  bullet_ = std::clamp(n, 0, macros::kBulletCount - 1);
  Select(Find<QAbstractButton>(Name(kBulletOption, bullet_)), true);
  if (index_) TextCatalogue::SetPlainText(index_, QString::number(bullet_ + 1));
  LoadBullet(gun_, bullet_);
}

void CShootControlUI::ShowDirection(QAbstractButton* check, bool selected, const char* whenOn,
                                    const char* whenOff) {
  if (!check) return;
  Select(check, selected);
  // The caption names the direction the check now stands for: a checked x means left and an
  // unchecked one right; a checked y means up and an unchecked one down.
  TextCatalogue::SetTextId(check, QLatin1String(selected ? whenOn : whenOff));
}

void CShootControlUI::LoadBullet(int gun, int bullet) {
  if (!files_) return;
  const macros::Bullet b = files_->LoadBullet(gun, bullet);
  ShowDirection(xCheck_, b.left, kLeft, kRight);
  ShowDirection(yCheck_, b.up, kUp, kDown);
  if (xEdit_) xEdit_->setText(QString::number(b.horizontal));
  if (yEdit_) yEdit_->setText(QString::number(b.vertical));
  if (pauseEdit_) pauseEdit_->setText(QString::number(b.pause));
  for (int g = 0; g < macros::kGunCount; ++g) {
    // Only the edited gun's view marks the bullet; every other view is cleared to -1.
    if (auto* view = Find<CRecoilPatternUI>(Name("shoot_pattern_view_", g)))
      view->SetCurrentBullet(g == gun ? bullet : -1);
  }
}

bool CShootControlUI::SaveBullet(int gun, int bullet) {
  if (!files_ || bullet < 0) return false;
  auto number = [](const QLineEdit* e) {
    // A missing edit saves as 0.
    return e ? macros::NumberFromText(e->text().trimmed().toStdString()) : 0;
  };
  macros::Bullet b;
  b.horizontal = number(xEdit_);
  b.vertical = number(yEdit_);
  b.pause = number(pauseEdit_);
  b.left = xCheck_ && xCheck_->isChecked();
  b.up = yCheck_ && yCheck_->isChecked();
  const bool saved = files_->SaveBullet(gun, bullet, b);
  if (!saved) DebugPrintf("bullet %d of gun %d not saved", bullet, gun);
  // The pattern is redrawn even when the save fails, so the view shows whatever the files now
  // hold.
  ShowPattern(gun);
  return saved;
}

void CShootControlUI::ResetGun(int gun) {
  if (!files_) return;
  files_->Reset(gun);
  ShowPattern(gun);
  SelectBullet(bullet_);
}

bool CShootControlUI::ImportGun(const QString& path) {
  if (!files_) return false;
  // Without an area_ callback, the import is limited to kMaxShootImageBytes.
  const size_t area = area_ ? area_() : macros::kMaxShootImageBytes;
  std::string why;
  if (!files_->Import(gun_, path.toStdString(), area, &why)) {
    DebugPrintf("gun file %s not imported: %s", qPrintable(path), why.c_str());
    Message(QStringLiteral("shoot_import_refused"));
    return false;
  }
  // On success, the imported gun's pattern and the current bullet's fields are refreshed from the
  // files.
  ShowPattern(gun_);
  SelectBullet(bullet_);
  return true;
}

bool CShootControlUI::ExportGun(const QString& path) {
  return files_ && files_->Export(gun_, path.toStdString());
}

void CShootControlUI::ShowPattern(int gun) {
  if (!files_) return;
  if (auto* view = Find<CRecoilPatternUI>(Name("shoot_pattern_view_", gun)))
    view->SetPattern(files_->LoadPattern(gun));
}

void CShootControlUI::Message(const QString& id) {
  if (message_) message_(id);
}

bool CShootControlUI::Notify(TNotifyUI& msg) {
  const QString& name = msg.senderName;
  if (msg.sType == QLatin1String(notify_type::kSelectChanged)) {
    if (name == QLatin1String("bullet_x_check")) {
      // The user has already changed the check; this re-sets it without a signal and updates its
      // caption.
      ShowDirection(xCheck_, msg.wParam != 0, kLeft, kRight);
      return true;
    }
    if (name == QLatin1String("bullet_y_check")) {
      ShowDirection(yCheck_, msg.wParam != 0, kUp, kDown);
      return true;
    }
    // Only the option being selected acts; the one losing its mark says nothing new.
    if (const int g = NumberAfter(name, kGunOption); g >= 0) {
      if (msg.wParam) {
        SelectGun(g);
        // SelectGun does not load the bullet, so this shows the same bullet number of the newly
        // chosen gun.
        LoadBullet(gun_, bullet_);
      }
      return true;
    }
    if (const int b = NumberAfter(name, kBulletOption); b >= 0) {
      if (msg.wParam) SelectBullet(b);
      return true;
    }
    return false;
  }
  if (msg.sType == QLatin1String(notify_type::kKillFocus)) {
    if (name != QLatin1String("bullet_x_eidt") && name != QLatin1String("bullet_y_eidt") &&
        name != QLatin1String("bullet_delay_eidt"))
      return false;
    // Leaving any of the three edits saves the whole bullet, including both direction checks.
    SaveBullet(gun_, bullet_);
    return true;
  }
  if (msg.sType != QLatin1String(notify_type::kClick)) return false;
  if (name == QLatin1String("bullet_selected_prev")) {
    SelectBullet(bullet_ - 1);
  } else if (name == QLatin1String("bullet_selected_next")) {
    SelectBullet(bullet_ + 1);
  } else if (name == QLatin1String("shootdate_reset_btn")) {
    ResetGun(gun_);
  } else if (name == QLatin1String("shootdate_import_btn")) {
    const std::optional<QString> path = FileDialogs::Current().OpenFile(this, ShootFiles());
    // A cancelled or empty choice imports nothing.
    if (path && !path->isEmpty()) ImportGun(*path);
  } else if (name == QLatin1String("shootdate_export_btn")) {
    const std::optional<QString> path = FileDialogs::Current().SaveFile(this, ShootFiles());
    // A cancelled dialog shows no message; only a failed export does.
    if (path && !path->isEmpty() && !ExportGun(*path))
      Message(QStringLiteral("shoot_export_failed"));
  } else if (name == QLatin1String("shootdate_save_btn")) {
    // Sending to the device is left to the upload_ callback, and nothing happens without one.
    if (upload_) upload_();
  } else {
    return false;
  }
  return true;
}

}  // namespace tr527::ui
