/*
 * Builds one device's profile bar in code: a selector, a name edit with a rename button, a spread
 * button and a two-column grid of six action buttons in menu_. All profile state lives in the
 * ProfileList made by SetProfileFolders. Until that has run, every operation returns kNoSelection,
 * 0, an empty string or false. Most operations call the list, then Fill rebuilds the selector from
 * the list's entries and the selector's index is set again, because clearing the selector loses
 * it. Two free functions also show the function tabs that fit a device kind and check one page
 * tab.
 */
#include "ui/controls/device_profile_ui.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/environment_paths.h"
#include "ui/text_catalogue.h"

namespace tr527::ui {
namespace {

// Row height given to each selector item as its size hint.
constexpr int kEntryHeight = 30;

QIcon SkinIcon(const char* name) {
  // Icons are read from the "icons/" subfolder of the skin folder.
  return QIcon(QString::fromStdString(SkinFolder()) + "icons/" + name);
}

// textId and tipId are catalogue ids; a null one leaves that part of the button unset.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* icon, const char* textId,
                        const char* tipId) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setIcon(SkinIcon(icon));
  b->setIconSize(QSize(16, 16));
  b->setFocusPolicy(Qt::NoFocus);
  b->setCursor(Qt::PointingHandCursor);
  if (textId) TextCatalogue::SetTextId(b, QLatin1String(textId));
  if (tipId) TextCatalogue::SetToolTipId(b, QLatin1String(tipId));
  return b;
}

// The index in this array is the tab number SelectPageTab takes: 0 is "deng_Op_tab", 7 is
// "Virtual7.1_Op_tab".
constexpr const char* kTabs[8] = {"deng_Op_tab",   "key_Op_tab",       "macro_Op_tab",
                                  "system_Op_tab", "cursor_Op_tab",    "6533_voice_Op_tab",
                                  "magic_Op_tab",  "Virtual7.1_Op_tab"};

// Tabs hidden per device kind. The window's tab row is shared by every family, so the
// headset's own three tabs are hidden for the others as well.
struct TabRule {
  int kind;
  std::initializer_list<const char*> hidden;
};
// A kind not listed here hides nothing, so all eight tabs stay shown. Kind 3 keeps only
// "deng_Op_tab".
const TabRule kTabRules[] = {
    {1, {"cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"}},
    {2, {"6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"}},
    {3,
     {"cursor_Op_tab", "macro_Op_tab", "system_Op_tab", "key_Op_tab", "6533_voice_Op_tab",
      "magic_Op_tab", "Virtual7.1_Op_tab"}},
    {7, {"cursor_Op_tab", "macro_Op_tab", "system_Op_tab", "key_Op_tab"}},
};

}  // namespace

CDeviceProfileUI::CDeviceProfileUI(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);

  combo_ = new QComboBox(this);
  combo_->setObjectName("device_profile_combo");
  combo_->setMinimumHeight(34);
  combo_->setFocusPolicy(Qt::NoFocus);
  combo_->setMaxVisibleItems(12);
  layout->addWidget(combo_);

  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(6);
  nameEdit_ = new QLineEdit(this);
  nameEdit_->setObjectName("device_profile_name_edit");
  nameEdit_->setMinimumHeight(30);
  nameEdit_->setFocusPolicy(Qt::ClickFocus);
  TextCatalogue::SetPlaceholderId(nameEdit_, "profile_name_hint");
  nameRow->addWidget(nameEdit_, 1);
  // The rename button has a tooltip but no text.
  QPushButton* save = MakeButton(this, "device_profile_edit_save_btn", "profile_rename.svg",
                                 nullptr, "profile_rename");
  save->setFixedSize(30, 30);
  nameRow->addWidget(save);
  layout->addLayout(nameRow);

  QPushButton* spread =
      MakeButton(this, "profile_fun_spread_btn", "profile_more.svg", "profile_manage", nullptr);
  spread->setCheckable(false);
  spread->setMinimumHeight(30);
  layout->addWidget(spread);

  menu_ = new QWidget(this);
  menu_->setObjectName("profile_menu_layout");
  auto* grid = new QGridLayout(menu_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(6);
  struct Button {
    const char* name;
    const char* icon;
    const char* text;
  };
  const Button buttons[] = {
      {"device_add_btn", "profile_add.svg", "profile_new"},
      {"device_copy_btn", "profile_copy.svg", "profile_copy"},
      {"device_import_btn", "profile_import.svg", "profile_import"},
      {"device_export_btn", "profile_export.svg", "profile_export"},
      {"device_reset_btn", "profile_reset.svg", "profile_reset"},
      {"device_sub_btn", "profile_delete.svg", "profile_delete"},
  };
  int i = 0;
  for (const Button& b : buttons) {
    QPushButton* button = MakeButton(menu_, b.name, b.icon, b.text, nullptr);
    button->setMinimumHeight(30);
    // Two per row: i / 2 gives the row and i % 2 the column, so the six buttons make three rows
    // (add and copy, import and export, reset and delete).
    grid->addWidget(button, i / 2, i % 2);
    ++i;
  }
  layout->addWidget(menu_);
}

