/*
 * The macro page of a device: the macro library's names on the left, and the steps of the selected
 * macro on the right with controls to move, delete, insert and record them. Each change to the
 * steps ends in SaveMacro, which rebuilds the events from the rows through StepAt and writes them
 * to the library at the selected index. Library changes reload the name list and then call
 * LibraryChanged, so the device reloads its libraries. Recording runs StartRecording, then
 * OnHookMessage per captured event, whose recorder edit ApplyRecordEdit turns into rows, and
 * finally StopRecording, which unlocks the page and saves.
 */
#include "app/macro_page.h"

#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <filesystem>

#include "app/msg_wnd.h"
#include "devices/family_devices.h"
#include "macros/key_tables.h"
#include "ui/file_dialogs.h"
#include "ui/text_catalogue.h"

namespace tr527 {

namespace {

using ui::TextCatalogue;

// Height of every row in both lists, given to the items as their size hint.
constexpr int kRowHeight = 30;
// Handed to the file dialogs as the request's filter, for both opening and saving macro files.
constexpr const char* kMacroFilter = "Macro Files(*.mac)|*.mac;||";

// The name is used both as the object name and as the text id; ShowMacro finds the export, delete
// and rename buttons by that object name.
QPushButton* Button(const char* name, QWidget* parent, QLayout* layout) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  TextCatalogue::SetTextId(b, QString::fromLatin1(name));
  layout->addWidget(b);
  return b;
}

// Looks up a text id in the catalogue; step rows use it for the ids that macros::StepLabel gives.
QString Translate(const std::string& id) {
  return TextCatalogue::Instance().Text(QString::fromStdString(id));
}

}  // namespace

// Build runs before Reload because Reload fills names_ and calls ShowMacro, which needs every
// widget to exist.
MacroPage::MacroPage(QWidget* parent, CQuilletFamilyDevice& device)
    : device_(device), library_(device.MacroFolder()) {
  // The id is shown as the message; the answer counts as yes only when the box returns 1, and
  // withCancel passes 1 instead of 0 as its last argument.
  ask_ = [this](const char* id, bool withCancel) {
    return ShowMessageBox(root_, QString(), QString::fromLatin1(id), 96, true,
                          withCancel ? 1 : 0) == 1;
  };
  // Opens a save or open dialog with the macro filter; a cancelled dialog gives an empty string,
  // which every caller treats as no file.
  choose_ = [this](bool save) {
    ui::OpenFileRequest request{QString::fromLatin1(kMacroFilter), QStringLiteral("mac"),
                                QStringLiteral("*.mac"), QString()};
    auto& dialogs = ui::FileDialogs::Current();
    const auto path = save ? dialogs.SaveFile(root_, request) : dialogs.OpenFile(root_, request);
    return path.value_or(QString());
  };
  Build(parent);
  Reload();
}

