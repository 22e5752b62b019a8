/*
 * Drives the mouse end to end: reading its tables and settings block, mirroring them into the
 * profile document and the sensitivity page, and writing the block back after each page change.
 * Reads run on the I/O worker and hand copies to UI-thread closures. At start the settings reading
 * is parked until CompleteStart has reloaded the profile. Every page action updates the page, then
 * stages_ or mouseSettings_ together with the document, and ends in WriteAfterChange. Link
 * notifications either arm the UI sync timer, light the LEDs for reactive mode, or update the
 * active slot and block cache.
 */
#include "devices/mouse_device.h"

#include <algorithm>
#include <cstring>

#include "base/debug_channel.h"
#include "devices/split_name_index.h"
#include "lighting/effect_engine.h"
#include "lighting/mouse_effects.h"
#include "lighting/ring_effects.h"
#include "profiles/json_file.h"

namespace tr527 {

namespace {
constexpr uint16_t kSyncEvent = 0x401;
constexpr uint16_t kProfileEvent = 0x402;
constexpr uint16_t kButtonEvent = 0x403;
constexpr int kMouseSyncDelayMs = 50;
constexpr int kReportOptions = 5;
}  // namespace

std::map<uint8_t, uint8_t> BuildMouseKeyMap(int slots, std::span<const uint8_t> keyTable) {
  std::map<uint8_t, uint8_t> map;
  // n is at most 170 and at most the whole triples in the table. For example, 200 slots with a
  // 600-byte table give n = 170, and 0 slots give an empty map.
  const int n = std::clamp(slots, 0, std::min<int>(kMouseNoKeySlot, int(keyTable.size() / 3)));
  // Every key number below n starts unmapped. A key at or above n gets an entry only when its
  // factory triple is found.
  for (int j = 0; j < n; ++j) map[static_cast<uint8_t>(j)] = kMouseNoKeySlot;
  for (int j = 0; j < kMouseKeys; ++j) {
    const auto& triple = kMouseFactoryKeys[static_cast<size_t>(j)];
    for (int k = 0; k < n; ++k) {
      // The break keeps the first, lowest slot that holds the triple.
      if (std::equal(triple.begin(), triple.end(), keyTable.begin() + 3 * k)) {
        map[static_cast<uint8_t>(j)] = static_cast<uint8_t>(k);
        break;
      }
    }
  }
  return map;
}

CQuilletMouseDevice::CQuilletMouseDevice()
    : CQuilletFamilyDevice(std::make_unique<CMouseProfiledata>()) {
  kind_ = kKindMouse;
  // Starts the ring effect state, so the first frame has an initialised effect.
  StartRingEffect(effects_);
}

// --- Picture ---------------------------------------------------------------------------------

namespace {
constexpr uint32_t kWhiteTint = 0xFFFFFF;
}  // namespace

void CQuilletMouseDevice::BindPage() {
  // Cleared before rebinding, so children from an earlier page do not stay bound.
  lightZeroButtons_.clear();
  logoButton_ = -1;
  CQuilletUSBDevice::BindPage();
  if (!view_ || keyPanel_ < 0) return;
  const std::vector<PageControl> buttons = view_->PanelChildren(keyPanel_);
  for (size_t i = 0; i < buttons.size(); ++i) {
    const PageControl& c = buttons[i];
    if (c.className != "DeviceKeyButton") continue;
    // A child is identified by its position in PanelChildren, which is the index later passed back
    // to the view.
    const int child = static_cast<int>(i);
    if (const auto name = SplitNameIndex(c.name)) {
      if (EqualsIgnoringCase(name->prefix, "light_") && name->index < ledCount_) {
        lightButtons_[static_cast<size_t>(name->index)] = child;
        view_->SetLightColour(child, kWhiteTint, 255, true);
      } else if (EqualsIgnoringCase(name->prefix, "light_0_") && name->index >= 0 &&
                 name->index < static_cast<int>(kMaxLeds)) {
        const auto at = static_cast<size_t>(name->index);
        // The list grows to the highest index seen, with -1 for gaps. For example, only
        // "light_0_3" gives {-1, -1, -1, child}.
        if (at >= lightZeroButtons_.size()) lightZeroButtons_.resize(at + 1, -1);
        lightZeroButtons_[at] = child;
        view_->SetLightColour(child, kWhiteTint, 255, true);
      }
    }
    if (EqualsIgnoringCase(c.userData, "logo")) logoButton_ = child;
  }
  // Every bind ends on the first settings tab.
  ShowSettingsTab(0);
}

void CQuilletMouseDevice::StreamFrame() {
  // Nobody sees the pictures while the page is hidden: no UI work then.
  if (view_ && PreviewVisible()) {
    std::array<LedColour, kMaxLeds> frame;
    size_t count;
    {
      // The LEDs are copied under ledLock_ and painted after it is released, so view calls never
      // hold the lock the light thread needs.
      std::lock_guard lock(ledLock_);
      count = std::min(leds_.size(), frame.size());
      std::copy_n(leds_.begin(), count, frame.begin());
    }
    auto paint = [&](int child, size_t led) {
      // Skips unbound pictures (-1), LEDs beyond the copied count and hidden children.
      if (child < 0 || led >= count || !view_->IsPanelChildVisible(child)) return;
      const LedColour& c = frame[led];
      const uint32_t tint = uint32_t{c.red} | uint32_t{c.blue} << 8 | uint32_t{c.green} << 16;
      view_->SetLightColour(child, tint, c.brightness, true);
    };
    for (size_t i = 0; i < lightZeroButtons_.size(); ++i) paint(lightZeroButtons_[i], i);
    view_->RepaintKeyPanel();
    const int logo = logoLed_.load();
    // The logo is painted after the key panel repaint and only while a logo LED is set.
    if (logo >= 0) paint(logoButton_, static_cast<size_t>(logo));
  }
  // The base stream runs even while the preview is hidden.
  CQuilletUSBDevice::StreamFrame();
}

// --- Device I/O --------------------------------------------------------------------------------

bool CQuilletMouseDevice::WirelessUnreachable() {
  // Behind the receiver only a mouse that answers for itself is there.
  return commandChannel_.IsWireless() && !commandChannel_.QueryWireless();
}

std::optional<MouseTables> CQuilletMouseDevice::ReadDeviceTables() {
  link::CommandChannel& ch = commandChannel_;
  if (!ch.IsOpen() || WirelessUnreachable()) return std::nullopt;
  MouseTables t;
  // Each call in the chain runs only when the previous one succeeded. The table size is three
  // bytes per slot, so info[5] = 20 requests 60 bytes.
  ch.ConfigBegin();
  // A table of more than 170 slots does not fit: stop before reading it.
  const bool ok = ch.ReadDeviceInfo(t.info.data()) == link::kCommandOk &&
                  ch.SetTableSize(static_cast<uint16_t>(3 * t.info[5])) == 1 &&
                  ch.ReadKeyTable(t.keyTable.data()) == link::kCommandOk;
  // Ended once begun, also after a failed read: the mouse would stay in configuration.
  ch.ConfigEnd();
  // Nothing partial is returned: a failure at any step discards all three reads.
  if (!ok) return std::nullopt;
  return t;
}

std::optional<CQuilletMouseDevice::SettingsReading> CQuilletMouseDevice::ReadDeviceSettings() {
  link::CommandChannel& ch = commandChannel_;
  ch.SetSyncLightingMember(false);
  if (!ch.IsOpen() || WirelessUnreachable()) return std::nullopt;
  SettingsReading r;
  if (ch.ReadSettings(&r.slot, 1, 0) != link::kCommandOk) return std::nullopt;
  // The block address is the slot times kMouseBlockStride, with the slot taken from the one-byte
  // read at address 0.
  if (ch.ReadSettings(r.block.data(), kMouseBlockSize, r.slot * kMouseBlockStride) !=
      link::kCommandOk)
    return std::nullopt;
  // The stored block carries the slot read from address 0 in byte 0 and a zero in byte 9, whatever
  // the mouse sent there.
  r.block[0] = r.slot;
  r.block[9] = 0;
  return r;
}

bool CQuilletMouseDevice::SendSettingsBlock(const MouseBlock& block, int slot) {
  link::CommandChannel& ch = commandChannel_;
  // A wireless mouse that is closed or does not answer fails here, before any configuration is
  // begun.
  if (ch.IsWireless() && (!ch.IsOpen() || !ch.QueryWireless())) return false;
  if (ch.IsOpen()) ch.ConfigBegin();
  const uint32_t address = static_cast<uint32_t>(std::clamp(slot, 0, 255)) * kMouseBlockStride;
  const int written = ch.WriteSettings(block.data(), block.size(), address);
  ch.ConfigEnd();
  return written == link::kCommandOk;
}

void CQuilletMouseDevice::ReadDeviceState() {
  // Tables are read before the settings, and both reads happen on the worker before anything
  // reaches the UI.
  std::optional<MouseTables> tables = ReadDeviceTables();
  std::optional<SettingsReading> reading = ReadDeviceSettings();
  PostToUi([this, tables, reading] {
    if (tables) AdoptTables(*tables);
    // The reading waits for CompleteStart rather than being adopted here. An empty reading clears
    // any earlier one.
    startReading_ = reading;
  });
}

void CQuilletMouseDevice::CompleteStart() {
  // The profile is reloaded first so that the mouse's own lighting and active stage, adopted next,
  // override what the file holds.
  ReloadProfile();
  if (startReading_) {
    LoadLibraries();  // the default light values translate the mouse's mode code
    AdoptDeviceSettings(*startReading_);
    // Cleared so a later CompleteStart does not adopt the same reading again.
    startReading_.reset();
  }
  RefreshPages();
  StartLightThread();
}

void CQuilletMouseDevice::OnDeviceSync() {
  std::optional<SettingsReading> reading = ReadDeviceSettings();
  if (!reading) return;
  PostToUi([this, r = *reading] {
    AdoptDeviceSettings(r);
    RefreshPages();
  });
}

// --- Model (UI thread) ----------------------------------------------------------------------

void CQuilletMouseDevice::AdoptTables(const MouseTables& t) {
  SetDeviceInfo(t.info);
  keyTable_ = t.keyTable;
  scale_ = ScaleFromInfo(t.info);
  // The span covers three bytes per slot the information block reports, and BuildMouseKeyMap
  // clamps it to the whole triples it holds.
  keyMap_ = BuildMouseKeyMap(t.info[5], {keyTable_.data(), size_t{3} * t.info[5]});
  // A block that names more slots than the table holds is cut to the table.
  deviceKeyTable_.assign(keyTable_.begin(),
                         keyTable_.begin() + std::min<size_t>(keyTable_.size(), 3u * t.info[5]));
  if (!mouseView_) return;
  for (int k = 0; k < static_cast<int>(kMouseStages); ++k) {
    // Each stage slider runs from 0 to the scale's step count. The edit's upper bound is 0 when
    // the scale has no step size.
    mouseView_->SetRange(Name("DPI_slider_", k), 0, scale_.steps);
    // The edit reaches the DPI of the last step (above the knee of a two-rate sensor too).
    mouseView_->SetRange(Name("DPI_edit_", k), 0,
                         scale_.step ? DpiFromSteps(scale_, scale_.steps) : 0);
  }
}

void CQuilletMouseDevice::AdoptDeviceSettings(const SettingsReading& r) {
  // activeSlot_ is atomic and blockCache_ is under blockLock_ because notification threads also
  // touch both.
  activeSlot_ = r.slot;
  {
    std::lock_guard lock(blockLock_);
    blockCache_ = r.block;
  }
  const MouseBlockReading b = DecodeMouseBlock(r.block, libraries_.defaultLightValues);
  // Starts from the current setting, so fields the block does not carry keep their values.
  LightSetting setting = GetLightSetting();
  setting.SelectItem = b.mode;
  setting.Light = b.brightness;
  setting.Speed = b.speed;
  setting.MultiColor = b.multicolour;
  setting.Red = b.red;
  setting.Green = b.green;
  setting.Blue = b.blue;
  ShowLightSetting(setting);
  MouseDocument().SetActiveStage(b.activeStage);
  document_->SetLightInfo(setting);
  // Saves so the profile on disk matches what the mouse reported.
  SaveProfile();
}

void CQuilletMouseDevice::LoadStageState() {
  // Working copies for the page. The setters below keep them and the document in step.
  stages_ = MouseDocument().GetDpiStages();
  mouseSettings_ = MouseDocument().GetMouseSystemSettings();
}

int CQuilletMouseDevice::ReloadProfile() {
  CQuilletFamilyDevice::ReloadProfile();
  LoadStageState();
  // Always reports success, whatever the base reload returned.
  return 1;
}

bool CQuilletMouseDevice::OnAreaSelectionEnd(const std::vector<AreaPicture>& pictures) {
  if (!AreaSelectionCoversAllLeds(pictures, ledCount_)) return false;
  // The document's own path: profile files end in ".Json", and names are case-sensitive here.
  Json::Value root;
  // Either failed check returns false with nothing reloaded, written or applied.
  if (ReadJsonFileState(document_->GetProfilePath(), root) != JsonFileState::kValid) return false;
  ReloadProfile();
  RefreshPages();
  // Writes after the reload and refresh, so the block is built from the reloaded document.
  WriteSettingsBlock(0, 0);
  ApplyProfile();
  return true;
}

void CQuilletMouseDevice::ResetToFactoryProfile() {
  ResolveProfilePaths();
  // The factory file replaces the document's data. It is then applied, copied into the stage state
  // and saved over the user profile.
  document_->LoadDeviceData(document_->GetDefaultProfilePath());
  ApplyProfile();
  LoadStageState();
  SaveProfile();
  RefreshPages();
}

void CQuilletMouseDevice::RefreshPages() {
  LoadLibraries();
  RefreshLightPage();
  // At most kMouseStages stages are shown, even if the list holds more.
  const int n = static_cast<int>(std::min(stages_.size(), kMouseStages));
  for (int k = 0; k < n; ++k) {
    const DpiStage& s = stages_[static_cast<size_t>(k)];
    ShowStageEnabled(k, s.enabled != 0);
    ShowStageValue(k, s.x);
    // Packs opaque ARGB. For example red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
    SetStageColour(k, 0xFF000000u | uint32_t{s.red} << 16 | uint32_t{s.green} << 8 | s.blue);
  }
  ShowPollingRate(mouseSettings_.ReportRate);
}

MouseBlock CQuilletMouseDevice::BuildSettingsBlock(int slotValue) {
  CMouseProfiledata& doc = MouseDocument();
  MouseBlockSource s;
  s.slotValue = static_cast<uint8_t>(slotValue);
  s.value59 = 1;
  s.screenWidth = screenWidth_;
  s.screenHeight = screenHeight_;
  // Everything comes from the document, not from stages_. SetStageList and SetMouseSettings keep
  // the two in step.
  s.light = doc.GetLightInfo();
  s.stages = doc.GetDpiStages();
  s.settings = doc.GetMouseSystemSettings();
  s.activeStage = doc.GetActiveStage();
  s.correct = doc.GetCorrectList();
  return BuildMouseBlock(s, libraries_.defaultLightValues);
}

int CQuilletMouseDevice::WriteSettingsBlock(int slot, int value) {
  // The block is built from the document now. Only the send runs on the I/O worker, which records
  // its outcome in lastWrite_.
  const MouseBlock block = BuildSettingsBlock(value);
  PostIo([this, block, slot] {
    const bool ok = SendSettingsBlock(block, slot);
    if (!ok) DebugOutput("鼠标设置写入失败");
    lastWrite_ = ok ? 1 : 0;
  });
  return 1;
}

MouseBlock CQuilletMouseDevice::BlockCache() const {
  std::lock_guard lock(blockLock_);
  return blockCache_;
}

void CQuilletMouseDevice::SetStageList(const std::vector<DpiStage>& stages) {
  stages_ = stages;
  MouseDocument().SetDpiStages(stages);
}

void CQuilletMouseDevice::SetMouseSettings(const MouseSystemSettings& settings) {
  mouseSettings_ = settings;
  MouseDocument().SetMouseSystemSettings(settings);
}

DpiStage& CQuilletMouseDevice::StageAt(std::vector<DpiStage>& list, int k) {
  // Grows the list so k is valid, with new stages default-constructed. For example, a list of 2
  // with k = 4 becomes 5 long.
  if (list.size() <= static_cast<size_t>(k)) list.resize(static_cast<size_t>(k) + 1);
  return list[static_cast<size_t>(k)];
}

// --- Sensitivity page ------------------------------------------------------------------------

void CQuilletMouseDevice::SelectStage(int k) {
  // The document's active stage changes even when no page is attached.
  MouseDocument().SetActiveStage(k);
  if (!mouseView_) return;
  for (int i = 0; i < static_cast<int>(kMouseStages); ++i)
    mouseView_->SetSelected(Name("DPI_select_check_", i), i == k);
}

void CQuilletMouseDevice::ShowStageValue(int k, int steps) {
  const std::string slider = Name("DPI_slider_", k);
  // A stage with no slider on the page gets none of its controls updated.
  if (!mouseView_ || !mouseView_->HasControl(slider)) return;
  mouseView_->SetValue(slider, steps);
  const bool active = k == MouseDocument().GetActiveStage();
  // Only the active stage is marked active and selected, and its enable check is greyed out.
  mouseView_->SetSliderActive(slider, active);
  // The active stage cannot be switched off.
  mouseView_->SetEnabled(Name("DPI_enable_check_", k), !active);
  mouseView_->SetSelected(Name("DPI_select_check_", k), active);
  // The edit shows the DPI the step count stands for on the current scale.
  mouseView_->SetText(Name("DPI_edit_", k), std::to_string(DpiFromSteps(scale_, steps)));
}

void CQuilletMouseDevice::ShowStageEnabled(int k, bool enabled) {
  if (!mouseView_ || !mouseView_->HasControl(Name("DPI_layout_", k))) return;
  mouseView_->SetEnabled(Name("DPI_layout_", k), enabled);
  mouseView_->SetSelected(Name("DPI_enable_check_", k), enabled);
  if (enabled) return;
  // The last enabled stage cannot be switched off.
  int on = 0, last = -1;
  for (int i = 0; i < static_cast<int>(kMouseStages); ++i) {
    // Counts from the page's check marks, not from stages_. This relies on the check for k having
    // been cleared just above.
    if (mouseView_->Selected(Name("DPI_enable_check_", i))) {
      ++on;
      last = i;
    }
  }
  // Greying out the remaining check keeps at least one stage enabled.
  if (on == 1) mouseView_->SetEnabled(Name("DPI_enable_check_", last), false);
}

int CQuilletMouseDevice::ReadStageSlider(int k) const {
  if (!mouseView_ || !mouseView_->HasControl(Name("DPI_slider_", k))) return 0;
  // A negative slider value reads as 0.
  return std::max(mouseView_->Value(Name("DPI_slider_", k)), 0);
}

bool CQuilletMouseDevice::ReadStageEnabled(int k) const {
  return mouseView_ && mouseView_->Selected(Name("DPI_enable_check_", k));
}

int CQuilletMouseDevice::StepsFromEdit(int k) const {
  const std::string edit = Name("DPI_edit_", k);
  if (!mouseView_ || !mouseView_->HasControl(edit)) return 0;
  return StepsFromDpiText(scale_, mouseView_->Text(edit));
}

uint32_t CQuilletMouseDevice::GetStageColour(int k) const {
  return mouseView_ ? mouseView_->Colour(Name("DPI_color_option_", k)) : 0;
}

void CQuilletMouseDevice::SetStageColour(int k, uint32_t argb) {
  if (mouseView_) mouseView_->SetColour(Name("DPI_color_option_", k), argb);
}

void CQuilletMouseDevice::ShowPollingRate(int v) {
  // An out-of-range rate shows as the first option. For example, 7 selects option 0.
  if (v < 0 || v >= kReportOptions) v = 0;
  if (!mouseView_) return;
  for (int i = 0; i < kReportOptions; ++i)
    mouseView_->SetSelected(Name("polling_rate_option_", i), i == v);
}

void CQuilletMouseDevice::ShowScrollSettings(bool page, int lines) {
  if (!mouseView_ || !mouseView_->HasControl("scrolls_page_check") ||
      !mouseView_->HasControl("scroll_speed_slider"))
    return;
  mouseView_->SetSelected("scrolls_page_check", page);
  mouseView_->SetValue("scroll_speed_slider", lines);
}

void CQuilletMouseDevice::ShowSettingsTab(int n) {
  static constexpr const char* kTabs = "mouse_device_seting_layout";
  if (!mouseView_ || !mouseView_->HasControl(kTabs)) return;
  // An index outside the tab control's items falls back to tab 0, so -1 selects the first tab.
  const int item = n >= 0 && n < mouseView_->ItemCount(kTabs) ? n : 0;
  mouseView_->SelectItem(kTabs, item);
  const std::string mine = Name("mouse_device_seting_option_", item);
  // Option names are compared without regard to case, and exactly the option matching the shown
  // tab is selected.
  for (const std::string& option : mouseView_->OptionChildren("mouse_option_layout"))
    mouseView_->SetSelected(option, EqualsIgnoringCase(option, mine));
}

// --- Page actions ----------------------------------------------------------------------------

namespace {
bool IsStage(int k) { return k >= 0 && k < static_cast<int>(kMouseStages); }
}  // namespace

void CQuilletMouseDevice::WriteAfterChange() {
  SaveProfile();
  // Saving comes first so the profile holds what the block is built from. The block always goes to
  // slot 0.
  WriteSettingsBlock(0, 0);
}

std::pair<int, int> CQuilletMouseDevice::DpiRange() const {
  // The bounds are the DPI at zero steps and at the scale's last step.
  return {DpiFromSteps(scale_, 0), DpiFromSteps(scale_, scale_.steps)};
}

bool CQuilletMouseDevice::SetStageDpi(int k, int dpi) {
  const auto [low, high] = DpiRange();
  // Rejects a stage outside 0..kMouseStages-1, a scale without a step size, and a DPI outside
  // DpiRange, all before anything changes.
  if (!IsStage(k) || scale_.step == 0 || dpi < low || dpi > high) return false;
  // The DPI is converted through its decimal text, the same path the page's edit uses.
  const int steps = StepsFromDpiText(scale_, std::to_string(dpi));
  ShowStageValue(k, steps);
  std::vector<DpiStage> list = stages_;
  StageAt(list, k).x = static_cast<uint16_t>(steps);
  SetStageList(list);
  WriteAfterChange();
  return true;
}

void CQuilletMouseDevice::OnStageEnableChanged(int k) {
  if (!IsStage(k)) return;
  const bool flag = ReadStageEnabled(k);
  ShowStageEnabled(k, flag);
  std::vector<DpiStage> list = stages_;
  StageAt(list, k).enabled = flag ? 1 : 0;
  SetStageList(list);
  WriteAfterChange();
}

void CQuilletMouseDevice::OnStageSelected(int k) {
  if (!IsStage(k)) return;
  SelectStage(k);
  std::vector<DpiStage> list = stages_;
  // Re-reads every slider so the saved list matches what the page shows, not just the selected
  // stage.
  for (int i = 0; i < static_cast<int>(kMouseStages); ++i) {
    // A stage without a slider on the page keeps its value.
    if (!mouseView_ || !mouseView_->HasControl(Name("DPI_slider_", i))) continue;
    const int steps = ReadStageSlider(i);
    ShowStageValue(i, steps);
    StageAt(list, i).x = static_cast<uint16_t>(steps);
  }
  SetStageList(list);
  WriteAfterChange();
}

void CQuilletMouseDevice::OnStageSliderChanged(int k) {
  if (!IsStage(k)) return;
  const int steps = ReadStageSlider(k);
  ShowStageValue(k, steps);
  std::vector<DpiStage> list = stages_;
  StageAt(list, k).x = static_cast<uint16_t>(steps);
  SetStageList(list);
  WriteAfterChange();
}

void CQuilletMouseDevice::OnStageSliderMoving(int k) {
  // Display only: no save or write while the slider is being dragged.
  if (IsStage(k)) ShowStageValue(k, ReadStageSlider(k));
}

void CQuilletMouseDevice::OnStageEditDone(int k) {
  if (!IsStage(k)) return;
  const int steps = StepsFromEdit(k);
  ShowStageValue(k, steps);
  std::vector<DpiStage> list = stages_;
  StageAt(list, k).x = static_cast<uint16_t>(steps);
  SetStageList(list);
  WriteAfterChange();
}

void CQuilletMouseDevice::OnStageColourChosen(int k, uint32_t argb) {
  if (!IsStage(k)) return;
  SetStageColour(k, argb);
  std::vector<DpiStage> list = stages_;
  DpiStage& s = StageAt(list, k);
  // The alpha byte is dropped. For example 0xFF123456 stores red 0x12, green 0x34 and blue 0x56.
  s.red = static_cast<uint8_t>(argb >> 16);
  s.green = static_cast<uint8_t>(argb >> 8);
  s.blue = static_cast<uint8_t>(argb);
  SetStageList(list);
  WriteAfterChange();
}

void CQuilletMouseDevice::OnPollingRateChosen(int v) {
  // An option outside 0..4 changes nothing.
  if (v < 0 || v >= kReportOptions) return;
  ShowPollingRate(v);
  MouseSystemSettings s = mouseSettings_;
  s.ReportRate = static_cast<uint16_t>(v);
  SetMouseSettings(s);
  WriteAfterChange();
}

void CQuilletMouseDevice::OnPointerSettingsChanged(const MouseSystemSettings& pointer) {
  MouseSystemSettings s = pointer;
  // The pointer page cannot change the report rate, and the change is saved but not written to the
  // mouse.
  s.ReportRate = mouseSettings_.ReportRate;
  SetMouseSettings(s);
  SaveProfile();
}

// --- Notifications and effects ---------------------------------------------------------------

void CQuilletMouseDevice::OnLinkNotification(int slot, uint16_t code) {
  if (code == kSyncEvent || code == kProfileEvent) {
    PostToUi([this] {
      // Runs on the UI thread, where timer 1002 is armed to fire after kMouseSyncDelayMs. Nothing
      // happens when there is no entry.
      if (entry_) entry_->ArmTimer(1002, kMouseSyncDelayMs);
    });
  } else if (code == kButtonEvent && slot == 0) {
    IgniteAllLeds();
  } else if (code >= kButtonEvent) {
    // A button event from any slot but 0 also lands here. Its high byte is 0x04, so SlotEvent
    // ignores it.
    SlotEvent(code);
  }
}

void CQuilletMouseDevice::SlotEvent(uint16_t code) {
  if (!commandChannel_.IsOpen()) return;
  const uint8_t high = static_cast<uint8_t>(code >> 8);
  // Only high bytes 0x10 and 0x11 are handled. The low nibble is the slot: 0x1005 sets slot 5 and
  // leaves the cache untouched.
  if (high != 0x10 && high != 0x11) return;
  activeSlot_ = static_cast<uint8_t>(code & 0xF);
  if (high == 0x11) {
    std::lock_guard lock(blockLock_);
    // For 0x11 the second nibble goes into byte 12 of the cached block. For example, 0x1123 sets
    // slot 3 and byte 12 to 2.
    blockCache_[12] = static_cast<uint8_t>((code >> 4) & 0xF);
  }
  // The pages belong to the UI thread.
  PostToUi([this] { RefreshPages(); });
}

void CQuilletMouseDevice::IgniteAllLeds() {
  // Does nothing unless the selected mode item is 6.
  if (GetLightSetting().SelectItem != 6) return;
  std::lock_guard lock(ledLock_);
  const size_t n = std::min(leds_.size(), keyStates_.size());
  // Limited to the LEDs that also have a key state. The random source is called under ledLock_,
  // like the rest of the effect state.
  IgniteMouseLeds(effects_, std::span<uint8_t>(keyStates_.data(), n), [this] { return random_(); });
  WakeLightThread();
}

std::array<uint8_t, kMaxLeds> CQuilletMouseDevice::KeyStates() const {
  std::lock_guard lock(ledLock_);
  return keyStates_;
}

void CQuilletMouseDevice::OnModeChanged() {
  StartRingEffect(effects_);
  // A new mode starts its ring effect afresh and puts every key state back to idle.
  keyStates_.fill(kKeyIdle);
}

void CQuilletMouseDevice::RunOwnEffect(LightEffect effect, const LightSetting& /*setting*/) {
  switch (effect) {
    case LightEffect::kOwnFirst:
      return MouseWave();
    case LightEffect::kOwnSecond:
      return MouseGroupRun();
    case LightEffect::kOwnThird:
      return MouseReactive();
    default:
      // Any other effect draws nothing here.
      return;
  }
}

// The light thread runs these under ledLock_.
void CQuilletMouseDevice::MouseWave() { tr527::MouseWave(GetLightSetting(), effects_, LedSpan()); }

void CQuilletMouseDevice::MouseGroupRun() {
  const LightSetting setting = GetLightSetting();
  // The phase is stepped before the LEDs are lit and the ring turned, so the group run draws from
  // the advanced state.
  effects_.phase = StepPhase(setting.Fx, 192, effects_.phase, 1);
  IgniteRingLeds();
  // The ring turns in direction 1 when Fx is non-zero and in direction 0 otherwise.
  RotateRing(setting.Fx != 0 ? 1 : 0);
  tr527::MouseGroupRun(setting, effects_, LedSpan());
}

void CQuilletMouseDevice::MouseReactive() {
  // The key-state span is cut to the LED count, as in IgniteAllLeds.
  const size_t n = std::min(leds_.size(), keyStates_.size());
  tr527::MouseReactive(GetLightSetting(), effects_, std::span<uint8_t>(keyStates_.data(), n),
                       LedSpan());
}

}  // namespace tr527
