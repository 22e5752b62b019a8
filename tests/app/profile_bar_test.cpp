// The profile bars in the main window against simulated devices: a profile switch reaches
// the device, a change is in the profile file after a restart, deleting the profile in use
// moves device, selector and list together, reset asks before anything is deleted, and an
// import of another family's profile is refused.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>

#include "app/main_wnd.h"
#include "app/msg_wnd.h"
#include "app/music_lighting.h"
#include "app/profile_bars.h"
#include "base/environment_paths.h"
#include "devices/connection_manager.h"
#include "link/hid_interfaces.h"
#include "link/virtual_bus.h"
#include "profiles/json_file.h"
#include "profiles/profile_list.h"
#include "profiles/profile_paths.h"
#include "sim/simulator.h"
#include "support/qt_print.h"
#include "ui/control_factory.h"
#include "ui/file_dialogs.h"
#include "ui/skin_resources.h"
#include "ui/text_catalogue.h"

namespace tr527 {
namespace {

// Always reports language 1033 and accepts every write without keeping it.
class NullStore : public LanguageStore {
 public:
  std::optional<int> ReadLanguageId() override { return 1033; }
  bool WriteLanguageId(int) override { return true; }
};

// Both dialogs return `answer`, so a test decides which path the user picks by setting it before
// the click.
class FakeDialogs : public ui::FileDialogs {
 public:
  std::optional<QString> answer;
  std::optional<QString> OpenFile(QWidget*, const ui::OpenFileRequest&) override { return answer; }
  std::optional<QString> SaveFile(QWidget*, const ui::OpenFileRequest&) override { return answer; }
};

// Answers message boxes in order (true: confirm) and records their texts.
class BoxAnswers {
 public:
  // Every 20 ms, handles at most one visible message box: records its text (empty if it has no
  // label) and takes the next answer. When the answers run out it declines. If the wanted button
  // is missing or hidden, it clicks confirm_btn instead. Modal boxes run their own event loop, so
  // the timer still fires while one is open.
  BoxAnswers() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<CMsgWnd*>(w);
        if (!box || !box->isVisible()) continue;
        auto* text = box->FindControl<QLabel>("MessageText");
        seen.push_back(text ? text->text() : QString());
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty()) answers.pop_front();
        auto* button = box->FindControl<QPushButton>(yes ? "confirm_btn" : "cancel_btn");
        if (!button || button->isHidden()) button = box->FindControl<QPushButton>("confirm_btn");
        if (button) button->click();
        return;
      }
    });
    timer_.start(20);
  }
  std::deque<bool> answers;
  std::vector<QString> seen;

 private:
  QTimer timer_;
};

// Looks up catalogue text by id, so expected messages match whichever language is loaded.
QString Text(const char* id) { return ui::TextCatalogue::Instance().Text(QLatin1String(id)); }

class ProfileBarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::RegisterCustomControls();
    ui::SkinResources::Instance().Load();
  }
  // Profile and data files go under the temporary folder through XDG_DATA_HOME. The simulator and
  // the window reach devices through the virtual bus file named in the environment. The fake
  // dialogs are installed before the window is created.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    bus_ = (dir_.path() + "/bus").toStdString();
    ASSERT_TRUE(link::CreateVirtualBus(bus_));
    qputenv(link::kVirtualBusVariable, QByteArray::fromStdString(bus_));
    qputenv("XDG_DATA_HOME", (dir_.path() + "/data").toUtf8());
    ui::FileDialogs::SetCurrent(&dialogs_);
    sim_ = std::make_unique<sim::Simulator>(bus_);
    Start();
  }
  void TearDown() override {
    // The window goes before the simulator it talks to; then the dialogs and the environment are
    // cleared.
    window_.reset();
    sim_.reset();
    ui::FileDialogs::SetCurrent(nullptr);
    qunsetenv(link::kVirtualBusVariable);
    qunsetenv("XDG_DATA_HOME");
  }
  // Destroys any old window before building a new one from the files on disk; a second call acts
  // as a restart of the program.
  void Start() {
    window_.reset();
    window_ = std::make_unique<CMainWnd>(&store_, true);
    ASSERT_TRUE(window_->Create("XML_MAIN", "root"));
    window_->show();
  }
  // The device at index 1, which these tests drive as the keyboard.
  CQuilletFamilyDevice* Keyboard() { return window_->Devices()->Device(1); }
  ui::CDeviceProfileUI* Bar(CQuilletFamilyDevice* d) { return window_->Profiles()->BarOf(d); }
  void PlugKeyboard() {
    ASSERT_TRUE(sim_->Plug(sim::Family::kKeyboard, sim::LinkChoice::kCable));
    // Plugs in a simulated keyboard by cable and waits up to 5000 ms for its light thread to run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Keyboard()->LightThreadRunning(); }, 5000));
  }
  void Click(ui::CDeviceProfileUI* bar, const char* name) {
    auto* b = bar->findChild<QAbstractButton*>(QLatin1String(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
  }
  // The user picks entry `index` in the bar's selector.
  static void Choose(ui::CDeviceProfileUI* bar, int index) {
    auto* combo = bar->findChild<QComboBox*>("device_profile_combo");
    // setCurrentIndex does not emit activated, so the signal is emitted by hand as a user's pick
    // would emit it.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  static Json::Value ListFile(const CQuilletFamilyDevice* d) {
    return ReadJsonDocument(GetUserFolder(d->GetDeviceFolder()) + kProfileListFile);
  }

  QTemporaryDir dir_;
  std::string bus_;
  NullStore store_;
  FakeDialogs dialogs_;
  std::unique_ptr<sim::Simulator> sim_;
  std::unique_ptr<CMainWnd> window_;
};

// For every device present: its bar exists, its profile id is set and equals the bar's, the first
// profile file exists, and the selector shows "profile1".
TEST_F(ProfileBarTest, EveryDeviceStartsOnAUserProfileOfItsOwn) {
  for (size_t i = 0; i < kDefinitionCount; ++i) {
    CQuilletFamilyDevice* d = window_->Devices()->Device(i);
    if (!d) continue;
    ui::CDeviceProfileUI* bar = Bar(d);
    ASSERT_NE(bar, nullptr) << d->GetDeviceFolder();
    EXPECT_FALSE(d->GetProfileId().empty());
    EXPECT_EQ(d->GetProfileId(), bar->GetCurrentProfileId());
    EXPECT_TRUE(std::filesystem::exists(bar->GetProfilePathAt(0)));
    EXPECT_EQ(bar->findChild<QComboBox*>("device_profile_combo")->currentText(), "profile1");
  }
}

TEST_F(ProfileBarTest, ASwitchReachesTheDeviceAndAChangeSurvivesARestart) {
  PlugKeyboard();
  CQuilletFamilyDevice* keyboard = Keyboard();
  ui::CDeviceProfileUI* bar = Bar(keyboard);
  // The new profile sits at index 1.
  ASSERT_EQ(bar->CreateProfile(), ProfileResult::kDone);
  // The second profile polls at 1000 Hz.
  Json::Value second = ReadJsonDocument(bar->GetProfilePathAt(1));
  second["Device"][0]["SystemStages"]["PollingRate"] = 3;
  ASSERT_TRUE(WriteJsonDocument(bar->GetProfilePathAt(1), second));
  sim::SimDevice& device = sim_->device(sim::Family::kKeyboard);
  // Byte 22 of the simulated settings must not already be 3; otherwise the wait below would prove
  // nothing about the switch.
  ASSERT_NE(device.Bytes(sim::Memory::kSettings)[22], 3);

  Choose(bar, 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return device.Bytes(sim::Memory::kSettings)[22] == 3; }, 3000));
  const std::string id = bar->GetCurrentProfileId();
  EXPECT_EQ(keyboard->GetProfileId(), id);
  // The list file records the choice as profileselect 1.
  EXPECT_EQ(ListFile(keyboard)["profileselect"].asInt(), 1);

  // A choice on the page is saved in that profile's file and is there after a restart.
  auto* page = window_->FindControl<QWidget>("keyboarddevice");
  ASSERT_NE(page, nullptr);
  page->findChild<QAbstractButton*>("polling_rate_option_1")->click();
  // Picking option 1 on the page sets byte 22 to 1, and the value must be in profile 1's file when
  // the window is built again.
  EXPECT_TRUE(QTest::qWaitFor([&] { return device.Bytes(sim::Memory::kSettings)[22] == 1; }, 3000));
  Start();
  keyboard = Keyboard();
  EXPECT_EQ(keyboard->GetProfileId(), id);
  EXPECT_EQ(Bar(keyboard)->GetSelectedIndex(), 1);
  const Json::Value saved = ReadJsonDocument(Bar(keyboard)->GetProfilePathAt(1));
  EXPECT_EQ(saved["Device"][0]["SystemStages"]["PollingRate"].asInt(), 1);
  EXPECT_EQ(saved["profileUUID"].asString(), id);
}