// root_ parents every widget, and each click handler uses root_ as its context, so the handlers
// end with the page.
void MacroPage::Build(QWidget* parent) {
  root_ = new QWidget(parent);
  root_->setObjectName(QStringLiteral("MacroControlItem"));
  auto* outer = new QHBoxLayout(root_);
  outer->setContentsMargins(4, 8, 4, 4);
  outer->setSpacing(16);

  // The library.
  auto* left = new QVBoxLayout;
  auto* title = new QLabel(root_);
  TextCatalogue::SetTextId(title, QStringLiteral("macro_list_title"));
  left->addWidget(title);
  names_ = new QListWidget(root_);
  names_->setObjectName(QStringLiteral("macro_name_list"));
  names_->setMaximumWidth(260);
  left->addWidget(names_, 1);
  nameEdit_ = new QLineEdit(root_);
  nameEdit_->setObjectName(QStringLiteral("macro_edit_macroname"));
  nameEdit_->setMaximumWidth(260);
  left->addWidget(nameEdit_);
  auto* nameRow = new QHBoxLayout;
  // A macro is added only after the user confirms the question.
  QObject::connect(Button("macro_btn_name_add", root_, nameRow), &QPushButton::clicked, root_,
                   [this] {
                     if (ask_("message_text_28", true)) AddMacro();
                   });
  QObject::connect(Button("macro_btn_name_sub", root_, nameRow), &QPushButton::clicked, root_,
                   [this] { DeleteMacro(); });
  QObject::connect(Button("macro_btn_name_edit", root_, nameRow), &QPushButton::clicked, root_,
                   [this] { RenameMacro(); });
  left->addLayout(nameRow);
  auto* fileRow = new QHBoxLayout;
  QObject::connect(Button("macro_btn_import", root_, fileRow), &QPushButton::clicked, root_,
                   [this] { ImportMacro(); });
  QObject::connect(Button("macro_btn_export", root_, fileRow), &QPushButton::clicked, root_,
                   [this] { ExportMacro(); });
  left->addLayout(fileRow);
  outer->addLayout(left);

  // The steps of the selected macro.
  actionLayout_ = new QWidget(root_);
  actionLayout_->setObjectName(QStringLiteral("macro_action_layout"));
  auto* right = new QVBoxLayout(actionLayout_);
  right->setContentsMargins(0, 0, 0, 0);
  auto* stepsTitle = new QLabel(actionLayout_);
  TextCatalogue::SetTextId(stepsTitle, QStringLiteral("macro_steps_title"));
  right->addWidget(stepsTitle);
  // Must run before the lock list is built below, since it creates fixedCheck_, fixedEdit_ and the
  // start and stop buttons that list refers to.
  BuildRecordBar(actionLayout_, right);
  steps_ = new QListWidget(actionLayout_);
  steps_->setObjectName(QStringLiteral("macro_action_list"));
  right->addWidget(steps_, 1);
  // The action menu of a step row: recording before or after it, or into it.
  steps_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu is not offered while recording or away from a row. The clicked row becomes current
  // because recording reads the selected row from currentRow.
  QObject::connect(steps_, &QWidget::customContextMenuRequested, root_, [this](const QPoint& at) {
    QListWidgetItem* item = steps_->itemAt(at);
    if (!item || recording_) return;
    steps_->setCurrentItem(item);
    QMenu menu(steps_);
    menu.setObjectName(QStringLiteral("macro_action_menu"));
    // The nullptr entries become separators; the other ids are both text ids and action names, and
    // OnMenuItem matches the chosen action's name against its own table.
    static const char* const kItems[] = {
        "redio_previous_record_time", "redio_previous_constant_time",
        "redio_previous_ignore_time", nullptr,
        "redio_later_record_time",    "redio_later_constant_time",
        "redio_later_ignore_time",    nullptr,
        "macro_action_edit"};
    for (const char* id : kItems) {
      if (!id) {
        menu.addSeparator();
        continue;
      }
      QAction* a = menu.addAction(TextCatalogue::Instance().Text(QString::fromLatin1(id)));
      a->setObjectName(QString::fromLatin1(id));
    }
    // exec blocks until an item is chosen; a dismissed menu returns nullptr and nothing happens.
    if (QAction* chosen = menu.exec(steps_->viewport()->mapToGlobal(at)))
      OnMenuItem(chosen->objectName());
  });
  auto* moveRow = new QHBoxLayout;
  // The codes are those MoveStep reads: -2 to the top, -1 up one, 1 down one, 2 to the bottom.
  for (auto [name, how] : {std::pair{"macro_btn_uptop", -2}, std::pair{"macro_btn_up", -1},
                           std::pair{"macro_btn_down", 1}, std::pair{"macro_btn_downbottom", 2}}) {
    // The init-capture copies the value, since a structured binding cannot itself be captured
    // before C++20.
    QObject::connect(Button(name, actionLayout_, moveRow), &QPushButton::clicked, root_,
                     [this, how = how] { MoveStep(how); });
  }
  QObject::connect(Button("macro_btn_delete", actionLayout_, moveRow), &QPushButton::clicked, root_,
                   [this] { DeleteStep(); });
  QObject::connect(Button("macro_btn_deleteall", actionLayout_, moveRow), &QPushButton::clicked,
                   root_, [this] { DeleteAllSteps(); });
  right->addLayout(moveRow);

  auto* insertRow = new QHBoxLayout;
  auto* menuButton = Button("macro_insert_button", actionLayout_, insertRow);
  auto* menu = new QMenu(menuButton);
  // Five buttons by three actions give 15 items, named for example "left_click". Their text is
  // that name, untranslated, and each inserts macros::ButtonSteps for it with the current fixed
  // delay.
  for (const char* button : {"left", "right", "middle", "forward", "back"}) {
    for (const char* action : {"down", "up", "click"}) {
      const QString item =
          QStringLiteral("%1_%2").arg(QLatin1String(button), QLatin1String(action));
      QAction* a = menu->addAction(item);
      a->setObjectName(item);
      QObject::connect(a, &QAction::triggered, root_, [this, item] {
        InsertSteps(macros::ButtonSteps(item.toStdString(), fixedDelay_));
      });
    }
  }
  menuButton->setMenu(menu);
  auto* moves = new QWidget(actionLayout_);
  moves->setObjectName(QStringLiteral("mouse_move_layout"));
  // Two pairs a row: four in one row leave the buttons' texts cut.
  auto* movesRow = new QGridLayout(moves);
  movesRow->setContentsMargins(0, 0, 0, 0);
  // InsertMove finds an edit by the direction's integer value, while the loop stores edits by
  // position, so this order must follow the enum's values.
  const std::tuple<const char*, const char*, macros::MoveDirection> kMoves[] = {
      {"mouse_x_left_edit", "macro_inset_moveleftkey_btn", macros::MoveDirection::kLeft},
      {"mouse_x_right_edit", "macro_inset_moverightkey_btn", macros::MoveDirection::kRight},
      {"mouse_y_up_edit", "macro_inset_moveupkey_btn", macros::MoveDirection::kUp},
      {"mouse_y_down_edit", "macro_inset_movedownkey_btn", macros::MoveDirection::kDown}};
  static const char* kMoveText[] = {"mouse_move_to_left_text", "mouse_move_to_right_text",
                                    "mouse_move_to_up_text", "mouse_move_to_down_text"};
  int i = 0;
  for (const auto& [edit, button, direction] : kMoves) {
    auto* e = new QLineEdit(moves);
    e->setObjectName(QString::fromLatin1(edit));
    // Each distance starts at 10.
    e->setText(QStringLiteral("10"));
    e->setMaximumWidth(48);
    moveEdits_[i] = e;
    auto* b = new QPushButton(moves);
    b->setObjectName(QString::fromLatin1(button));
    TextCatalogue::SetTextId(b, QString::fromLatin1(kMoveText[i]));
    // Row i / 2, and column (i % 2) * 2 for the edit; e.g. i = 3 puts the edit at row 1, column 2
    // and its button at column 3.
    movesRow->addWidget(e, i / 2, (i % 2) * 2);
    movesRow->addWidget(b, i / 2, (i % 2) * 2 + 1);
    QObject::connect(b, &QPushButton::clicked, root_,
                     [this, direction = direction] { InsertMove(direction); });
    ++i;
  }
  insertRow->addStretch(1);
  right->addLayout(insertRow);
  right->addWidget(moves);
  auto* saveRow = new QHBoxLayout;
  QObject::connect(Button("macro_btn_save", actionLayout_, saveRow), &QPushButton::clicked, root_,
                   [this] { SaveMacro(); });
  // Cancel redraws the selected macro from the library, so the rows show what was last saved.
  QObject::connect(Button("macro_btn_cancel", actionLayout_, saveRow), &QPushButton::clicked, root_,
                   [this] { ShowMacro(); });
  saveRow->addStretch(1);
  right->addLayout(saveRow);
  outer->addWidget(actionLayout_, 1);
  TextCatalogue::Instance().Track(root_);

  // This covers every button except start and stop, including the insert menu button and the move
  // buttons, plus the name edit, the fixed-delay controls and the move area. LockForRecording
  // disables all of them.
  for (QPushButton* b : root_->findChildren<QPushButton*>())
    if (b != startButton_ && b != stopButton_) lockedWhileRecording_.append(b);
  for (QWidget* w : {static_cast<QWidget*>(nameEdit_), static_cast<QWidget*>(fixedCheck_),
                     static_cast<QWidget*>(fixedEdit_), moves})
    lockedWhileRecording_.append(w);

  // Choosing another macro redraws its steps.
  QObject::connect(names_, &QListWidget::currentRowChanged, root_, [this](int) { ShowMacro(); });
}

