// The key page on the keyboard's and the mouse's pages: a key chosen, its function changed
// through the page's controls, stored at once and written to the simulated device.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/main_wnd.h"
#include "devices/connection_manager.h"
#include "link/hid_interfaces.h"
#include "link/virtual_bus.h"
#include "macros/device_images.h"
#include "macros/macro_library.h"
#include "sim/simulator.h"
#include "ui/control_factory.h"
#include "ui/skin_resources.h"
#include "ui/text_catalogue.h"

namespace tr527 {
namespace {

class NullStore : public LanguageStore {
 public:
  std::optional<int> ReadLanguageId() override { return 1033; }
  bool WriteLanguageId(int) override { return true; }
};

class KeySetPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::RegisterCustomControls();
    ui::SkinResources::Instance().Load();
  }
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
  void TearDown() override {
    window_.reset();
    sim_.reset();
    qunsetenv(link::kVirtualBusVariable);
    qunsetenv("XDG_DATA_HOME");
  }
  // The device of that family once its start ran and its page is the current one.
  CQuilletFamilyDevice* Start(sim::Family family, size_t index, const char* pageName) {
    EXPECT_TRUE(sim_->Plug(family, sim::LinkChoice::kCable));
    CQuilletFamilyDevice* d = window_->Devices()->Device(index);
    EXPECT_NE(d, nullptr);
    if (!d) return nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return d->LightThreadRunning(); }, 5000));
    window_->Devices()->SelectEntry(static_cast<int>(index));
    auto* pages = window_->FindControl<QStackedWidget>("function_pages");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return pages->currentWidget()->objectName() == QLatin1String(pageName); }, 3000));
    page_ = pages->currentWidget();
    if (auto* tab = window_->FindControl<QAbstractButton>("key_Op_tab")) tab->click();
    return d;
  }
  template <typename T>
  T* Control(const char* name) {
    auto* w = page_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void Choose(const char* combo, int index) {
    auto* c = Control<QComboBox>(combo);
    c->setCurrentIndex(index);
    emit c->activated(index);
  }
  void ChooseKind(int kind) {
    auto* c = Control<QComboBox>("keyset_function_combo");
    Choose("keyset_function_combo", c->findData(kind));
  }
  void Edit(const char* name, const char* text) {
    auto* e = Control<QLineEdit>(name);
    e->setText(QString::fromLatin1(text));
    emit e->editingFinished();
  }
  // Writes to the device and waits until the slot of `key` holds `want`.
  bool UploadAndWait(CQuilletFamilyDevice& d, sim::Family family, int key,
                     std::vector<uint8_t> want) {
    Control<QPushButton>("key_butt_prosave")->click();
    int slot = -1;
    for (const auto& [k, s] : d.KeySlotList())
      if (k == key) slot = s;
    if (slot < 0) return false;
    return QTest::qWaitFor(
        [&] {
          const auto t = sim_->device(family).Bytes(sim::Memory::kKeyTable);
          return std::vector<uint8_t>(t.begin() + 3 * slot, t.begin() + 3 * slot + 3) == want &&
                 !d.UploadRunning();
        },
        5000);
  }
  void Shot(const char* name) {
    // For looking at the page by hand: TR527_SCREENSHOT_DIR=/some/folder.
    const QByteArray dir = qgetenv("TR527_SCREENSHOT_DIR");
    if (!dir.isEmpty()) window_->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
  }

  QTemporaryDir dir_;
  std::string bus_;
  NullStore store_;
  std::unique_ptr<sim::Simulator> sim_;
  std::unique_ptr<CMainWnd> window_;
  QWidget* page_ = nullptr;
};