TEST_F(ProfileBarTest, AKeyTableTheKeyboardRefusesOnASwitchIsTold) {
  PlugKeyboard();
  ui::CDeviceProfileUI* bar = Bar(Keyboard());
  ASSERT_EQ(bar->CreateProfile(), ProfileResult::kDone);
  BoxAnswers boxes;
  // A rejection fault in the simulated keyboard makes the switch fail on the device side. The user
  // sees message_text_7, and device and bar still agree on the profile id.
  sim_->device(sim::Family::kKeyboard).AddFault({sim::FaultKind::kRejected, 1, 0x09, 0});
  Choose(bar, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.seen.empty(); }, 3000));
  EXPECT_EQ(boxes.seen[0], Text("message_text_7"));
  EXPECT_EQ(Keyboard()->GetProfileId(), bar->GetCurrentProfileId());
}

// A reset sends the keys again as a switch does, with the same notice when the keyboard refuses.
TEST_F(ProfileBarTest, AResetUploadsTheKeysAgain) {
  // The reset is confirmed at the message_text_22 prompt. The rejected upload then shows
  // message_text_7 as the second box.
  PlugKeyboard();
  ui::CDeviceProfileUI* bar = Bar(Keyboard());
  BoxAnswers boxes;
  boxes.answers = {true};
  sim_->device(sim::Family::kKeyboard).AddFault({sim::FaultKind::kRejected, 1, 0x09, 0});
  Click(bar, "device_reset_btn");
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.seen.size() >= 2; }, 3000));
  EXPECT_EQ(boxes.seen[0], Text("message_text_22"));
  EXPECT_EQ(boxes.seen[1], Text("message_text_7"));
}

TEST_F(ProfileBarTest, AfterTheKeyboardReportsAProfileChangeTheBarShowsTheProfileInUse) {
  PlugKeyboard();
  CQuilletFamilyDevice* keyboard = Keyboard();
  ui::CDeviceProfileUI* bar = Bar(keyboard);
  ASSERT_EQ(bar->CreateProfile(), ProfileResult::kDone);
  auto* combo = bar->findChild<QComboBox*>("device_profile_combo");
  // The selector has wandered off and the list was renamed elsewhere.
  combo->setCurrentIndex(1);
  Json::Value list = ListFile(keyboard);
  list["profilelist"][0]["profilename"] = "renamed";
  ASSERT_TRUE(
      WriteJsonDocument(GetUserFolder(keyboard->GetDeviceFolder()) + kProfileListFile, list));
  sim_->device(sim::Family::kKeyboard).Notify(0x402);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return combo->currentIndex() == 0 && combo->currentText() == "renamed"; }, 3000));
  EXPECT_EQ(bar->GetCurrentProfileId(), keyboard->GetProfileId());
}