// The indicator and the stop button stay hidden until recording starts.
void MacroPage::BuildRecordBar(QWidget* parent, QLayout* layout) {
  auto* bar = new QWidget(parent);
  bar->setObjectName(QStringLiteral("macro_record_bar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  indicator_ = new QLabel(bar);
  indicator_->setObjectName(QStringLiteral("macro_record_indicator"));
  indicator_->setWordWrap(true);
  indicator_->setVisible(false);
  row->addWidget(indicator_, 1);
  fixedCheck_ = new QCheckBox(bar);
  fixedCheck_->setObjectName(QStringLiteral("macro_check_time"));
  TextCatalogue::SetTextId(fixedCheck_, QStringLiteral("macro_check_time"));
  row->addWidget(fixedCheck_);
  fixedEdit_ = new QLineEdit(bar);
  fixedEdit_->setObjectName(QStringLiteral("macro_fixed_time_edit"));
  // Up to six characters, the same limit as each step's delay edit.
  fixedEdit_->setMaxLength(6);
  fixedEdit_->setMaximumWidth(64);
  fixedEdit_->setText(QString::number(fixedDelay_));
  row->addWidget(fixedEdit_);
  startButton_ = new QPushButton(bar);
  startButton_->setObjectName(QStringLiteral("macro_btn_starredio"));
  TextCatalogue::SetTextId(startButton_, QStringLiteral("macro_btn_starredio"));
  row->addWidget(startButton_);
  stopButton_ = new QPushButton(bar);
  stopButton_->setObjectName(QStringLiteral("macro_btn_stopredio"));
  TextCatalogue::SetTextId(stopButton_, QStringLiteral("macro_btn_stopredio"));
  stopButton_->setVisible(false);
  row->addWidget(stopButton_);
  layout->addWidget(bar);
  // The start button always appends, timed by the checkbox: a fixed delay when it is checked, real
  // time otherwise.
  QObject::connect(startButton_, &QPushButton::clicked, root_, [this] {
    StartRecording(macros::kModeMacroAppend, fixedCheck_->isChecked()
                                                 ? macros::RecordingMode::kFixedDelay
                                                 : macros::RecordingMode::kRealTime);
  });
  QObject::connect(stopButton_, &QPushButton::clicked, root_, [this] { StopRecording(); });
}

// Maps a menu id to a capture mode (before, after or replace) and a timing. The "record time"
// items follow the checkbox, while "constant" and "ignore" force their timing. Returns false for
// an unknown id.
bool MacroPage::OnMenuItem(const QString& item) {
  using macros::RecordingMode;
  const RecordingMode timed =
      fixedCheck_->isChecked() ? RecordingMode::kFixedDelay : RecordingMode::kRealTime;
  const struct {
    const char* name;
    int mode;
    RecordingMode recording;
  } kItems[] = {
      {"redio_previous_record_time", macros::kModeMacroBefore, timed},
      {"redio_previous_constant_time", macros::kModeMacroBefore, RecordingMode::kFixedDelay},
      {"redio_previous_ignore_time", macros::kModeMacroBefore, RecordingMode::kNoDelay},
      {"redio_later_record_time", macros::kModeMacroAfter, timed},
      {"redio_later_constant_time", macros::kModeMacroAfter, RecordingMode::kFixedDelay},
      {"redio_later_ignore_time", macros::kModeMacroAfter, RecordingMode::kNoDelay},
      {"macro_action_edit", macros::kModeMacroReplace, RecordingMode::kNoDelay},
  };
  for (const auto& i : kItems) {
    if (item != QLatin1String(i.name)) continue;
    StartRecording(i.mode, i.recording);
    return true;
  }
  return false;
}

// Refuses while already recording or when no macro is selected. For a fixed delay the edit is
// parsed first; if the parser warned or the value changed, the edit is rewritten with the cursor
// at the end and fixedDelay_ updated, and the warning is shown only when the parser warned.
bool MacroPage::StartRecording(int captureMode, macros::RecordingMode mode) {
  if (recording_ || SelectedMacro() < 0) return false;
  if (mode == macros::RecordingMode::kFixedDelay) {
    const std::string text = fixedEdit_->text().toStdString();
    bool warn = false;
    const int value = macros::FixedDelayFromText(text, &warn);
    if (warn || value != fixedDelay_) {
      if (warn) ask_("message_text_31", false);
      fixedEdit_->setText(QString::number(value));
      fixedEdit_->setCursorPosition(static_cast<int>(fixedEdit_->text().size()));
      fixedDelay_ = value;
    }
  }
  recorder_.SetFixedDelay(fixedDelay_);
  recorder_.Start(mode, macros::SteadyMs());
  std::string error;
  // A missing hook counts as a failed start and shows the same message.
  if (!hook_ || !hook_->Start(0, captureMode, true, true, &error)) {
    ask_("macro_record_failed", false);
    return false;
  }
  recording_ = true;
  LockForRecording(true);
  // The indicator shows the recording text, followed by the window-only text when the hook reports
  // capturing one window only.
  indicator_->setText(TextCatalogue::Instance().Text(QStringLiteral("macro_recording")) +
                      (hook_->WindowOnly()
                           ? QStringLiteral(" ") + TextCatalogue::Instance().Text(
                                                       QStringLiteral("macro_record_window_only"))
                           : QString()));
  if (recordingChanged_) recordingChanged_(true);
  return true;
}

// recording_ is cleared first so later hook messages are ignored. The hook is stopped only while
// it is in a macro mode, and the steps are saved last.
void MacroPage::StopRecording() {
  if (!recording_) return;
  recording_ = false;
  LockForRecording(false);
  if (hook_ && macros::IsMacroMode(hook_->Mode())) hook_->Stop();
  if (recordingChanged_) recordingChanged_(false);
  SaveMacro();
}

// The lists ignore the mouse instead of being disabled, so they keep their look while they cannot
// be clicked; the listed widgets are disabled.
void MacroPage::LockForRecording(bool on) {
  names_->setAttribute(Qt::WA_TransparentForMouseEvents, on);
  steps_->setAttribute(Qt::WA_TransparentForMouseEvents, on);
  for (QWidget* w : lockedWhileRecording_) w->setEnabled(!on);
  startButton_->setVisible(!on);
  stopButton_->setVisible(on);
  indicator_->setVisible(on);
}

void MacroPage::OnHookMessage(const macros::HookMessage& m) {
  if (!recording_) return;
  // The recorder sees the row count, the selected row and, when that row is in range, its step.
  macros::StepListView view{steps_->count(), steps_->currentRow(), std::nullopt};
  if (view.selected >= 0 && view.selected < view.count) view.selectedStep = StepAt(view.selected);
  // The stop button where the capture's positions are: device pixels of the screen.
  macros::ScreenRect stop;
  // Logical coordinates times the pixel ratio; e.g. at ratio 1.5 a button at (100, 40) sized 80×24
  // becomes (150, 60, 120, 36). While hidden the rectangle stays default.
  if (stopButton_->isVisible()) {
    const qreal ratio = stopButton_->devicePixelRatioF();
    const QPoint at = stopButton_->mapToGlobal(QPoint(0, 0));
    stop = {qRound(at.x() * ratio), qRound(at.y() * ratio), qRound(stopButton_->width() * ratio),
            qRound(stopButton_->height() * ratio)};
  }
  // Input devices tell no position: the cursor is where the click happened.
  macros::HookMessage located = m;
  // Only button events without a position are changed: they take the cursor position, scaled by
  // the same ratio as the stop button.
  if (located.event.kind == macros::InputKind::kButton && !located.event.hasPosition) {
    const qreal ratio = stopButton_->devicePixelRatioF();
    located.event.hasPosition = true;
    located.event.x = qRound(QCursor::pos().x() * ratio);
    located.event.y = qRound(QCursor::pos().y() * ratio);
  }
  ApplyRecordEdit(recorder_.Record(located, view, stop));
}

// A replace takes out the row and inserts the new step at the same index; any other op inserts.
// When the previous row is in range its delay edit is updated. Scrolling waits 50 ms and then
// reads the current item, so it follows whichever row is current at that time.
void MacroPage::ApplyRecordEdit(const macros::RecordEdit& edit) {
  using Op = macros::RecordEdit::Op;
  if (edit.op == Op::kNone) return;
  if (edit.op == Op::kReplace) {
    delete steps_->takeItem(edit.row);
    AddStepRow(edit.row, edit.step);
  } else {
    AddStepRow(edit.row, edit.step);
  }
  if (edit.previousRow >= 0 && edit.previousRow < steps_->count()) {
    QWidget* row = steps_->itemWidget(steps_->item(edit.previousRow));
    if (auto* delay = row ? row->findChild<QLineEdit*>("macro_delay") : nullptr)
      delay->setText(QString::number(edit.previousDelay));
  }
  steps_->setCurrentRow(edit.select);
  QTimer::singleShot(50, steps_, [list = steps_] {
    if (QListWidgetItem* item = list->currentItem()) list->scrollToItem(item);
  });
}

// Signals are blocked so that clearing and refilling fire no row changes; one ShowMacro follows
// instead. Each item keeps its entry's guid, and the first macro is selected when there is one.
void MacroPage::Reload() {
  library_.Load();
  const QSignalBlocker block(names_);
  names_->clear();
  for (const auto& e : library_.Entries()) {
    auto* item = new QListWidgetItem(QString::fromStdString(e.name), names_);
    item->setData(Qt::UserRole, QString::fromStdString(e.guid));
    item->setSizeHint(QSize(0, kRowHeight));
  }
  names_->setCurrentRow(library_.Count() > 0 ? 0 : -1);
  ShowMacro();
}

int MacroPage::SelectedMacro() const { return names_->currentRow(); }
int MacroPage::StepCount() const { return steps_->count(); }

void MacroPage::LibraryChanged() {
  device_.LoadLibraries();
  if (libraryChanged_) libraryChanged_();
}

// The step area and the export, delete and rename buttons are enabled only when a valid macro is
// selected. Otherwise the name edit gets a single space and no steps are shown.
void MacroPage::ShowMacro() {
  steps_->clear();
  const int index = SelectedMacro();
  const bool any = index >= 0 && index < library_.Count();
  for (QWidget* w :
       {static_cast<QWidget*>(actionLayout_), root_->findChild<QWidget*>("macro_btn_export"),
        root_->findChild<QWidget*>("macro_btn_name_sub"),
        root_->findChild<QWidget*>("macro_btn_name_edit")}) {
    if (w) w->setEnabled(any);
  }
  if (!any) {
    nameEdit_->setText(QStringLiteral(" "));
    return;
  }
  const auto events = library_.LoadEvents(index);
  for (size_t i = 0; i < events.size(); ++i) AddStepRow(static_cast<int>(i), events[i]);
  nameEdit_->setText(QString::fromStdString(library_.Entries()[static_cast<size_t>(index)].name));
}

// Key and modifier steps get the keyboard style and all others the mouse style. Move steps show
// their button field as a number, others show down or up. The shown delay is clamped, and
// finishing an edit of it saves the whole macro.
void MacroPage::AddStepRow(int at, const macros::MacroEvent& e) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("macro_action"));
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(6, 0, 6, 0);
  auto* name = new QLabel(row);
  const auto label = macros::StepLabel(e);
  name->setText(label ? Translate(*label) : QString());
  name->setProperty("styleName", e.type == macros::kStepKey || e.type == macros::kStepModifier
                                     ? "macro_label_keyboard_style"
                                     : "macro_label_mouse_style");
  auto* action = new QLabel(row);
  if (e.type == macros::kStepMoveX || e.type == macros::kStepMoveY) {
    action->setText(QString::number(e.button));
  } else {
    action->setText(Translate(e.down ? "macro_action_down" : "macro_action_up"));
  }
  auto* delay = new QLineEdit(row);
  delay->setObjectName(QStringLiteral("macro_delay"));
  delay->setMaxLength(6);
  delay->setFixedHeight(25);
  delay->setMaximumWidth(90);
  delay->setText(QString::number(macros::ClampDelay(e.delay)));
  QObject::connect(delay, &QLineEdit::editingFinished, root_, [this] { SaveMacro(); });
  h->addWidget(name, 2);
  h->addWidget(action, 1);
  h->addWidget(delay);
  auto* item = new QListWidgetItem;
  item->setSizeHint(QSize(0, kRowHeight));
  // The step without its delay: the delay edit holds that.
  item->setData(Qt::UserRole, QVariantList{e.type, e.button, e.down});
  steps_->insertItem(at, item);
  steps_->setItemWidget(item, row);
}

