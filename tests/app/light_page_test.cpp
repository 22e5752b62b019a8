// The lighting page in the main window against simulated devices: what the user changes on
// it reaches the device object, its document and the device's settings block; the layout
// follows the family and the mode; the same-mode button lights every connected device alike.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <set>

#include "app/light_page_controller.h"
#include "app/main_wnd.h"
#include "devices/connection_manager.h"
#include "devices/family_devices.h"
#include "link/hid_interfaces.h"
#include "link/virtual_bus.h"
#include "profiles/json_file.h"
#include "profiles/keyboard_profiledata.h"
#include "sim/simulator.h"
#include "support/qt_print.h"
#include "ui/control_factory.h"
#include "ui/controls/color_palette_ui.h"
#include "ui/controls/device_option_ui.h"
#include "ui/controls/light_control_ui.h"
#include "ui/skin_resources.h"

namespace tr527 {
namespace {

// Language store that reports the fixed id 1033 and accepts every write without keeping it, so
// each window in these tests starts with the same language and leaves nothing behind.
class NullStore : public LanguageStore {
 public:
  std::optional<int> ReadLanguageId() override { return 1033; }
  bool WriteLanguageId(int) override { return true; }
};

// Device objects of the main window, by catalogue row.
constexpr size_t kMouseRow = 0;
// Rows follow the order of the main window's device catalogue: mouse, keyboard, mousepad, headset.
constexpr size_t kKeyboardRow = 1;
constexpr size_t kPadRow = 2;
constexpr size_t kHeadsetRow = 3;

// Each test gets its own virtual bus, its own simulator and a fresh main window, all inside one
// temporary directory.
class LightPageTest : public ::testing::Test {
 protected:
  // Runs once for the suite: the custom controls and the skin must be registered before any window
  // parses its layout.
  static void SetUpTestSuite() {
    ui::RegisterCustomControls();
    ui::SkinResources::Instance().Load();
  }
  // Both environment variables must be set before the simulator and the window are built, so that
  // the link code finds this test's bus and profiles are written under the temporary folder.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    bus_ = (dir_.path() + "/bus").toStdString();
    ASSERT_TRUE(link::CreateVirtualBus(bus_));
    qputenv(link::kVirtualBusVariable, QByteArray::fromStdString(bus_));
    qputenv("XDG_DATA_HOME", (dir_.path() + "/data").toUtf8());
    sim_ = std::make_unique<sim::Simulator>(bus_);
    window_ = std::make_unique<CMainWnd>(&store_, true);
    ASSERT_TRUE(window_->Create("XML_MAIN", "root"));
    window_->show();
  }
  // The window goes first, then the simulator, then the variables, in reverse of how SetUp built
  // them.
  void TearDown() override {
    window_.reset();
    sim_.reset();
    qunsetenv(link::kVirtualBusVariable);
    qunsetenv("XDG_DATA_HOME");
  }