TEST_F(ProfileBarTest, DeletingTheProfileInUseMovesDeviceSelectorAndListTogether) {
  CQuilletFamilyDevice* keyboard = Keyboard();
  ui::CDeviceProfileUI* bar = Bar(keyboard);
  // Creates two profiles, making three (indices 0 to 2), then uses the last one and waits until
  // device and bar agree on it.
  bar->CreateProfile();
  bar->CreateProfile();
  Choose(bar, 2);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return keyboard->GetProfileId() == bar->GetCurrentProfileId() &&
               bar->GetSelectedIndex() == 2;
      },
      3000));
  const std::string gone = bar->GetProfilePathAt(2);
  BoxAnswers boxes;
  // The first delete is declined and the second confirmed. The boxes are answered inside each
  // click, so both texts are recorded once the clicks return.
  boxes.answers = {false, true};
  Click(bar, "device_sub_btn");  // declined: nothing changes
  EXPECT_EQ(bar->GetProfileCount(), 3);
  Click(bar, "device_sub_btn");
  ASSERT_EQ(boxes.seen.size(), 2u);
  EXPECT_EQ(boxes.seen[1], Text("message_text_29"));
  EXPECT_EQ(bar->GetProfileCount(), 2);
  // Deleting index 2 moves the selection to index 1; the list file, the device and the bar all
  // follow, and the deleted profile's file is removed.
  EXPECT_EQ(bar->GetSelectedIndex(), 1);
  EXPECT_EQ(ListFile(keyboard)["profileselect"].asInt(), 1);
  EXPECT_EQ(keyboard->GetProfileId(), bar->GetCurrentProfileId());
  EXPECT_EQ(keyboard->GetProfileId(),
            ListFile(keyboard)["profilelist"][1]["profileUUID"].asString());
  EXPECT_FALSE(std::filesystem::exists(gone));
}

TEST_F(ProfileBarTest, ResetAsksBeforeThePaletteIsDeleted) {
  CQuilletFamilyDevice* keyboard = Keyboard();
  ui::CDeviceProfileUI* bar = Bar(keyboard);
  // Before the reset: a palette file exists, profile 0's Red is 201 and the music styles are the
  // user's own, so a declined reset can be shown to keep all three.
  const std::string palette = UserDataFolder() + kPaletteFile;
  ASSERT_TRUE(WriteJsonDocument(palette, Json::Value(Json::objectValue)));
  Json::Value p = ReadJsonDocument(bar->GetProfilePathAt(0));
  p["Device"][0]["LightInfo"]["Red"] = 201;
  ASSERT_TRUE(WriteJsonDocument(bar->GetProfilePathAt(0), p));
  // The user's music styles, which a reset also takes back to the factory's.
  MusicLighting* music = window_->Music();
  ASSERT_NE(music, nullptr);
  const AudioStyleSet factoryStyles = music->ReadAudioStyles();
  AudioStyleSet mine = factoryStyles;
  mine.names[0] = "mine";
  mine.levels[0] = {9, 0, 9};
  music->StoreAudioStyles(mine);
  ASSERT_TRUE(music->SaveAudioFile());
  const std::string styleFile = UserDataFolder() + kAudioStyleFile;

  BoxAnswers boxes;
  boxes.answers = {false};
  Click(bar, "device_reset_btn");
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0], Text("message_text_22"));
  EXPECT_TRUE(std::filesystem::exists(palette));
  EXPECT_EQ(ReadJsonDocument(bar->GetProfilePathAt(0))["Device"][0]["LightInfo"]["Red"].asInt(),
            201);
  EXPECT_EQ(music->ReadAudioStyles(), mine);

  // A confirmed reset deletes the palette, restores the factory LightInfo in the file and on the
  // device, and returns the music styles and their file to the defaults.
  boxes.answers = {true};
  Click(bar, "device_reset_btn");
  EXPECT_FALSE(std::filesystem::exists(palette));
  const Json::Value factory = ReadJsonDocument(GetFactoryProfilePath("keyboard"));
  EXPECT_EQ(ReadJsonDocument(bar->GetProfilePathAt(0))["Device"][0]["LightInfo"],
            factory["Device"][0]["LightInfo"]);
  EXPECT_EQ(keyboard->GetLightSetting().Red, factory["Device"][0]["LightInfo"]["Red"].asInt());
  EXPECT_EQ(music->ReadAudioStyles(), factoryStyles);
  EXPECT_EQ(ReadJsonDocument(styleFile), ReadJsonDocument(DefaultDataFolder() + kAudioStyleFile));
}