// Rebuilds a step from the row's data and its delay edit; missing data reads as 0 or false. The
// row must exist, since the item is used without a check. An empty delay edit is rewritten to "0"
// here.
macros::MacroEvent MacroPage::StepAt(int row) const {
  QListWidgetItem* item = steps_->item(row);
  const QVariantList v = item->data(Qt::UserRole).toList();
  macros::MacroEvent e;
  e.type = v.value(0).toInt();
  e.button = v.value(1).toInt();
  e.down = v.value(2).toBool();
  if (auto* delay = steps_->itemWidget(item)->findChild<QLineEdit*>("macro_delay")) {
    // An empty delay is saved as 0, and shown so.
    if (delay->text().isEmpty()) delay->setText(QStringLiteral("0"));
    e.delay = macros::DelayFromEdit(delay->text().toStdString());
  }
  return e;
}

// Nothing is saved without a selected macro; otherwise every row is saved, in list order.
void MacroPage::SaveMacro() {
  const int index = SelectedMacro();
  if (index < 0) return;
  std::vector<macros::MacroEvent> events;
  for (int r = 0; r < steps_->count(); ++r) events.push_back(StepAt(r));
  library_.SaveEvents(index, events);
}

// A full library shows a message, while other failures are silent. On success the new macro is
// selected after the reload.
void MacroPage::AddMacro() {
  int index = -1;
  const auto r = library_.Add(&index);
  if (r == macros::LibraryResult::kFull) {
    ask_("message_text_30", false);
    return;
  }
  if (r != macros::LibraryResult::kOk) return;
  Reload();
  names_->setCurrentRow(index);
  LibraryChanged();
}