  // Plugs a simulated device over cable and returns the window's device object at that row.
  // Returns null if the plug fails, the row has no device, or the lighting thread has not started
  // within 5 seconds.
  CQuilletFamilyDevice* Started(sim::Family family, size_t row) {
    if (!sim_->Plug(family, sim::LinkChoice::kCable)) return nullptr;
    CQuilletFamilyDevice* d = window_->Devices()->Device(row);
    if (!d || !QTest::qWaitFor([&] { return d->LightThreadRunning(); }, 5000)) return nullptr;
    return d;
  }
  // Null when the window has no light-page controller or that controller has no page for this
  // device.
  ui::CLightControlUI* PageOf(CQuilletFamilyDevice& d) {
    return window_->LightPages() ? window_->LightPages()->PageOf(d) : nullptr;
  }
  // A page for a family whose device page is built elsewhere.
  ui::CLightControlUI* EmbedOwnPage(CQuilletFamilyDevice& d) {
    // Parented to the window, so the window's teardown also deletes this page.
    auto* page = new QWidget(window_.get());  // goes with the window
    auto* item = new QWidget(page);
    item->setObjectName("LightControlItem");
    (new QVBoxLayout(page))->addWidget(item);
    // The window receives a container whose vertical layout holds one child named
    // LightControlItem.
    return window_->EmbedLightPage(page, d);
  }
  // Builds the same notify message the UI layer would send and hands it to the window's Notify, so
  // the page is driven through the window's dispatch and not through a direct page call.
  void Send(QWidget* sender, const char* type, intptr_t wParam = 0) {
    ui::TNotifyUI msg;
    msg.sType = QString::fromLatin1(type);
    msg.pSender = sender;
    msg.senderName = sender->objectName();
    msg.wParam = wParam;
    window_->Notify(msg);
  }
  // The user picks item `index` of a list of the page.
  void Choose(ui::CLightControlUI& page, const char* list, int index) {
    // The combo is looked up by object name anywhere under the page. A missing name fails the test
    // and reports which list it was.
    auto* combo = page.findChild<QComboBox*>(list);
    ASSERT_NE(combo, nullptr) << list;
    // The visible selection is set first, then the item-select notification carries the same index
    // in wParam, matching the two effects of a real pick.
    combo->setCurrentIndex(index);
    Send(combo, ui::notify_type::kItemSelect, index);
  }
  // Returns the simulator's copy of the device's settings memory. Across these tests byte 1 holds
  // the lighting mode.
  std::vector<uint8_t> Block(sim::Family f) {
    return sim_->device(f).Bytes(sim::Memory::kSettings);
  }

  QTemporaryDir dir_;
  std::string bus_;
  NullStore store_;
  std::unique_ptr<sim::Simulator> sim_;
  std::unique_ptr<CMainWnd> window_;
};

// Mode 6 makes the RGB edits take effect. Each row types text, leaves the field, and then checks
// the clamped text, the device object, its document and the device's block. The block offsets show
// green at byte 6, red at 7 and blue at 8.
TEST_F(LightPageTest, ColourEditsAreLimitedAndReachTheKeyboard) {
  CQuilletFamilyDevice* keyboard = Started(sim::Family::kKeyboard, kKeyboardRow);
  ASSERT_NE(keyboard, nullptr);
  ui::CLightControlUI* page = PageOf(*keyboard);
  ASSERT_NE(page, nullptr);
  Choose(*page, "light_combo_modeSelect", 6);  // static: the colour is in use
  const struct {
    const char* edit;
    const char* typed;
    const char* shown;
    uint8_t LightSetting::*field;
    uint8_t value;
    size_t blockByte;
  } cases[] = {
      {"deng_edit_G", "300", "255", &LightSetting::Green, 255, 6},
      {"deng_edit_B", "", "0", &LightSetting::Blue, 0, 8},
      {"deng_edit_R", "17", "17", &LightSetting::Red, 17, 7},
  };
  // The cases run in order and share one page, so the last values stand at the end: R 17, G 255, B
  // 0. "300" is clamped to 255 and an empty field becomes 0.
  for (const auto& c : cases) {
    auto* edit = page->findChild<QLineEdit*>(c.edit);
    ASSERT_NE(edit, nullptr);
    edit->setText(c.typed);
    // Losing focus is what commits the typed text.
    Send(edit, ui::notify_type::kKillFocus);
    EXPECT_EQ(edit->text(), c.shown) << c.edit;
    EXPECT_EQ(keyboard->GetLightSetting().*c.field, c.value) << c.edit;
    EXPECT_EQ(keyboard->Document().GetLightInfo().*c.field, c.value) << c.edit;
    // The block is written asynchronously, so the check polls for up to 3 seconds. The size test
    // keeps the index inside the vector.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const auto b = Block(sim::Family::kKeyboard);
          return b.size() > c.blockByte && b[c.blockByte] == c.value;
        },
        3000))
        << c.edit;
  }
  // Packed as 0xFF, then red, green, blue: 17 = 0x11 and 255 = 0xFF give 0xFF11FF00.
  EXPECT_EQ(page->GetPaletteColour(), 0xFF11FF00u);
  EXPECT_EQ(page->GetColourSample(), 0xFF11FF00u);
}

