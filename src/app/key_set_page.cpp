/*
 * Builds in code the key-assignment editor for one device: an optional key list, a function combo
 * that picks a kind, one stacked tab per kind, and save, cancel, default and upload buttons. State
 * lives in three layers: the widgets, the control record c_, and the encoded assignments current_
 * and default_. SelectKey decodes the chosen key into c_ and ToControls shows it; Apply reads the
 * widgets back with FromControls, encodes them and stores the key in the device. showing_ is set
 * while the page writes to its own widgets, so their change signals do not re-enter Apply. Upload
 * sends the stored keys and reports the outcome asynchronously.
 */
#include "app/key_set_page.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/msg_wnd.h"
#include "devices/family_devices.h"
#include "devices/key_upload.h"
#include "macros/evdev_scan.h"
#include "macros/key_tables.h"
#include "ui/text_catalogue.h"

namespace tr527 {

namespace {

using ui::TextCatalogue;

// The label gets a catalogue text id rather than text, so the catalogue supplies its words.
QLabel* Caption(const char* id, QWidget* parent) {
  auto* l = new QLabel(parent);
  TextCatalogue::SetTextId(l, QString::fromLatin1(id));
  return l;
}

// Any text of up to five characters is accepted; it stays a string in c_ until Encode reads it.
QLineEdit* NumberEdit(const char* name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setMaxLength(5);
  e->setMaximumWidth(90);
  return e;
}

QComboBox* Combo(const char* name, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setMinimumWidth(200);
  c->setMaximumWidth(320);
  return c;
}

// One item per row in table order, so a combo index equals the row index that c_ stores.
void AddRows(QComboBox* combo, std::span<const keys::CodeRow> rows) {
  for (const keys::CodeRow& r : rows) TextCatalogue::AddItemId(combo, QString::fromLatin1(r.label));
}

// One tab of the kind stack: a grid of caption and control rows.
QGridLayout* Tab(QStackedWidget* tabs) {
  auto* page = new QWidget(tabs);
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(0, 8, 0, 0);
  grid->setHorizontalSpacing(12);
  // The stretch column and last row push the controls to the top left of each tab.
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(9, 1);
  // Tabs are appended in call order, so a tab's stack index is its kind number; ShowKind depends
  // on this.
  tabs->addWidget(page);
  return grid;
}

std::string Text(const QLineEdit* e) { return e->text().toStdString(); }
void SetText(QLineEdit* e, const std::string& t) { e->setText(QString::fromStdString(t)); }
// An index past the last item clears the choice: 7 on a five-item combo shows nothing selected.
void Select(QComboBox* c, int index) { c->setCurrentIndex(index < c->count() ? index : -1); }

// The keyboard field: focus starts and ends the single-key capture; keys typed into it are
// never its text. Without a capture it takes them itself.
class CaptureFilter : public QObject {
 public:
  CaptureFilter(QObject* parent, std::function<void(bool)> focus,
                std::function<bool(const keys::ScanCode&)> typed)
      : QObject(parent), focus_(std::move(focus)), typed_(std::move(typed)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Focus events reach the focus callback and then the base filter, so the edit still gets them.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
      focus_(event->type() == QEvent::FocusIn);
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
      return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // X11 and Wayland key codes are Linux input codes plus 8.
    const int code = static_cast<int>(key->nativeScanCode()) - 8;
    // Both press and release reach typed_, and a code with no mapping is dropped; either way the
    // event is consumed.
    if (auto scan = keys::ScanFromEvdev(code)) typed_(*scan);
    return true;  // the edit shows the captured key, never the typed text
  }

