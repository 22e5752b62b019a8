/*
 * A lighting panel loaded from a layout file whose controls are found by object name on every
 * call, so a missing control is skipped without error. ShowLightSetting and ShowAudioLightSetting
 * push a stored setting into the controls, most of them under signal blockers so program changes
 * do not look like user edits. The Get and Read methods take values back out of the controls.
 * UpdateLayout asks LightLayoutFor which parts to enable or show for a device kind and mode. Audio
 * settings are cached in audio_, and reading the controls merges them onto that cache.
 */
#include "ui/controls/light_control_ui.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>

#include "base/debug_channel.h"
#include "lighting/light_page_rules.h"
#include "ui/controls/color_palette_ui.h"
#include "ui/skin_loader.h"
#include "ui/text_catalogue.h"

namespace tr527::ui {
namespace {

// Indexed by channel: 0 red, 1 green, 2 blue; kAudioEdits follows the same order.
constexpr const char* kColourEdits[3] = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};
constexpr const char* kAudioEdits[3] = {"deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B"};
constexpr const char* kArgbProperty = "argb";
constexpr int kModeItemHeight = 30;

uint8_t Channel(uint32_t c, int channel) {
  // Channel 0 is red, 1 green, and any other value blue.
  return channel == 0 ? RedOf(c) : channel == 1 ? GreenOf(c) : BlueOf(c);
}

}  // namespace

CLightControlUI::CLightControlUI(QWidget* parent) : QWidget(parent) {
  SkinLoader loader;
  QWidget* content = loader.LoadLayout(QString::fromLatin1(kLayoutFile), this);
  auto* box = new QHBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  // If the layout fails to load, the widget stays empty, loaded_ stays false and no setup runs;
  // later lookups then find nothing.
  if (!content) return;
  box->addWidget(content);
  loaded_ = true;
  // Preset buttons carry their colour in the layout.
  for (auto* b : findChildren<QAbstractButton*>()) {
    const QVariant bk = b->property("bkcolor");
    // Buttons without a "bkcolor" property are left as they are.
    if (bk.isValid()) SetButtonColour(b, QColor(bk.toString()).rgba());
  }
  for (const char* n : kColourEdits)
    if (auto* e = Find<QLineEdit>(n)) e->setValidator(new QIntValidator(0, 999, e));
  for (const char* n : kAudioEdits)
    if (auto* e = Find<QLineEdit>(n)) e->setValidator(new QIntValidator(0, 999, e));
  // SetLightLibraries casts the view to QListView to hide rows; with another view the cast gives
  // null and no row is hidden.
  if (auto* modes = Find<QComboBox>("light_combo_modeSelect")) modes->setView(new QListView(modes));
  TextCatalogue::Instance().Track(this);
}

void CLightControlUI::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  constexpr int kSideBySideWidth = 660;
  auto* row = findChild<QBoxLayout*>(QStringLiteral("light_control_row"));
  if (!row) return;
  const auto wanted =
      width() >= kSideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  if (row->direction() != wanted) row->setDirection(wanted);
}

template <typename T>
T* CLightControlUI::Find(const char* name) const {
  return findChild<T*>(QString::fromLatin1(name));
}

template <typename T>
T* CLightControlUI::Find(const QString& name) const {
  return findChild<T*>(name);
}

void CLightControlUI::SetButtonColour(QWidget* button, uint32_t c) {
  if (!button) return;
  // Alpha is forced to opaque, so 0x00112233 becomes 0xFF112233. The value is stored in "argb" so
  // ButtonColour can read it back.
  c |= 0xFF000000u;
  button->setProperty(kArgbProperty, static_cast<uint>(c));
  const QString name = QColor::fromRgba(c).name();
  button->setStyleSheet(
      QStringLiteral("QPushButton{background:%1;border:1px solid #3a4250;border-radius:4px;}"
                     "QPushButton:hover{border-color:#e6e8eb;}"
                     "QPushButton:checked{border:2px solid #1f8fff;}")
          .arg(name));
}

uint32_t CLightControlUI::ButtonColour(const QWidget* button) {
  if (!button) return 0;
  const QVariant v = button->property(kArgbProperty);
  // Since every stored colour is opaque, a stored value is never 0; 0 means no button or no colour
  // set.
  return v.isValid() ? v.toUInt() : 0;
}

void CLightControlUI::SetShown(const char* name, bool shown) {
  if (auto* w = Find(name)) w->setVisible(shown);
}

void CLightControlUI::SetEnabledPart(const char* name, bool enabled) {
  if (auto* w = Find(name)) w->setEnabled(enabled);
}

