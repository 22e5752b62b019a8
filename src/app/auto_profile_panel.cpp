/*
 * Builds the automatic-profile panel and keeps it in step with AutoSwitch. Every edit reads the
 * device's bindings from AutoSwitch, changes that copy and writes it back with SetBindings.
 * Refresh redraws the program list, the default checkbox and the mode label; it runs at
 * construction, on AutoSwitch's stateChanged and when the profile bar's combo changes. The profile
 * acted on is the one the bar selects, found by its index in the bar's list.
 */
#include "app/auto_profile_panel.h"

#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

#include "app/auto_switch.h"
#include "base/environment_paths.h"
#include "base/process_scan.h"
#include "devices/family_devices.h"
#include "ui/controls/device_profile_ui.h"
#include "ui/file_dialogs.h"
#include "ui/text_catalogue.h"

namespace tr527 {
namespace {

// Makes a 26x26 button that takes no focus, with a 14x14 icon from the skin's icons folder and a
// tooltip found by text id.
QPushButton* IconButton(QWidget* parent, const char* name, const char* icon, const char* tipId) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setFocusPolicy(Qt::NoFocus);
  b->setCursor(Qt::PointingHandCursor);
  b->setIcon(QIcon(QString::fromStdString(SkinFolder()) + "icons/" + icon));
  b->setIconSize(QSize(14, 14));
  b->setFixedSize(26, 26);
  ui::TextCatalogue::SetToolTipId(b, QLatin1String(tipId));
  return b;
}

}  // namespace