 private:
  std::function<void(bool)> focus_;
  std::function<bool(const keys::ScanCode&)> typed_;
};

}  // namespace

KeySetPage::KeySetPage(QWidget* parent, CQuilletFamilyDevice& device, int deviceKind,
                       bool ownKeyList)
    : device_(device), kind_(deviceKind) {
  Build(parent, ownKeyList);
  // A number of 0 or more is formatted into the catalogue text as a printf format, e.g. "%d" with
  // 3 gives "3"; -1 shows the text as it is.
  message_ = [this](const QString& id, int number) {
    QString text = TextCatalogue::Instance().Text(id);
    if (number >= 0) text = QString::asprintf(text.toUtf8().constData(), number);
    ShowMessageBox(root_, QString(), text, 96, false, 0);
  };
  // Macro names are filled before SelectKey so decoding sees the macro count; index -1 starts with
  // the editor hidden and the hint shown.
  FillMacroNames(device_.Libraries().macroNames);
  SelectKey(-1);
}

void KeySetPage::CaptureFocus(bool in) {
  // Without a hook nothing happens. Focus out stops the hook only if it is still in single-key
  // mode, so another recording mode keeps running.
  if (!hook_) return;
  if (in) {
    std::string error;
    if (!hook_->Start(0, macros::kModeSingleKey, true, true, &error))
      message_(QStringLiteral("macro_record_failed"), -1);
  } else if (hook_->Mode() == macros::kModeSingleKey) {
    hook_->Stop();
  }
}

void KeySetPage::OnHookMessage(const macros::HookMessage& m) {
  if (m.event.kind == macros::InputKind::kKey) Captured(m.event.key);
}

void KeySetPage::Captured(const keys::ScanCode& s) {
  // When KeyCaptured returns true the widgets are refreshed under showing_, and Apply then stores
  // the key; otherwise nothing changes.
  if (keys::KeyCaptured(s.scan, s.extended ? 1u : 0u, c_, current_, default_, macro_->count(),
                        [this](const std::string& id) { return Translate(id); })) {
    showing_ = true;
    ToControls();
    showing_ = false;
    Apply();
  }
}

std::string KeySetPage::Translate(const std::string& id) const {
  return TextCatalogue::Instance().Text(QString::fromStdString(id)).toStdString();
}

void KeySetPage::Build(QWidget* parent, bool ownKeyList) {
  root_ = new QWidget(parent);
  root_->setObjectName(QStringLiteral("KeySetControlItem"));
  auto* outer = new QVBoxLayout(root_);
  outer->setContentsMargins(4, 8, 4, 4);
  outer->setSpacing(10);

  auto* top = new QHBoxLayout;
  // Without an own key list keyList_ stays null, every use of it is guarded, and keys are chosen
  // from outside through SelectKey.
  if (ownKeyList) {
    keyList_ = Combo("keyset_key_list", root_);
    top->addWidget(keyList_);
    QObject::connect(keyList_, &QComboBox::activated, root_, [this](int i) { SelectKey(i); });
  }
  hint_ = Caption("keyset_select_hint", root_);
  top->addWidget(hint_);
  top->addStretch(1);
  outer->addLayout(top);

  layout_ = new QWidget(root_);
  layout_->setObjectName(QStringLiteral("keyset_layout"));
  auto* area = new QVBoxLayout(layout_);
  area->setContentsMargins(0, 0, 0, 0);
  function_ = Combo("keyset_function_combo", layout_);
  // The kind is stored as item data because skipped kinds make the combo index and kind differ:
  // with kinds 4 and 5 skipped, kind 6 sits at index 4. Lookups therefore use findData and
  // currentData.
  for (int k = 0; k < keys::kKindCount; ++k) {
    if (!keys::KindOffered(k, kind_)) continue;  // the keyboard has no DPI or shooting kinds
    TextCatalogue::AddItemId(function_, QStringLiteral("keyset_kind_%1").arg(k), k);
  }
  area->addWidget(function_);
  tabs_ = new QStackedWidget(layout_);
  tabs_->setObjectName(QStringLiteral("function_switch_tablayout"));
  area->addWidget(tabs_);

  // The default tab has no controls, but it must exist to keep tab indices equal to kind numbers.
  Tab(tabs_);  // 0: default, nothing to set
  {
    auto* g = Tab(tabs_);  // 1
    mouseKey_ = Combo("keyset_mousekey_combo", tabs_);
    AddRows(mouseKey_, keys::MouseButtonTable());
    g->addWidget(mouseKey_, 0, 0, 1, 2);
  }
  // The swing and wheel tabs share one shape; the output references receive each tab's widgets.
  auto repeatTab = [&](const char* combo, const char* first, const char* second, const char* num,
                       const char* delay, const char* speed, QComboBox*& dir, QLineEdit*& n,
                       QLineEdit*& d, QLineEdit*& s) {
    auto* g = Tab(tabs_);
    dir = Combo(combo, tabs_);
    TextCatalogue::AddItemId(dir, QString::fromLatin1(first));
    TextCatalogue::AddItemId(dir, QString::fromLatin1(second));
    n = NumberEdit(num, tabs_);
    d = NumberEdit(delay, tabs_);
    s = NumberEdit(speed, tabs_);
    g->addWidget(Caption("keyset_direction", tabs_), 0, 0);
    g->addWidget(dir, 0, 1);
    g->addWidget(Caption("keyset_count", tabs_), 1, 0);
    g->addWidget(n, 1, 1);
    g->addWidget(Caption("keyset_delay", tabs_), 2, 0);
    g->addWidget(d, 2, 1);
    g->addWidget(Caption("keyset_speed", tabs_), 3, 0);
    g->addWidget(s, 3, 1);
  };
  repeatTab("keyset_mouseswing_combo", "mouse_key_left_Swing", "mouse_key_right_Swing",
            "keyset_mouseswing_num_edit", "keyset_mouseswing_delay_edit",
            "keyset_mouseswing_speed_edit", swing_, swingNum_, swingDelay_, swingSpeed_);  // 2
  repeatTab("keyset_mousewheel_combo", "mouse_key_up_Swing", "mouse_key_down_Swing",
            "keyset_mousewheel_num_edit", "keyset_mousewheel_delay_edit",
            "keyset_mousewheel_speed_edit", wheel_, wheelNum_, wheelDelay_, wheelSpeed_);  // 3
  {
    auto* g = Tab(tabs_);  // 4
    dpi_ = Combo("keyset_mousedpi_combo", tabs_);
    AddRows(dpi_, keys::DpiFunctionTable());
    g->addWidget(dpi_, 0, 0, 1, 2);
  }
  {
    auto* g = Tab(tabs_);  // 5
    fireInterval_ = NumberEdit("keyset_mousefire_interval_edit", tabs_);
    fireNum_ = NumberEdit("keyset_mousefire_num_edit", tabs_);
    g->addWidget(Caption("keyset_interval", tabs_), 0, 0);
    g->addWidget(fireInterval_, 0, 1);
    g->addWidget(Caption("keyset_shots", tabs_), 1, 0);
    g->addWidget(fireNum_, 1, 1);
  }
  {
    auto* g = Tab(tabs_);  // 6
    keyText_ = new QLineEdit(tabs_);
    keyText_->setObjectName(QStringLiteral("keyset_keyboard_text_edit"));
    TextCatalogue::SetPlaceholderId(keyText_, QStringLiteral("keyset_key_prompt"));
    // The filter is parented to the edit and deleted with it. While a hook exists, keys reach
    // Captured through OnHookMessage, and the edit's own key events are only swallowed.
    keyText_->installEventFilter(new CaptureFilter(
        keyText_, [this](bool in) { CaptureFocus(in); },
        [this](const keys::ScanCode& s) {
          if (!hook_) Captured(s);
          return true;
        }));
    g->addWidget(keyText_, 0, 0, 1, 6);
    // Option 0 has a catalogue text; the other options show plain modifier names that the
    // catalogue does not translate.
    static const char* kMods[] = {"keyset_modifier_0", nullptr, nullptr, nullptr, nullptr};
    static const char* kModText[] = {"", "Ctrl", "Shift", "Alt", "Win"};
    for (int n = 0; n < keys::kModifierOptions; ++n) {
      auto* b = new QRadioButton(tabs_);
      b->setObjectName(QStringLiteral("key_ComBox_check_%1").arg(n));
      if (kMods[n])
        TextCatalogue::SetTextId(b, QString::fromLatin1(kMods[n]));
      else
        TextCatalogue::SetPlainText(b, QString::fromLatin1(kModText[n]));
      // Exclusivity is kept by the handler below, so the page can also show no modifier checked,
      // as for modifier -1.
      b->setAutoExclusive(false);
      modifiers_[n] = b;
      g->addWidget(b, 1, n);
      QObject::connect(b, &QRadioButton::toggled, root_, [this, n](bool on) {
        // Only a button turning on acts; unchecking the others under showing_ makes their toggles
        // return here.
        if (showing_ || !on) return;
        c_.modifier = n;
        showing_ = true;
        for (int m = 0; m < keys::kModifierOptions; ++m) modifiers_[m]->setChecked(m == n);
        showing_ = false;
        Apply();
      });
    }
  }
  {
    auto* g = Tab(tabs_);  // 7
    media_ = Combo("keyset_media_combo", tabs_);
    AddRows(media_, keys::MediaKeyTable());
    g->addWidget(media_, 0, 0, 1, 2);
  }
  {
    auto* g = Tab(tabs_);  // 8
    system_ = Combo("keyset_system_combo", tabs_);
    AddRows(system_, keys::SystemKeyTable());
    g->addWidget(system_, 0, 0, 1, 2);
  }
  {
    auto* g = Tab(tabs_);  // 9
    macro_ = Combo("keyset_macro_combo", tabs_);
    macroMode_ = Combo("keyset_macro_over_combo", tabs_);
    for (int m = 0; m < keys::kMacroModes; ++m)
      TextCatalogue::AddItemId(macroMode_, QStringLiteral("keyset_mode_%1").arg(m));
    cycleLayout_ = new QWidget(tabs_);
    cycleLayout_->setObjectName(QStringLiteral("keyset_macro_cycle_layout"));
    auto* row = new QHBoxLayout(cycleLayout_);
    row->setContentsMargins(0, 0, 0, 0);
    cycle_ = NumberEdit("keyset_macro_cycle_edit", cycleLayout_);
    row->addWidget(Caption("keyset_count", cycleLayout_));
    row->addWidget(cycle_);
    row->addStretch(1);
    g->addWidget(macro_, 0, 0, 1, 2);
    g->addWidget(macroMode_, 1, 0, 1, 2);
    g->addWidget(cycleLayout_, 2, 0, 1, 2);
  }
  {
    auto* g = Tab(tabs_);  // 10
    gun_ = Combo("keyset_gunkey_combo", tabs_);
    // Four fixed items, whose combo indices 0 to 3 are stored in c_.gun.
    for (int i = 1; i <= 4; ++i)
      TextCatalogue::AddItemId(gun_, QStringLiteral("gun_%1_txt").arg(i));
    g->addWidget(gun_, 0, 0, 1, 2);
  }
  {
    auto* g = Tab(tabs_);  // 11
    shortcut_ = Combo("keyset_combokey_combo", tabs_);
    AddRows(shortcut_, keys::ShortcutComboTable());
    g->addWidget(shortcut_, 0, 0, 1, 2);
  }
  outer->addWidget(layout_);

  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name) {
    auto* b = new QPushButton(root_);
    b->setObjectName(QString::fromLatin1(name));
    TextCatalogue::SetTextId(b, QString::fromLatin1(name));
    buttons->addWidget(b);
    return b;
  };
  default_btn_ = button("key_butt_keydefalut");
  save_ = button("key_butt_keysave");
  cancel_ = button("key_butt_keycancel");
  upload_ = button("key_butt_prosave");
  buttons->addStretch(1);
  outer->addLayout(buttons);
  status_ = new QLabel(root_);
  status_->setObjectName(QStringLiteral("keyset_upload_status"));
  outer->addWidget(status_);
  outer->addStretch(1);
  TextCatalogue::Instance().Track(root_);