// Mode 17 and mode 20 each show a different set of option groups. Each group's choice is checked
// on the device object and in the block.
TEST_F(LightPageTest, KeyboardModesShowTheirOwnControls) {
  CQuilletFamilyDevice* keyboard = Started(sim::Family::kKeyboard, kKeyboardRow);
  ASSERT_NE(keyboard, nullptr);
  ui::CLightControlUI* page = PageOf(*keyboard);
  ASSERT_NE(page, nullptr);
  // Uses visibility relative to the page, so the result does not depend on whether the page's
  // ancestors are shown.
  auto shown = [&](const char* name) {
    auto* w = page->findChild<QWidget*>(name);
    return w && w->isVisibleTo(page);
  };
  auto enabled = [&](const char* name) {
    auto* w = page->findChild<QWidget*>(name);
    return w && w->isEnabledTo(page);
  };
  // Mode 17 hides the speed row and the custom layout and shows the ZZCC sub-mode list.
  Choose(*page, "light_combo_modeSelect", 17);
  EXPECT_FALSE(shown("deng_speed_layout"));
  EXPECT_TRUE(shown("light_combo_ZZCCmodeSelectLayout"));
  EXPECT_FALSE(shown("lightcustom_layout"));
  Choose(*page, "light_combo_ZZCCmodeSelect", 2);
  EXPECT_EQ(keyboard->GetLightSetting().ZZCCLedMode, 2);
  // The block holds the main mode at byte 1 and the ZZCC sub-mode at byte 18.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const auto b = Block(sim::Family::kKeyboard);
        return b[1] == 17 && b[18] == 2;
      },
      3000));

  // Mode 20 shows the custom layout. Effect and speed are disabled and colour stays enabled.
  Choose(*page, "light_combo_modeSelect", 20);
  EXPECT_TRUE(shown("lightcustom_layout"));
  EXPECT_FALSE(shown("light_combo_ZZCCmodeSelectLayout"));
  EXPECT_FALSE(shown("deng_speed_layout"));
  EXPECT_FALSE(enabled("deng_fx_layout"));
  EXPECT_FALSE(enabled("deng_speed_layout"));
  EXPECT_TRUE(enabled("deng_color_layout"));
  // The keyboard's own colour group is shown once the mode is in use.
  EXPECT_EQ(page->GetSelectedGroup(),
            static_cast<CKeyboardProfiledata&>(keyboard->Document()).GetCustomGroupIndex());
  // The chosen custom group is stored at byte 25 of the block.
  Choose(*page, "light_combo_custommodeSelect", 3);
  EXPECT_EQ(keyboard->GetLightSetting().CustomGroup, 3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Block(sim::Family::kKeyboard)[25] == 3; }, 3000));
}