CDeviceProfileUI::~CDeviceProfileUI() = default;

void CDeviceProfileUI::SetProfileFolders(const std::string& userFolder,
                                         const std::string& factoryProfilePath) {
  // Replaces any earlier list. The kind is read now, so SetDeviceKind must come first for it to
  // take effect.
  list_ = std::make_unique<ProfileList>(userFolder, factoryProfilePath, kind_);
  list_->SetNameEquals([](const std::string& a, const std::string& b) {
    // Names are compared through QString without regard to case, so "Game" and "game" count as the
    // same name.
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
  });
}

void CDeviceProfileUI::Fill() {
  if (!combo_ || !list_) return;
  // clear() leaves no current index; each caller sets one after Fill.
  combo_->clear();
  for (const ProfileEntry& e : list_->Entries()) {
    const QString name = QString::fromStdString(e.name);
    combo_->addItem(name, name);
    combo_->setItemData(combo_->count() - 1, QSize(0, kEntryHeight), Qt::SizeHintRole);
  }
}

void CDeviceProfileUI::ShowSelection() {
  if (!combo_ || !list_) return;
  // The list's selected index becomes the selector's, and the name edit then mirrors the selected
  // text.
  combo_->setCurrentIndex(list_->Selected());
  SetNameEditText(combo_->currentText());
}

void CDeviceProfileUI::InitProfileList() {
  if (!list_) return;
  // The order matters: load the file, rebuild the selector from it, then show the selection.
  list_->Load();
  Fill();
  ShowSelection();
}

void CDeviceProfileUI::SelectProfile(int index, bool takeFocus) {
  if (!combo_ || !list_) return;
  // The list records the choice first; the selector then follows it through ShowSelection.
  list_->Select(index);
  ShowSelection();
  if (takeFocus) combo_->setFocus();
}

// Also -1 when the selector is empty.
int CDeviceProfileUI::GetSelectedIndex() const { return combo_ ? combo_->currentIndex() : -1; }

std::string CDeviceProfileUI::GetCurrentProfileId() const {
  return list_ ? list_->SelectedId() : std::string();
}

QString CDeviceProfileUI::GetNameEditText() const { return nameEdit_ ? nameEdit_->text() : ""; }

void CDeviceProfileUI::SetNameEditText(const QString& text) {
  if (nameEdit_) nameEdit_->setText(text);
}

ProfileResult CDeviceProfileUI::CreateProfile() {
  if (!list_) return ProfileResult::kNoSelection;
  const ProfileResult r = list_->Create();
  Fill();
  // The selection stays on the profile in use.
  if (combo_) combo_->setCurrentIndex(list_->Selected());
  return r;
}

ProfileResult CDeviceProfileUI::CopyProfile() {
  if (!list_) return ProfileResult::kNoSelection;
  // Copies the entry shown in the selector, which can differ from the list's recorded selection.
  const ProfileResult r = list_->Copy(GetSelectedIndex());
  Fill();
  if (combo_) combo_->setCurrentIndex(list_->Selected());
  return r;
}

ProfileResult CDeviceProfileUI::DeleteProfile() {
  if (!list_) return ProfileResult::kNoSelection;
  const ProfileResult r = list_->Remove(GetSelectedIndex());
  Fill();
  // Unlike create and copy, this also refreshes the name edit, because the deleted entry's name
  // may still be in it.
  ShowSelection();
  return r;
}