  // Every choice applies at once; edits apply when they are left.
  QObject::connect(function_, &QComboBox::activated, root_, [this](int) {
    c_.kind = function_->currentData().toInt();
    // Choosing the key kind drops any previously typed key and modifier.
    if (c_.kind == keys::kKindKey) {
      keyText_->clear();
      c_.keyText.clear();
      c_.modifier = -1;
    }
    ShowKind(c_.kind);
    Apply();
  });
  for (QComboBox* combo :
       {mouseKey_, swing_, wheel_, dpi_, media_, system_, macro_, macroMode_, gun_, shortcut_}) {
    QObject::connect(combo, &QComboBox::activated, root_, [this](int) { Apply(); });
  }
  for (QLineEdit* e : {swingNum_, swingDelay_, swingSpeed_, wheelNum_, wheelDelay_, wheelSpeed_,
                       fireInterval_, fireNum_, cycle_}) {
    // editingFinished fires on Enter or when focus leaves, not on each keystroke.
    QObject::connect(e, &QLineEdit::editingFinished, root_, [this] { Apply(); });
  }
  // Each change is already stored by Apply; saving only repeats it.
  QObject::connect(save_, &QPushButton::clicked, root_, [this] { Apply(); });
  QObject::connect(cancel_, &QPushButton::clicked, root_, [this] {
    // current_ is copied because it is also passed to Decode as an output. The controls return to
    // the stored assignment, and nothing is stored.
    KeyAssignment shown = current_;
    showing_ = true;
    keys::Decode(shown, default_, c_, current_, macro_->count(), kind_,
                 [this](const std::string& id) { return Translate(id); });
    ToControls();
    showing_ = false;
    SetButtonsEnabled(false);
  });
  QObject::connect(default_btn_, &QPushButton::clicked, root_, [this] {
    showing_ = true;
    keys::Decode(default_, default_, c_, current_, macro_->count(), kind_,
                 [this](const std::string& id) { return Translate(id); });
    ToControls();
    showing_ = false;
    // On the keyboard the default is stored and uploaded at once; other devices only enable the
    // buttons and leave the upload to the user.
    if (kind_ == keys::kDeviceKeyboard) {
      Apply();
      Upload();
    } else {
      SetButtonsEnabled(true);
    }
  });
  QObject::connect(upload_, &QPushButton::clicked, root_, [this] { Upload(); });
  // The buttons stay disabled until the first change.
  SetButtonsEnabled(false);
}