// The same-mode button shows on the mousepad's embedded page only once a second device is
// connected, and only for modes 1 to 4 and 8. It never shows on the mouse's page.
TEST_F(LightPageTest, SameModeButtonOnlyOnRingDevicesWithCompany) {
  CQuilletFamilyDevice* mouse = Started(sim::Family::kMouse, kMouseRow);
  ASSERT_NE(mouse, nullptr);
  // The pad's device object exists before the pad is plugged, so its page can be embedded while
  // only the mouse is connected.
  CQuilletFamilyDevice* pad = window_->Devices()->Device(kPadRow);
  ui::CLightControlUI* padPage = EmbedOwnPage(*pad);
  ui::CLightControlUI* mousePage = PageOf(*mouse);
  ASSERT_TRUE(padPage && mousePage);
  auto button = [](ui::CLightControlUI* p) {
    return p->findChild<QWidget*>("deng_same_mode")->isVisibleTo(p);
  };
  // Mode 2 is one where the button could show, so the hidden button is due to the missing second
  // device.
  padPage->SelectMode(2);
  EXPECT_FALSE(button(padPage));  // one device in the bar
  ASSERT_NE(Started(sim::Family::kMousepad, kPadRow), nullptr);
  // Availability arrives asynchronously after the pad connects.
  ASSERT_TRUE(QTest::qWaitFor([&] { return padPage->SameModeAvailable(); }, 3000));
  // Checks modes 0 to 10 on both pages. On the pad the expectation follows the listed modes; on
  // the mouse it is always hidden.
  for (int mode = 0; mode <= 10; ++mode) {
    padPage->SelectMode(mode);
    const bool wanted = (mode >= 1 && mode <= 4) || mode == 8;
    EXPECT_EQ(button(padPage), wanted) << mode;
    mousePage->SelectMode(mode);
    EXPECT_FALSE(button(mousePage)) << mode;
  }
}

// One click on the pad page's button copies the pad's breathing setting to all four connected
// devices. A second click with mode 0 changes nothing.
TEST_F(LightPageTest, SameModeLightsEveryConnectedDeviceAlike) {
  CQuilletFamilyDevice* keyboard = Started(sim::Family::kKeyboard, kKeyboardRow);
  CQuilletFamilyDevice* mouse = Started(sim::Family::kMouse, kMouseRow);
  CQuilletFamilyDevice* pad = Started(sim::Family::kMousepad, kPadRow);
  CQuilletFamilyDevice* headset = Started(sim::Family::kHeadset, kHeadsetRow);
  ASSERT_TRUE(keyboard && mouse && pad && headset);
  ui::CLightControlUI* padPage = EmbedOwnPage(*pad);
  ASSERT_NE(padPage, nullptr);
  // Starts from the pad's current setting so that fields the test does not set keep their device
  // values.
  LightSetting s = pad->GetLightSetting();
  s.SelectItem = 2;  // breathing
  s.Light = 3;
  s.Speed = 1;
  s.Fx = 1;
  s.MultiColor = 0;
  s.Red = 10;
  s.Green = 20;
  s.Blue = 30;
  pad->SetLightSetting(s);
  padPage->ShowLightSetting(s);
  // Cleared beforehand so that the membership check below proves the click set it.
  keyboard->CommandChannel().SetSyncLightingMember(false);
  Send(padPage->findChild<QWidget*>("deng_same_mode"), ui::notify_type::kClick);

  const struct {
    CQuilletFamilyDevice* device;
    sim::Family family;
    uint8_t mode;
    bool block;  // the family keeps the mode in a settings block
  } cases[] = {
      {keyboard, sim::Family::kKeyboard, 5, true},
      {mouse, sim::Family::kMouse, 2, true},
      {pad, sim::Family::kMousepad, 2, true},
      {headset, sim::Family::kHeadset, 2, false},
  };
  // The headset has no settings block, so it is checked only through its device object and its
  // page.
  for (const auto& c : cases) {
    const LightSetting got = c.device->GetLightSetting();
    EXPECT_EQ(got.SelectItem, c.mode);
    EXPECT_EQ(got.Light, 3);
    EXPECT_EQ(got.Speed, 1);
    EXPECT_EQ(got.Fx, 1);
    EXPECT_EQ(got.Red, 10);
    EXPECT_EQ(got.Green, 20);
    EXPECT_EQ(got.Blue, 30);
    EXPECT_TRUE(c.device->CommandChannel().SyncLightingMember());
    // Only devices that have their own page in the window are checked here.
    if (ui::CLightControlUI* page = PageOf(*c.device)) {
      EXPECT_EQ(page->GetSelectedMode(), c.mode);
    }
    if (c.block) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return Block(c.family)[1] == c.mode; }, 3000))
          << static_cast<int>(c.mode);
    }
  }
  // A mode outside the shared effects does nothing.
  s.SelectItem = 0;
  pad->SetLightSetting(s);
  Send(padPage->findChild<QWidget*>("deng_same_mode"), ui::notify_type::kClick);
  EXPECT_EQ(keyboard->GetLightSetting().SelectItem, 5);
}