void CLightControlUI::SetChecked(const char* name, bool on) {
  auto* b = Find<QAbstractButton>(name);
  if (!b) return;
  // Shown by the program: no notification, and a choice of a pair may be cleared alone.
  const QSignalBlocker block(b);
  const bool exclusive = b->autoExclusive();
  b->setAutoExclusive(false);
  b->setChecked(on);
  b->setAutoExclusive(exclusive);
}

void CLightControlUI::SetLightLibraries(const std::vector<std::string>& names,
                                        const std::vector<uint8_t>& visible, int lightMax,
                                        int speedMax) {
  if (auto* modes = Find<QComboBox>("light_combo_modeSelect")) {
    const QSignalBlocker block(modes);
    // The current index is kept across the rebuild if it is still in range.
    const int current = modes->currentIndex();
    modes->clear();
    auto* view = qobject_cast<QListView*>(modes->view());
    for (size_t i = 0; i < names.size(); ++i) {
      const QString name = QString::fromStdString(names[i]);
      TextCatalogue::AddItemId(modes, name, name);
      modes->setItemData(static_cast<int>(i), QSize(0, kModeItemHeight), Qt::SizeHintRole);
      // A row is hidden when its flag is 0 or missing. With 5 names and flags {1, 0, 1}, rows 1, 3
      // and 4 are hidden.
      const bool shown = i < visible.size() && visible[i] != 0;
      if (view) view->setRowHidden(static_cast<int>(i), !shown);
    }
    if (current >= 0 && current < modes->count()) modes->setCurrentIndex(current);
  }
  if (auto* s = Find<QSlider>("deng_light_slider")) {
    const QSignalBlocker block(s);
    // Both slider ranges start at 0 and end at the maximum given.
    s->setRange(0, lightMax);
  }
  if (auto* s = Find<QSlider>("deng_speed_slider")) {
    const QSignalBlocker block(s);
    s->setRange(0, speedMax);
  }
}

void CLightControlUI::ShowLightSetting(const LightSetting& s) {
  SelectMode(s.SelectItem);
  SetBrightness(s.Light);
  SetSpeed(s.Speed);
  SetColourText(0, QString::number(s.Red));
  SetColourText(1, QString::number(s.Green));
  SetColourText(2, QString::number(s.Blue));
  // The colour is built from the three stored channels, so the palette and the sample agree with
  // the edits.
  const uint32_t c = PackColour(s.Red, s.Green, s.Blue);
  SetPaletteColour(c);
  ShowColourSample(c);
  SetMultiColour(s.MultiColor != 0);
  SelectPresetColour(s.ZZCCLedMode);
  SetDirection(s.Fx);
  // Runs after all values are set, so the enabled and shown state ends up matching the setting's
  // mode.
  UpdateLayout(kind_, s.SelectItem);
}

void CLightControlUI::SelectMode(int mode) {
  if (auto* modes = Find<QComboBox>("light_combo_modeSelect")) {
    const QSignalBlocker block(modes);
    // An index out of range gives -1, which clears the selection.
    modes->setCurrentIndex(mode >= 0 && mode < modes->count() ? mode : -1);
  }
  UpdateLayout(kind_, mode);
}

int CLightControlUI::GetSelectedMode() const {
  auto* modes = Find<QComboBox>("light_combo_modeSelect");
  return modes ? modes->currentIndex() : -1;
}

void CLightControlUI::SelectGroup(int group) {
  if (auto* groups = Find<QComboBox>("light_combo_custommodeSelect")) {
    const QSignalBlocker block(groups);
    groups->setCurrentIndex(group >= 0 && group < groups->count() ? group : -1);
  }
}

int CLightControlUI::GetSelectedGroup() const {
  auto* groups = Find<QComboBox>("light_combo_custommodeSelect");
  return groups ? groups->currentIndex() : -1;
}

void CLightControlUI::SetBrightness(int v) {
  // Unlike the combo boxes, the sliders are not blocked here, so setting a value can notify.
  if (auto* s = Find<QSlider>("deng_light_slider")) s->setValue(v);
}

int CLightControlUI::GetBrightness() const {
  auto* s = Find<QSlider>("deng_light_slider");
  return s ? s->value() : 0;
}

void CLightControlUI::SetSpeed(int v) {
  if (auto* s = Find<QSlider>("deng_speed_slider")) s->setValue(v);
}

int CLightControlUI::GetSpeed() const {
  auto* s = Find<QSlider>("deng_speed_slider");
  return s ? s->value() : 0;
}

void CLightControlUI::SelectPresetColour(int z) {
  if (auto* list = Find<QComboBox>("light_combo_ZZCCmodeSelect")) {
    const QSignalBlocker block(list);
    list->setCurrentIndex(z >= 0 && z < list->count() ? z : -1);
  }
}