TEST_F(KeySetPageTest, KeyboardKeyRemappedAndWritten) {
  CQuilletFamilyDevice* kb = Start(sim::Family::kKeyboard, 1, "keyboarddevice");
  ASSERT_NE(kb, nullptr);
  // A macro for the macro kind.
  macros::MacroLibrary lib(kb->MacroFolder());
  lib.Load();
  ASSERT_EQ(lib.Add(), macros::LibraryResult::kOk);
  ASSERT_EQ(lib.SaveEvents(0, {{10, 4, true, 30}, {10, 4, false, 30}}), macros::LibraryResult::kOk);
  kb->LoadLibraries();
  auto* key = page_->findChild<QAbstractButton*>("key_8");  // F8
  ASSERT_NE(key, nullptr);
  key->click();
  EXPECT_TRUE(Control<QWidget>("keyset_layout")->isVisibleTo(page_));

  struct Case {
    int kind;
    std::function<void()> set;
    KeyAssignment want;
  };
  const Case cases[] = {
      {7, [&] { Choose("keyset_media_combo", 1); }, {0x30, 0xCD, 0x00}},
      {8, [&] { Choose("keyset_system_combo", 1); }, {0x40, 0x02, 0x00}},
      {11, [&] { Choose("keyset_combokey_combo", 4); }, {0x20, 0x10, 0x06}},
      {5, [&] { Edit("keyset_mousefire_interval_edit", "4"); }, {0x14, 10, 2}},
      {2,
       [&] {
         Choose("keyset_mouseswing_combo", 1);
         Edit("keyset_mouseswing_num_edit", "5");
       },
       {0x11, 0x00, 0x85}},
      {6, [&] {}, {0x20, 0x00, 0x00}},
      {9,
       [&] {
         Choose("keyset_macro_combo", 0);
         Choose("keyset_macro_over_combo", 0);
       },
       {0x70, 0x00, 0x00}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.kind);
    ChooseKind(tc.kind);
    tc.set();
    EXPECT_EQ(kb->KeyList()[8].assignment, tc.want);
  }
  EXPECT_EQ(Control<QLineEdit>("keyset_mousefire_interval_edit")->text(), "10");
  Shot("keyboard_keys");
  ASSERT_TRUE(UploadAndWait(*kb, sim::Family::kKeyboard, 8, {0x70, 0x00, 0x00}));
  const auto image = macros::BuildMacroImage({{{10, 4, true, 30}, {10, 4, false, 30}}});
  const auto area = sim_->device(sim::Family::kKeyboard).Bytes(sim::Memory::kMacros);
  EXPECT_EQ(std::vector<uint8_t>(area.begin(), area.begin() + image.size()), image);
  EXPECT_FALSE(Control<QPushButton>("key_butt_prosave")->isEnabled());
}

TEST_F(KeySetPageTest, MouseButtonRemappedAndWritten) {
  CQuilletFamilyDevice* mouse = Start(sim::Family::kMouse, 0, "mousedevice");
  ASSERT_NE(mouse, nullptr);
  Choose("keyset_key_list", 1);  // the right button
  ChooseKind(4);
  Choose("keyset_mousedpi_combo", 2);
  EXPECT_EQ(mouse->KeyList()[1].assignment, (KeyAssignment{0x13, 0x03, 0x00}));
  ChooseKind(3);
  Choose("keyset_mousewheel_combo", 1);
  Edit("keyset_mousewheel_num_edit", "5");
  Edit("keyset_mousewheel_delay_edit", "20");
  Edit("keyset_mousewheel_speed_edit", "3");
  EXPECT_EQ(mouse->KeyList()[1].assignment, (KeyAssignment{0x12, 0x43, 0xFB}));
  Shot("mouse_keys");
  ASSERT_TRUE(UploadAndWait(*mouse, sim::Family::kMouse, 1, {0x12, 0x43, 0xFB}));
  // The label in the key list follows.
  EXPECT_EQ(Control<QComboBox>("keyset_key_list")->itemText(1),
            ui::TextCatalogue::Instance().Text("mouse_key_down_Swing"));
}

}  // namespace
}  // namespace tr527