// Mode 29 switches the colour tabs to the music tab. A preset click then replaces only the side
// that ColorTypeFlags selects.
TEST_F(LightPageTest, MusicColoursEditTheChosenSide) {
  CQuilletFamilyDevice* keyboard = Started(sim::Family::kKeyboard, kKeyboardRow);
  ASSERT_NE(keyboard, nullptr);
  ui::CLightControlUI* page = PageOf(*keyboard);
  ASSERT_NE(page, nullptr);
  Choose(*page, "light_combo_modeSelect", 29);
  auto* tabs = page->findChild<QStackedWidget*>("light_color_tablayout");
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->currentIndex(), 1);
  // Preset 4's colour is read from the page, so the expectations do not depend on what the palette
  // holds.
  const uint32_t preset = page->GetAudioColourOption(4);
  const struct {
    uint8_t type;  // 1: the foreground is edited
    uint8_t bk[3];
    uint8_t fg[3];
    uint8_t seven;
  } cases[] = {
      {0, {RedOf(preset), GreenOf(preset), BlueOf(preset)}, {5, 6, 7}, 1},
      {1, {1, 2, 3}, {RedOf(preset), GreenOf(preset), BlueOf(preset)}, 0},
  };
  // Each case resets both the device and the page to the same start, so the second case does not
  // inherit the first case's preset.
  for (const auto& c : cases) {
    const AudioLightSetting start{.AudioMode = 1,
                                  .BkColorR = 1,
                                  .BkColorG = 2,
                                  .BkColorB = 3,
                                  .FgColorR = 5,
                                  .FgColorG = 6,
                                  .FgColorB = 7,
                                  .SevenColorFlags = 1,
                                  .ColorTypeFlags = c.type};
    keyboard->SetAudioLightSetting(start);
    page->ShowAudioLightSetting(start);
    Send(page->findChild<QWidget*>("audiocolor_option_4"), ui::notify_type::kClick);
    // The result is read from the document, which shows the click is stored and not only shown.
    const AudioLightSetting a = keyboard->Document().GetAudioLightInfo();
    EXPECT_EQ((std::array{a.BkColorR, a.BkColorG, a.BkColorB}),
              (std::array{c.bk[0], c.bk[1], c.bk[2]}));
    EXPECT_EQ((std::array{a.FgColorR, a.FgColorG, a.FgColorB}),
              (std::array{c.fg[0], c.fg[1], c.fg[2]}));
    EXPECT_EQ(a.SevenColorFlags, c.seven);
    EXPECT_EQ(a.AudioMode, 1);
  }
  // The sample's colour is what "take sample" reads into the edited colour.
  page->ShowAudioColourSample(PackColour(16, 32, 48));
  // Passing true reads the sampled colour into the foreground here, as the result shows.
  const AudioLightSetting read = page->ReadAudioLightSetting(true);
  EXPECT_EQ((std::array{read.FgColorR, read.FgColorG, read.FgColorB}),
            (std::array<uint8_t, 3>{16, 32, 48}));
}