void KeySetPage::FillMacroNames(const std::vector<std::string>& names) {
  macroNames_ = names;
  showing_ = true;
  // Refilling clears the selection under showing_, so ToControls must select the macro again.
  macro_->clear();
  for (const auto& n : names) macro_->addItem(QString::fromStdString(n));
  macro_->setCurrentIndex(-1);
  showing_ = false;
}

void KeySetPage::SelectKey(int index) {
  // The device's current key list is fetched anew, so each selection reads fresh records.
  const std::vector<KeyRecord> keys = device_.KeyList();
  // The library may have changed since the page last showed it.
  if (device_.Libraries().macroNames != macroNames_) FillMacroNames(device_.Libraries().macroNames);
  if (keyList_) {
    showing_ = true;
    const std::vector<std::string> labels = KeyLabels();
    keyList_->clear();
    for (const auto& l : labels) keyList_->addItem(QString::fromStdString(l));
    // Index -1 leaves the list with no selection.
    keyList_->setCurrentIndex(index);
    showing_ = false;
  }
  // Any index outside the key list, -1 included, hides the editor; key_ -1 then makes Apply return
  // at once.
  if (index < 0 || static_cast<size_t>(index) >= keys.size()) {
    key_ = -1;
    layout_->setVisible(false);
    hint_->setVisible(true);
    return;
  }
  key_ = index;
  hint_->setVisible(false);
  current_ = keys[static_cast<size_t>(index)].assignment;
  default_ = keys[static_cast<size_t>(index)].defaultAssignment;
  showing_ = true;
  // Controls are reset first, so fields the decoded kind does not use hold their reset values.
  keys::ResetControls(c_);
  keys::Decode(current_, default_, c_, current_, macro_->count(), kind_,
               [this](const std::string& id) { return Translate(id); });
  ToControls();
  showing_ = false;
  SetButtonsEnabled(false);
}