TEST_F(ProfileBarTest, ImportAndExportThroughTheDialogs) {
  CQuilletFamilyDevice* keyboard = Keyboard();
  ui::CDeviceProfileUI* bar = Bar(keyboard);
  BoxAnswers boxes;
  // Another family's profile is refused with a word, and nothing changes.
  const std::string mouse = (dir_.path() + "/mouse.json").toStdString();
  // A mouse profile, renamed so its name and id differ from anything on the keyboard.
  Json::Value m = ReadJsonDocument(GetFactoryProfilePath("mouse"));
  m["profilename"] = "m";
  m["profileUUID"] = "m";
  ASSERT_TRUE(WriteJsonDocument(mouse, m));
  dialogs_.answer = QString::fromStdString(mouse);
  Click(bar, "device_import_btn");
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0], Text("profile_import_refused"));
  // The refusal leaves the bar with its single profile.
  EXPECT_EQ(bar->GetProfileCount(), 1);

  // What is exported imports again, under the file's name.
  const QString exported = dir_.path() + "/mine.json";
  dialogs_.answer = exported;
  Click(bar, "device_export_btn");
  Click(bar, "device_import_btn");
  // Export and re-import add no new message box. The imported entry takes its name "mine" from the
  // file name, and the selection stays on the profile in use.
  EXPECT_EQ(boxes.seen.size(), 1u);
  ASSERT_EQ(bar->GetProfileCount(), 2);
  EXPECT_EQ(bar->findChild<QComboBox*>("device_profile_combo")->itemText(1), "mine");
  EXPECT_EQ(bar->GetSelectedIndex(), 0);  // the profile in use stays selected
}

TEST(FunctionTabs, EachFamilyShowsItsOwnTabs) {
  const char* names[] = {"deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
                         "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};
  // Eight checkable buttons named like the main window's function tabs.
  QWidget root;
  auto* layout = new QHBoxLayout(&root);
  for (const char* n : names) {
    auto* tab = new QPushButton(&root);
    tab->setObjectName(n);
    tab->setCheckable(true);
    layout->addWidget(tab);
  }
  struct Row {
    int kind;
    const char* shown;  // one flag per tab, in the order above
  } rows[] = {{1, "11110000"}, {2, "11111000"}, {3, "10000000"}, {7, "10000111"}};
  // Each row after another family's, as when the user moves along the device bar.
  for (const Row& r : rows) {
    // The rows run one after another, so each one also checks that tabs shown for the previous
    // kind are hidden again.
    ui::ShowFunctionTabsFor(&root, r.kind);
    std::string got;
    for (const char* n : names) got += root.findChild<QWidget*>(n)->isVisibleTo(&root) ? '1' : '0';
    EXPECT_EQ(got, r.shown) << "kind " << r.kind;
  }
  // Page 2 checks the third tab, macro_Op_tab, and unchecks the first.
  ui::SelectPageTab(&root, 2);
  EXPECT_TRUE(root.findChild<QPushButton*>("macro_Op_tab")->isChecked());
  EXPECT_FALSE(root.findChild<QPushButton*>("deng_Op_tab")->isChecked());
}

}  // namespace
}  // namespace tr527