// The mode lists hold text ids: every family's modes show in the chosen language and follow
// a switch, with no id left untranslated in any language.
TEST_F(LightPageTest, ModeNamesFollowTheLanguage) {
  // The wave mode sits at index 1 on the keyboard's list and at index 0 on the other families'
  // lists.
  struct Family {
    sim::Family family;
    size_t row;
    int wave;  // index of the wave mode
    const char* english;
    const char* german;
  };
  const Family families[] = {
      {sim::Family::kKeyboard, kKeyboardRow, 1, "Wave", "Welle"},
      {sim::Family::kMouse, kMouseRow, 0, "Wave", "Welle"},
      {sim::Family::kMousepad, kPadRow, 0, "Wave", "Welle"},
      {sim::Family::kHeadset, kHeadsetRow, 0, "Wave", "Welle"},
  };
  std::vector<QComboBox*> lists;
  for (const Family& f : families) {
    CQuilletFamilyDevice* d = Started(f.family, f.row);
    ASSERT_NE(d, nullptr);
    ui::CLightControlUI* page = PageOf(*d);
    // Families without a page of their own in the window get an embedded one.
    if (!page) page = EmbedOwnPage(*d);
    ASSERT_NE(page, nullptr);
    // Fills the mode lists before their text is checked.
    d->RefreshPages();
    auto* list = page->findChild<QComboBox*>("light_combo_modeSelect");
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->count(), f.wave);
    lists.push_back(list);
  }
  constexpr int kEnglish = 1;
  constexpr int kGerman = 5;
  LanguageController& languages = window_->Languages();
  // German is applied first and English last, so the English check also proves that switching back
  // works.
  for (int language : {kGerman, kEnglish}) {
    languages.ApplyLanguage(language);
    for (size_t i = 0; i < lists.size(); ++i)
      EXPECT_EQ(lists[i]->itemText(families[i].wave),
                language == kGerman ? families[i].german : families[i].english)
          << i;
  }
  // Any item text still starting with the id prefix means that id has no translation in that
  // language. Ids 0 to 15 are all applied.
  for (int language = 0; language < 16; ++language) {
    languages.ApplyLanguage(language);
    for (QComboBox* list : lists)
      for (int item = 0; item < list->count(); ++item)
        EXPECT_FALSE(list->itemText(item).startsWith("light_mode_"))
            << language << " " << list->itemText(item).toStdString();
  }
}