int CLightControlUI::GetSelectedPresetColour() const {
  auto* list = Find<QComboBox>("light_combo_ZZCCmodeSelect");
  return list ? list->currentIndex() : -1;
}

void CLightControlUI::SetColourText(int channel, const QString& text) {
  // Channels outside 0 to 2 are ignored.
  if (channel < 0 || channel > 2) return;
  if (auto* e = Find<QLineEdit>(kColourEdits[channel])) e->setText(text);
}

QString CLightControlUI::GetColourText(int channel) const {
  if (channel < 0 || channel > 2) return {};
  auto* e = Find<QLineEdit>(kColourEdits[channel]);
  return e ? e->text() : QString();
}

void CLightControlUI::SetPaletteColour(uint32_t c) {
  if (auto* p = Find<CColorPaletteUI>("deng_Color_Pallet")) p->SetSelectColor(c);
  ShowColourSample(c);
}

uint32_t CLightControlUI::GetPaletteColour() const {
  auto* p = Find<CColorPaletteUI>("deng_Color_Pallet");
  // Opaque black when the palette is missing.
  return p ? p->GetSelectColor() : 0xFF000000u;
}

void CLightControlUI::ShowColourSample(uint32_t c) { SetButtonColour(Find("deng_colordp_btn"), c); }

uint32_t CLightControlUI::GetColourSample() const { return ButtonColour(Find("deng_colordp_btn")); }

// Preset colours sit on buttons named "color_option_N"; a missing one reads as 0.
uint32_t CLightControlUI::GetColourOption(int n) const {
  return ButtonColour(Find(QStringLiteral("color_option_%1").arg(n)));
}

void CLightControlUI::SetMultiColour(bool on) { SetChecked("deng_7color_check", on); }

bool CLightControlUI::GetMultiColour() const {
  auto* b = Find<QAbstractButton>("deng_7color_check");
  return b && b->isChecked();
}

void CLightControlUI::SetDirection(int fx) {
  // Any nonzero fx checks left, 0 checks right, so exactly one of the pair ends up checked.
  SetChecked("deng_FXL_check", fx != 0);
  SetChecked("deng_FXR_check", fx == 0);
}

void CLightControlUI::ShowSameMode(bool wanted) {
  // Shown only when the part is both available and wanted.
  SetShown("deng_same_mode", sameModeAvailable_ && wanted);
}

void CLightControlUI::SetSameModeAvailable(bool available) {
  sameModeAvailable_ = available;
  // Applies the new availability at once, using the mode selected now.
  UpdateLayout(kind_, GetSelectedMode());
}

void CLightControlUI::SetDirectionCaptions(const char* left, const char* right) {
  if (auto* w = Find("deng_FXL_check")) TextCatalogue::SetTextId(w, QString::fromLatin1(left));
  if (auto* w = Find("deng_FXR_check")) TextCatalogue::SetTextId(w, QString::fromLatin1(right));
}

void CLightControlUI::UpdateLayout(int kind, int mode) {
  const std::optional<LightLayout> l = LightLayoutFor(kind, mode);
  // A kind and mode with no rules change nothing.
  if (!l) return;
  // Hidden first; it comes back at the end only if the rules want it and ShowSameMode finds it
  // available.
  SetShown("deng_same_mode", false);
  SetEnabledPart("lighteffect_layout", l->effect);
  SetEnabledPart("deng_7color_check", l->multiColour);
  SetEnabledPart("deng_color_layout", l->colour);
  SetEnabledPart("colorpallet_layout", l->palette);
  SetEnabledPart("deng_light_layout", l->light);
  SetEnabledPart("deng_speed_layout", l->speed);
  SetEnabledPart("deng_fx_layout", l->direction);
  // Each optional rule that is absent leaves its part as it was.
  if (l->speedShown) SetShown("deng_speed_layout", *l->speedShown);
  if (l->customShown) SetShown("lightcustom_layout", *l->customShown);
  if (l->presetShown) SetShown("light_combo_ZZCCmodeSelectLayout", *l->presetShown);
  if (l->colourRowEnabled) SetEnabledPart("light_color_layout", *l->colourRowEnabled);
  if (l->audioModeShown) SetShown("light_combo_AudiomodeSelectLayout", *l->audioModeShown);
  if (l->colourTab) {
    if (auto* tabs = Find<QStackedWidget>("light_color_tablayout"))
      if (*l->colourTab < tabs->count()) tabs->setCurrentIndex(*l->colourTab);
  }
  if (l->directionCaptions)
    SetDirectionCaptions(l->directionCaptions->first, l->directionCaptions->second);
  if (l->sameModeWanted) ShowSameMode(true);
}