// Asks first, then asks again if any key is assigned a macro type with this index as its code.
// Keys are renumbered before the library entry is removed, and keys are uploaded only when
// renumbering changed any.
void MacroPage::DeleteMacro() {
  const int index = SelectedMacro();
  if (index < 0 || !ask_("message_text_4", true)) return;
  bool used = false;
  for (const KeyRecord& k : device_.KeyList()) {
    used |= keys::IsMacroType(k.assignment.type) && k.assignment.code == index;
  }
  if (used && !ask_("message_text_2", true)) return;
  const bool keysChanged = device_.RenumberMacroKeys(index);
  library_.Remove(index);
  Reload();
  LibraryChanged();
  if (keysChanged) device_.UploadKeys({});
}

// A duplicate name shows a message. Only on success is the list item renamed in place, without a
// reload.
void MacroPage::RenameMacro() {
  const int index = SelectedMacro();
  const auto r = library_.Rename(index, nameEdit_->text().toStdString());
  if (r == macros::LibraryResult::kDuplicate) {
    ask_("message_text_5", false);
    return;
  }
  if (r != macros::LibraryResult::kOk) return;
  names_->item(index)->setText(nameEdit_->text());
  LibraryChanged();
}

// The count is checked before the dialog opens, and Import can still report the library full.
void MacroPage::ImportMacro() {
  if (library_.Count() >= macros::kMaxMacros) {
    ask_("message_text_30", false);
    return;
  }
  const QString path = choose_(false);
  if (path.isEmpty()) return;
  int index = -1;
  const auto r = library_.Import(path.toStdString(), &index);
  if (r == macros::LibraryResult::kFull) ask_("message_text_30", false);
  if (r != macros::LibraryResult::kOk) return;
  Reload();
  names_->setCurrentRow(index);
  LibraryChanged();
}