std::vector<std::string> KeySetPage::KeyLabels() {
  std::vector<std::string> out;
  const auto names = device_.Libraries().macroNames;
  for (const KeyRecord& k : device_.KeyList()) {
    auto label = keys::AssignmentLabel(k.assignment, kind_, names,
                                       [this](const std::string& id) { return Translate(id); });
    // A key without a label gets an empty string, keeping labels aligned with key indices for
    // setItemText.
    out.push_back(label.value_or(std::string()));
  }
  return out;
}

void KeySetPage::ShowKind(int kind) {
  // A negative kind hides the editor; otherwise the tab index is the kind and the function combo
  // is found by its data.
  layout_->setVisible(kind >= 0);
  if (kind < 0) return;
  tabs_->setCurrentIndex(kind);
  Select(function_, function_->findData(kind));
}

void KeySetPage::ToControls() {
  ShowKind(c_.kind);
  Select(mouseKey_, c_.mouseKey);
  Select(swing_, c_.swingDirection);
  SetText(swingNum_, c_.swingCount);
  SetText(swingDelay_, c_.swingDelay);
  SetText(swingSpeed_, c_.swingSpeed);
  Select(wheel_, c_.wheelDirection);
  SetText(wheelNum_, c_.wheelCount);
  SetText(wheelDelay_, c_.wheelDelay);
  SetText(wheelSpeed_, c_.wheelSpeed);
  Select(dpi_, c_.dpi);
  SetText(fireInterval_, c_.fireInterval);
  SetText(fireNum_, c_.fireCount);
  SetText(keyText_, c_.keyText);
  for (int n = 0; n < keys::kModifierOptions; ++n) modifiers_[n]->setChecked(n == c_.modifier);
  Select(media_, c_.media);
  Select(system_, c_.system);
  Select(macro_, c_.macro);
  Select(macroMode_, c_.macroMode);
  cycleLayout_->setVisible(c_.macroMode == keys::kMacroRepeatMode);
  SetText(cycle_, c_.macroCycle);
  Select(gun_, c_.gun);
  Select(shortcut_, c_.shortcut);
}