void CLightControlUI::ShowAudioLightSetting(const AudioLightSetting& a) {
  auto* styles = Find<QComboBox>("light_combo_audiomodeSelect");
  auto* palette = Find<CColorPaletteUI>("deng_audioColor_Pallet");
  auto* sample = Find("deng_audiocolordp_btn");
  QLineEdit* edits[3] = {Find<QLineEdit>(kAudioEdits[0]), Find<QLineEdit>(kAudioEdits[1]),
                         Find<QLineEdit>(kAudioEdits[2])};
  // Every audio control must exist; otherwise nothing changes, audio_ included.
  if (!styles || !palette || !sample || !edits[0] || !edits[1] || !edits[2] ||
      !Find("audio_BkColor_check") || !Find("audio_FgColor_check") ||
      !Find("deng_7audiocolor_check")) {
    DebugOutput(" SetAudioLightInfo control is NULL");
    return;
  }
  audio_ = a;
  {
    const QSignalBlocker block(styles);
    // A mode at or past the number of styles clears the selection.
    styles->setCurrentIndex(a.AudioMode < styles->count() ? a.AudioMode : -1);
  }
  // Nonzero flags mean the foreground colour is being edited, zero the background.
  const bool foreground = a.ColorTypeFlags != 0;
  // The edits, the palette and the sample all show the single colour EditedAudioColour picks for
  // the side being edited.
  const uint32_t c = EditedAudioColour(a);
  for (int ch = 0; ch < 3; ++ch) edits[ch]->setText(QString::number(Channel(c, ch)));
  SetChecked("audio_BkColor_check", !foreground);
  SetChecked("audio_FgColor_check", foreground);
  SetEnabledPart("deng_7audiocolor_check", foreground);
  // Disabled while the background is edited, yet it keeps the flag: reading the controls back
  // must not end the seven-colour cycle.
  SetChecked("deng_7audiocolor_check", a.SevenColorFlags != 0);
  palette->SetSelectColor(c);
  ShowAudioColourSample(c);
  // The rings style takes its colours from the wheel.
  const bool usable = a.AudioMode != 3;
  SetEnabledPart("light_audiocolor_layout", usable);
  SetEnabledPart("audiocolorpallet_layout", usable);
}

AudioLightSetting CLightControlUI::ReadAudioLightSetting(bool takeSample) {
  auto* styles = Find<QComboBox>("light_combo_audiomodeSelect");
  auto* seven = Find<QAbstractButton>("deng_7audiocolor_check");
  auto* bk = Find<QAbstractButton>("audio_BkColor_check");
  auto* fg = Find<QAbstractButton>("audio_FgColor_check");
  auto* sample = Find("deng_audiocolordp_btn");
  // The sample button is required only when it is to be read. Without a control, the cached
  // setting is returned unchanged.
  if (!styles || !seven || !bk || !fg || (takeSample && !sample)) {
    DebugOutput("GetAudioLightInfo control is NULL");
    return audio_;
  }
  AudioControls c;
  c.audioMode = styles->currentIndex();
  c.sevenColour = seven->isChecked();
  c.backgroundSelected = bk->isChecked();
  c.foregroundSelected = fg->isChecked();
  if (takeSample) c.sample = ButtonColour(sample);
  // The controls are merged onto the previous setting, so fields they do not cover keep their
  // values, and the result becomes the new cache.
  audio_ = ReadAudioControls(audio_, c);
  return audio_;
}

uint32_t CLightControlUI::GetAudioColourOption(int n) const {
  const QString name = QStringLiteral("audiocolor_option_%1").arg(n);
  // Logs the button name followed directly by the tag.
  DebugOutput((name + QStringLiteral("GetLightAudioColor")).toStdString());
  return ButtonColour(Find(name));
}

uint32_t CLightControlUI::GetAudioPaletteColour() const {
  auto* p = Find<CColorPaletteUI>("deng_audioColor_Pallet");
  return p ? p->GetSelectColor() : 0xFF000000u;
}

QString CLightControlUI::GetAudioColourText(int channel) const {
  // A channel outside 0 to 2 is treated like a missing edit.
  auto* e = channel >= 0 && channel <= 2 ? Find<QLineEdit>(kAudioEdits[channel]) : nullptr;
  if (!e) {
    DebugOutput("GetLightAudioColor control is NULL");
    return {};
  }
  return e->text();
}

void CLightControlUI::ShowAudioColourSample(uint32_t c) {
  // Uses the same opaque colouring and "argb" storage as the main colour sample.
  SetButtonColour(Find("deng_audiocolordp_btn"), c);
}

}  // namespace tr527::ui