// After the same-mode button one effect drives every member: the headset, whose LEDs the
// host streams, shows the shared colour; every member's LEDs (its preview) hold the same
// colour; a breathing effect keeps changing; the bar marks the members, and clearing a
// member's synchro option gives it its own lighting back.
TEST_F(LightPageTest, SynchronisedLightingDrivesEveryMember) {
  // Static mode 3 must give the same colour on every member, as the device's LED view and as what
  // reached the headset. Breathing mode 2 must change brightness over time.
  CQuilletFamilyDevice* keyboard = Started(sim::Family::kKeyboard, kKeyboardRow);
  CQuilletFamilyDevice* mouse = Started(sim::Family::kMouse, kMouseRow);
  CQuilletFamilyDevice* pad = Started(sim::Family::kMousepad, kPadRow);
  CQuilletFamilyDevice* headset = Started(sim::Family::kHeadset, kHeadsetRow);
  ASSERT_TRUE(keyboard && mouse && pad && headset);
  ui::CLightControlUI* padPage = PageOf(*pad) ? PageOf(*pad) : EmbedOwnPage(*pad);
  ASSERT_NE(padPage, nullptr);
  const std::vector<CQuilletFamilyDevice*> members = {keyboard, mouse, pad, headset};
  // Sets the shared effect on the pad and clicks the button. Light level 3 shows up as LED
  // brightness 150 in the expected colours.
  auto share = [&](uint8_t mode) {
    LightSetting s = pad->GetLightSetting();
    s.SelectItem = mode;
    s.Light = 3;  // level 150
    s.Speed = 4;
    s.MultiColor = 0;
    s.Red = 200;
    s.Green = 100;
    s.Blue = 40;
    pad->SetLightSetting(s);
    padPage->ShowLightSetting(s);
    Send(padPage->findChild<QWidget*>("deng_same_mode"), ui::notify_type::kClick);
  };
  // An empty LED list counts as not lit, so a device that has not reported yet cannot pass by
  // default.
  auto allLit = [](CQuilletFamilyDevice* d, LedColour c) {
    const auto leds = d->Leds();
    return !leds.empty() &&
           std::all_of(leds.begin(), leds.end(), [&](const LedColour& l) { return l == c; });
  };
  share(3);  // static
  const LedColour shared{200, 100, 40, 150};
  for (CQuilletFamilyDevice* d : members) {
    EXPECT_TRUE(d->CommandChannel().SyncLightingMember());
    EXPECT_TRUE(QTest::qWaitFor([&] { return allLit(d, shared); }, 3000)) << d->GetKind();
  }
  // What the headset received: colour × brightness >> 8 on its ring LEDs.
  const sim::LedRgb streamed{200 * 150 >> 8, 100 * 150 >> 8, 40 * 150 >> 8};
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const sim::HeadsetLeds leds = sim_->device(sim::Family::kHeadset).HeadsetLedColours(0);
        // Checks only ring indices 1 to 12 of the headset's LEDs.
        return std::all_of(leds.begin() + 1, leds.begin() + 13,
                           [&](const sim::LedRgb& l) { return l == streamed; });
      },
      3000));

  share(2);  // breathing: the shared colour keeps changing, the same on every member
  // Brightness values read from the headset's first LED are collected. Four distinct ones within 3
  // seconds show that the effect is running.
  std::set<uint8_t> brightness;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        brightness.insert(headset->Leds()[0].brightness);
        return brightness.size() >= 4;
      },
      3000));
  // Breathing varies brightness only, so red stays 200 on every member.
  for (CQuilletFamilyDevice* d : members) EXPECT_EQ(d->Leds()[0].red, 200) << d->GetKind();

  // The bar marks the members; clearing the headset's option lets it go its own way.
  std::map<int, ui::CDeviceOptionUI*> entries;
  // Bar entries are keyed by their entryIndex property, which matches the device rows.
  for (auto* e : window_->findChildren<ui::CDeviceOptionUI*>())
    entries[e->property("entryIndex").toInt()] = e;
  for (size_t row : {kMouseRow, kKeyboardRow, kPadRow, kHeadsetRow}) {
    ASSERT_TRUE(entries.count(static_cast<int>(row)));
    EXPECT_TRUE(entries[static_cast<int>(row)]->IsSynchro()) << row;
  }
  auto* option =
      entries[static_cast<int>(kHeadsetRow)]->findChild<QAbstractButton*>("synchro_device_select");
  ASSERT_NE(option, nullptr);
  // Unchecking affects only the headset's membership; the pad stays a member.
  option->setChecked(false);
  EXPECT_FALSE(headset->CommandChannel().SyncLightingMember());
  EXPECT_TRUE(pad->CommandChannel().SyncLightingMember());
  // Choosing it again brings it back with the shared values.
  LightSetting own = headset->GetLightSetting();
  own.SelectItem = 3;
  own.Red = 1;
  headset->SetLightSetting(own);
  option->setChecked(true);
  EXPECT_TRUE(headset->CommandChannel().SyncLightingMember());
  // On rejoining, the shared mode 2 and red 200 replace the headset's own 3 and 1.
  EXPECT_EQ(headset->GetLightSetting().SelectItem, 2);
  EXPECT_EQ(headset->GetLightSetting().Red, 200);
  // A change on a member's own page takes it out, and its option follows.
  ui::CLightControlUI* keyboardPage = PageOf(*keyboard);
  ASSERT_NE(keyboardPage, nullptr);
  // Picking a mode on the keyboard's own page ends its membership, and its bar entry updates as
  // well.
  Choose(*keyboardPage, "light_combo_modeSelect", 6);
  EXPECT_FALSE(keyboard->CommandChannel().SyncLightingMember());
  EXPECT_FALSE(entries[static_cast<int>(kKeyboardRow)]->IsSynchro());
}