ProfileResult CDeviceProfileUI::ResetProfile() {
  // Reset changes no name, so the selector is not rebuilt.
  return list_ ? list_->Reset(GetSelectedIndex()) : ProfileResult::kNoSelection;
}

int CDeviceProfileUI::RenameProfile(const QString& name) {
  if (!list_) return 0;
  const int index = GetSelectedIndex();
  const ProfileResult r = list_->Rename(index, name.toStdString());
  // kNameBlank maps to 2, kDone to 1, and any other result to 0.
  if (r == ProfileResult::kNameBlank) return 2;
  if (r != ProfileResult::kDone) return 0;
  // Only this one item's text and data change in place; there is no Fill, so the selection stays
  // where it was.
  combo_->setItemText(index, name);
  combo_->setItemData(index, name);
  SetNameEditText(name);
  return 1;
}

ProfileResult CDeviceProfileUI::ImportProfile(const QString& path) {
  if (!list_) return ProfileResult::kNoSelection;
  const ProfileResult r = list_->Import(path.toStdString());
  // The index is taken before Fill clears the selector, so the shown entry stays selected after
  // the import.
  const int shown = GetSelectedIndex();
  Fill();
  if (combo_) combo_->setCurrentIndex(shown);
  return r;
}

ProfileResult CDeviceProfileUI::ExportProfile(const QString& path) {
  return list_ ? list_->Export(GetSelectedIndex(), path.toStdString())
               : ProfileResult::kNoSelection;
}

int CDeviceProfileUI::GetProfileCount() { return list_ ? list_->Count() : 0; }

std::string CDeviceProfileUI::GetProfilePathAt(int index) const {
  return list_ ? list_->ProfilePath(index) : std::string();
}

void CDeviceProfileUI::ShowProfile(const std::string& id) {
  if (!list_) return;
  // Reloaded from the file first, since a device may have changed it. An id not found leaves
  // whatever selection Load produced.
  list_->Load();
  const int index = list_->IndexOfId(id);
  if (index >= 0) list_->ShowSelected(index);
  Fill();
  ShowSelection();
}

bool CDeviceProfileUI::TakeRebuildNotice() { return list_ && list_->TakeRebuildNotice(); }

void CDeviceProfileUI::ShowProfileMenu(bool shown) {
  if (menu_) menu_->setVisible(shown);
}

// isHidden reads the panel's own flag, so this is true even while an ancestor is not shown.
bool CDeviceProfileUI::IsProfileMenuShown() const { return menu_ && !menu_->isHidden(); }

void ShowFunctionTabsFor(QWidget* root, int kind) {
  if (!root) return;
  // All tabs are shown first so that tabs hidden for an earlier kind come back.
  for (const char* name : kTabs)
    if (QWidget* tab = root->findChild<QWidget*>(QLatin1String(name))) tab->setVisible(true);
  QWidget* row = nullptr;
  for (const TabRule& rule : kTabRules) {
    if (rule.kind != kind) continue;
    for (const char* name : rule.hidden) {
      if (QWidget* tab = root->findChild<QWidget*>(QLatin1String(name))) {
        tab->setVisible(false);
        // The row is taken from the parent of the last tab hidden; if no tab was hidden, no layout
        // pass is forced.
        row = tab->parentWidget();
      }
    }
  }
  // Closes the gaps now, not on the next pass of the event loop.
  if (row && row->layout()) row->layout()->activate();
}

void SelectPageTab(QWidget* root, int number) {
  if (!root) return;
  QAbstractButton* tabs[8] = {};
  for (int i = 0; i < 8; ++i) {
    tabs[i] = root->findChild<QAbstractButton*>(QLatin1String(kTabs[i]));
    // All eight must exist as buttons, or nothing is changed.
    if (!tabs[i]) return;
  }
  for (int i = 0; i < 8; ++i) {
    const bool exclusive = tabs[i]->autoExclusive();
    // Exclusivity is switched off for the change because an exclusive button cannot be unchecked
    // directly; that is how number 8 can leave all eight unchecked. It is restored afterwards.
    tabs[i]->setAutoExclusive(false);
    tabs[i]->setChecked(i == number);
    tabs[i]->setAutoExclusive(exclusive);
  }
}

}  // namespace tr527::ui