void KeySetPage::FromControls() {
  // With no function selected the previous kind is kept.
  c_.kind = function_->currentIndex() >= 0 ? function_->currentData().toInt() : c_.kind;
  c_.mouseKey = mouseKey_->currentIndex();
  c_.swingDirection = swing_->currentIndex();
  c_.swingCount = Text(swingNum_);
  c_.swingDelay = Text(swingDelay_);
  c_.swingSpeed = Text(swingSpeed_);
  c_.wheelDirection = wheel_->currentIndex();
  c_.wheelCount = Text(wheelNum_);
  c_.wheelDelay = Text(wheelDelay_);
  c_.wheelSpeed = Text(wheelSpeed_);
  c_.dpi = dpi_->currentIndex();
  c_.fireInterval = Text(fireInterval_);
  c_.fireCount = Text(fireNum_);
  c_.keyText = Text(keyText_);
  c_.media = media_->currentIndex();
  c_.system = system_->currentIndex();
  c_.macro = macro_->currentIndex();
  c_.macroMode = macroMode_->currentIndex();
  c_.macroCycle = Text(cycle_);
  c_.gun = gun_->currentIndex();
  c_.shortcut = shortcut_->currentIndex();
}

void KeySetPage::Apply() {
  if (showing_ || key_ < 0) return;
  FromControls();
  // Encoding starts from the previous and default assignments, and Encode may change c_, which is
  // why the interval edit is rewritten below.
  current_ = keys::Encode(c_, current_, default_, macro_->count());
  showing_ = true;
  SetText(fireInterval_, c_.fireInterval);  // a raised rapid-fire interval shows
  cycleLayout_->setVisible(c_.macroMode == keys::kMacroRepeatMode);
  showing_ = false;
  // Only the assignment of a copied record is replaced; at throws std::out_of_range if the key
  // list no longer has index key_.
  KeyRecord record = device_.KeyList().at(static_cast<size_t>(key_));
  record.assignment = current_;
  device_.StoreKey(key_, record);
  if (keyList_) {
    const auto labels = KeyLabels();
    if (static_cast<size_t>(key_) < labels.size())
      keyList_->setItemText(key_, QString::fromStdString(labels[static_cast<size_t>(key_)]));
  }
  if (relabel_) relabel_();
  SetButtonsEnabled(true);
}

void KeySetPage::SetButtonsEnabled(bool on) {
  save_->setEnabled(on);
  cancel_->setEnabled(on);
  upload_->setEnabled(on);
}

void KeySetPage::Upload() {
  // The callback may run later; it returns early once root_ has been destroyed.
  const QPointer<QWidget> alive(root_);
  const bool started = device_.UploadKeys([this, alive](const KeyUploadResult& r) {
    if (!alive) return;
    upload_->setEnabled(true);
    status_->clear();
    // A positive macros count is shown in the message, e.g. 2; the buttons stay as they are.
    if (r.macros > 0) {
      message_(QStringLiteral("message_text_16"), r.macros);
      return;  // the buttons stay enabled: nothing was written
    }
    if (r.macros < 0 || r.keyTable != 1) {
      message_(QStringLiteral("message_text_7"), -1);
      return;
    }
    TextCatalogue::SetTextId(status_, QStringLiteral("keyset_uploaded"));
    SetButtonsEnabled(false);
  });
  if (!started) return;
  // Upload stays disabled until the result arrives, so a second upload cannot start meanwhile; a
  // refused start changes nothing.
  upload_->setEnabled(false);
  TextCatalogue::SetTextId(status_, QStringLiteral("keyset_uploading"));
}

QString KeySetPage::StatusText() const { return status_->text(); }

}  // namespace tr527