// A mode and a colour chosen on the page are in the profile file when the application
// goes, and the next start on the same user folder shows them on the page and the device.
TEST_F(LightPageTest, ALightingChangeOutlivesARestart) {
  // Mode 6 and red 77 are set through the page and reach the profile file. A new window on the
  // same data folder and the still-plugged simulator then restores them.
  CQuilletFamilyDevice* keyboard = Started(sim::Family::kKeyboard, kKeyboardRow);
  ASSERT_NE(keyboard, nullptr);
  ui::CLightControlUI* page = PageOf(*keyboard);
  ASSERT_NE(page, nullptr);
  Choose(*page, "light_combo_modeSelect", 6);  // static
  auto* red = page->findChild<QLineEdit*>("deng_edit_R");
  ASSERT_NE(red, nullptr);
  red->setText("77");
  Send(red, ui::notify_type::kKillFocus);
  // The path is taken now, while the window that owns the document still exists.
  const std::string file = keyboard->Document().GetProfilePath();
  ASSERT_FALSE(file.empty());
  // Waits until the device's block shows the change (mode at byte 1, red at byte 7) before the
  // window goes.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto b = Block(sim::Family::kKeyboard);
        return b.size() > 7 && b[1] == 6 && b[7] == 77;
      },
      3000));

  // Only the window is destroyed; the simulator and bus stay, so the device remains connected for
  // the next window.
  window_.reset();  // the application ends; the keyboard stays plugged
  // The first device entry's LightInfo in the file holds what was chosen on the page.
  const Json::Value light = ReadJsonDocument(file)["Device"][0]["LightInfo"];
  EXPECT_EQ(light["SelectItem"].asInt(), 6);
  EXPECT_EQ(light["Red"].asInt(), 77);

  window_ = std::make_unique<CMainWnd>(&store_, true);
  ASSERT_TRUE(window_->Create("XML_MAIN", "root"));
  window_->show();
  // The new window reuses the same row and must load the same profile file.
  keyboard = window_->Devices()->Device(kKeyboardRow);
  ASSERT_NE(keyboard, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard->LightThreadRunning(); }, 5000));
  EXPECT_EQ(keyboard->Document().GetProfilePath(), file);
  EXPECT_EQ(keyboard->GetLightSetting().SelectItem, 6);
  EXPECT_EQ(keyboard->GetLightSetting().Red, 77);
  page = PageOf(*keyboard);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetSelectedMode(), 6);
  // Column 0 of the colour text is the red value.
  EXPECT_EQ(page->GetColourText(0), "77");
}

// The hidden test sliders show their value on their labels and change no lighting.
TEST_F(LightPageTest, TestSlidersShowTheirValue) {
  // Each hidden test slider writes "letter value" to its label. The keyboard's light setting stays
  // exactly as before.
  CQuilletFamilyDevice* keyboard = Started(sim::Family::kKeyboard, kKeyboardRow);
  ASSERT_NE(keyboard, nullptr);
  ui::CLightControlUI* page = PageOf(*keyboard);
  ASSERT_NE(page, nullptr);
  const LightSetting before = keyboard->GetLightSetting();
  const struct {
    const char* slider;
    const char* label;
    int value;
    const char* shown;
  } rows[] = {{"R_light_slider", "R_light_label", 0, "R 0"},
              {"G_light_slider", "G_light_label", 77, "G 77"},
              {"B_light_slider", "B_light_label", 255, "B 255"}};
  for (const auto& r : rows) {
    auto* slider = page->findChild<QSlider*>(r.slider);
    auto* label = page->findChild<QLabel*>(r.label);
    ASSERT_TRUE(slider && label) << r.slider;
    EXPECT_FALSE(slider->isVisibleTo(page)) << r.slider;
    // The label is reset first, so a matching text proves the value-changed handler wrote it.
    label->setText("-");
    slider->setValue(r.value);
    Send(slider, ui::notify_type::kValueChanged, r.value);
    EXPECT_EQ(label->text(), r.shown);
  }
  // Compares the whole setting, so any field changed by the slider handlers would fail here.
  EXPECT_EQ(keyboard->GetLightSetting(), before);
}

}  // namespace
}  // namespace tr527