AutoProfilePanel::AutoProfilePanel(AutoSwitch& autoSwitch, CQuilletFamilyDevice& device,
                                   ui::CDeviceProfileUI& bar, QWidget* parent)
    : QWidget(parent), auto_(autoSwitch), device_(device), bar_(&bar) {
  setObjectName("auto_profile_panel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 8, 0, 0);
  layout->setSpacing(6);

  // Title, add and remove on one row: the column under the profile bar is short.
  auto* head = new QHBoxLayout;
  head->setSpacing(4);
  auto* title = new QLabel(this);
  title->setObjectName("auto_profile_title");
  ui::TextCatalogue::SetTextId(title, "auto_profile_title");
  head->addWidget(title, 1);
  QPushButton* add = IconButton(this, "auto_add_btn", "profile_add.svg", "auto_add");
  remove_ = IconButton(this, "auto_remove_btn", "profile_delete.svg", "auto_remove");
  head->addWidget(add);
  head->addWidget(remove_);
  layout->addLayout(head);

  list_ = new QListWidget(this);
  list_->setObjectName("auto_program_list");
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setFixedHeight(50);
  layout->addWidget(list_);

  auto* foot = new QHBoxLayout;
  foot->setSpacing(6);
  default_ = new QCheckBox(this);
  default_->setObjectName("auto_default_check");
  default_->setFocusPolicy(Qt::NoFocus);
  ui::TextCatalogue::SetTextId(default_, "auto_default");
  foot->addWidget(default_);
  layout->addLayout(foot);
  mode_ = new QLabel(this);
  mode_->setObjectName("auto_mode_label");
  layout->addWidget(mode_);

  // Browse first, then the running programs (rebuilt each time it opens).
  menu_ = new QMenu(this);
  menu_->setObjectName("auto_running_menu");
  connect(add, &QPushButton::clicked, this,
          [this, add] { RunningMenu()->popup(add->mapToGlobal(QPoint(0, add->height()))); });
  connect(remove_, &QPushButton::clicked, this, [this] { RemoveSelected(); });
  connect(default_, &QCheckBox::clicked, this, [this](bool on) { SetDefault(on); });
  // Remove stays disabled while no row is current; the list reports -1 once it is emptied.
  connect(list_, &QListWidget::currentRowChanged, this,
          [this](int r) { remove_->setEnabled(r >= 0); });
  // Without a combo of that name, the panel follows the bar only through stateChanged.
  if (auto* combo = bar.findChild<QComboBox*>("device_profile_combo"))
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
  connect(&auto_, &AutoSwitch::stateChanged, this, [this] { Refresh(); });
  Refresh();
}

std::string AutoProfilePanel::SelectedProfile() const {
  if (!bar_ || !bar_->List()) return {};
  const int index = bar_->GetSelectedIndex();
  const auto& entries = bar_->List()->Entries();
  // An index out of range, such as -1 for no selection, gives an empty id, which disables the
  // default checkbox and makes AddProgram and SetDefault do nothing.
  return index >= 0 && index < static_cast<int>(entries.size()) ? entries[index].id : std::string();
}

void AutoProfilePanel::Refresh() {
  const std::string profile = SelectedProfile();
  const AutoBindings b = auto_.BindingsOf(device_);
  list_->clear();
  // Each item shows the file name and keeps the full path in UserRole for removal; two programs
  // with one file name in different folders show the same text.
  for (const std::string& program : b.ProgramsOf(profile)) {
    const QString path = QString::fromStdString(program);
    auto* item = new QListWidgetItem(QFileInfo(path).fileName(), list_);
    item->setToolTip(path);
    item->setData(Qt::UserRole, path);
  }
  // After clear no row is current, so this disables Remove until a row is picked.
  remove_->setEnabled(list_->currentRow() >= 0);
  default_->setEnabled(!profile.empty());
  default_->setChecked(!profile.empty() && b.defaultId == profile);
  // Paused takes precedence; otherwise active-window mode picks its own text, and any other mode
  // reads as auto_mode_running.
  const char* mode = auto_.Paused()                                           ? "auto_paused"
                     : auto_.CurrentMode() == AutoSwitch::Mode::kActiveWindow ? "auto_mode_window"
                                                                              : "auto_mode_running";
  // Short on the page; the whole sentence on hover.
  auto& texts = ui::TextCatalogue::Instance();
  // For "auto_paused" the label shows the text of "auto_paused_short" and the tooltip the text of
  // "auto_paused".
  mode_->setText(texts.Text(QLatin1String(mode) + "_short"));
  mode_->setToolTip(texts.Text(QLatin1String(mode)));
}

bool AutoProfilePanel::AddProgram(const QString& program) {
  const std::string profile = SelectedProfile();
  if (profile.empty() || program.isEmpty()) return false;
  AutoBindings b = auto_.BindingsOf(device_);
  b.Bind(program.toStdString(), profile);
  return auto_.SetBindings(device_, b);
}

void AutoProfilePanel::RemoveSelected() {
  QListWidgetItem* item = list_->currentItem();
  if (!item) return;
  AutoBindings b = auto_.BindingsOf(device_);
  // Unbinds by the full path stored in the item, not by the file name it shows.
  b.Unbind(item->data(Qt::UserRole).toString().toStdString());
  auto_.SetBindings(device_, b);
}

void AutoProfilePanel::SetDefault(bool on) {
  const std::string profile = SelectedProfile();
  if (profile.empty()) return;
  AutoBindings b = auto_.BindingsOf(device_);
  // Unchecking clears the default only when it is this profile, so another profile's default
  // survives.
  if (on)
    b.defaultId = profile;
  else if (b.defaultId == profile)
    b.defaultId.clear();
  // When the write is refused, the redraw puts the checkbox back to the stored state.
  if (!auto_.SetBindings(device_, b)) Refresh();
}

void AutoProfilePanel::ChooseFile() {
  // If the panel is destroyed while the dialog is open, self turns null and nothing is added.
  const QPointer<AutoProfilePanel> self(this);
  const std::optional<QString> path = ui::FileDialogs::Current().OpenFile(
      window(), {QStringLiteral("(*)|*||"), QString(), QString(), "auto_choose_program"});
  if (self && path && !path->isEmpty()) AddProgram(*path);
}

QMenu* AutoProfilePanel::RunningMenu() {
  menu_->clear();
  QAction* browse = menu_->addAction(ui::TextCatalogue::Instance().Text("auto_add_file"));
  browse->setObjectName("auto_add_file");
  connect(browse, &QAction::triggered, this, [this] { ChooseFile(); });
  menu_->addSeparator();
  // One entry per program, by its file name; this program itself is left out.
  const std::string self = ExecutableOfProcess(getpid());
  std::map<QString, QString> byName;
  for (const std::string& exe : RunningExecutables()) {
    if (exe == self) continue;
    const QString path = QString::fromStdString(exe);
    // emplace keeps the first path for each file name, so of two running programs both named
    // "game" only one is listed; the map also sorts the entries by name.
    byName.emplace(QFileInfo(path).fileName(), path);
  }
  for (const auto& [name, path] : byName) {
    QAction* a = menu_->addAction(name);
    a->setToolTip(path);
    a->setData(path);
    // Each action copies its path into the lambda, which outlives this loop.
    connect(a, &QAction::triggered, this, [this, path] { AddProgram(path); });
  }
  // Qt hides menu tooltips unless told otherwise, so this lets the full path show on hover.
  menu_->setToolTipsVisible(true);
  return menu_;
}

}  // namespace tr527