// Does nothing without a selected macro or when no file is chosen.
void MacroPage::ExportMacro() {
  const int index = SelectedMacro();
  if (index < 0) return;
  const QString path = choose_(true);
  if (!path.isEmpty()) library_.Export(index, path.toStdString());
}

// Example with six rows (last = 5) and row 3 current: -1 gives 2, -2 gives 0, 1 gives 4 and 2
// gives 5. At an edge the target equals the row and nothing changes. The step is read before its
// item is deleted, then re-added at the target.
void MacroPage::MoveStep(int how) {
  const int row = steps_->currentRow();
  const int last = steps_->count() - 1;
  if (row < 0) return;
  int to = row;
  if (how == -1 && row > 0) to = row - 1;
  if (how == -2 && row > 0) to = 0;
  if (how == 1 && row < last) to = row + 1;
  if (how == 2 && row < last) to = last;
  if (to == row) return;
  const macros::MacroEvent e = StepAt(row);
  delete steps_->takeItem(row);
  AddStepRow(to, e);
  steps_->setCurrentRow(to);
  SaveMacro();
}

// Removes only the current row; nothing happens without one.
void MacroPage::DeleteStep() {
  const int row = steps_->currentRow();
  if (row < 0) return;
  delete steps_->takeItem(row);
  SaveMacro();
}

// Empties the list and saves the macro with no steps.
void MacroPage::DeleteAllSteps() {
  steps_->clear();
  SaveMacro();
}

// Example: current row 2 inserts at 3; no selection with five rows inserts at 1; an empty list
// inserts at 0. The last inserted row becomes current.
void MacroPage::InsertSteps(const std::vector<macros::MacroEvent>& steps) {
  if (SelectedMacro() < 0) return;
  // After the selected row; after the first one when none is selected.
  int at = steps_->currentRow() >= 0 ? steps_->currentRow() + 1 : std::min(1, steps_->count());
  for (const auto& e : steps) AddStepRow(at++, e);
  steps_->setCurrentRow(at - 1);
  SaveMacro();
}

// The distance text comes from the edit of that direction, and the step takes the current fixed
// delay.
void MacroPage::InsertMove(macros::MoveDirection direction) {
  const QLineEdit* edit = moveEdits_[static_cast<int>(direction)];
  InsertSteps({macros::MoveStep(direction, edit->text().toStdString(), fixedDelay_)});
}

}  // namespace tr527
