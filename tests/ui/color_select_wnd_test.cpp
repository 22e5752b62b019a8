// The colour dialog with its palette file in a temporary folder.
#include <gtest/gtest.h>
#include <json/value.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>

#include "profiles/json_file.h"
#include "ui/control_factory.h"
#include "ui/controls/color_palette_ui.h"
#include "ui/controls/color_select_wnd.h"
#include "ui/controls/light_control_ui.h"

namespace tr527::ui {
namespace {

// Each test gets its own temporary folder, so the palette file the dialog writes never reaches
// another test. The shipped defaults are passed beside it as a second path.
class ColorSelectWndTest : public ::testing::Test {
 protected:
  // Runs once before any test of the suite, so every dialog built here can use the custom
  // controls.
  static void SetUpTestSuite() { RegisterCustomControls(); }
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Only the path is fixed here; no file is created. In the later tests the dialog is given a
    // path that does not exist yet, and the file is read back only after the dialog is gone.
    file_ = (dir_.path() + "/color_option_info.config").toStdString();
  }
  // The defaults file from the source tree, passed to every dialog as the second path.
  std::string Shipped() const {
    return std::string(TR527_SOURCE_DIR) + "/DefaultData/color_option_info.config";
  }
  // Reads a named child's background through CLightControlUI::ButtonColour as an ARGB number. A
  // white slot reads 0xFFFFFFFF.
  uint32_t Background(CColorSelectWnd& w, const QString& name) {
    return CLightControlUI::ButtonColour(w.findChild<QWidget*>(name));
  }

  QTemporaryDir dir_;
  std::string file_;
};

TEST_F(ColorSelectWndTest, CollectedSlotsShowOnlyColoursMarkedAsCollected) {
  Json::Value root;
  Json::Value& c = root["coloroptioninfo"]["palletDialogcollectcoloroption"];
  // Only "1" marks a slot as collected: "" and "0" do not, so slots 2 and 3 stay white while 0, 1
  // and 4 show 0xFF102030.
  const char* userData[] = {"1", "1", "", "0", "1"};
  for (int i = 0; i < 5; ++i) {
    c[i]["color"] = "FF102030";
    c[i]["UserData"] = userData[i];
  }
  // The dialog reads the file when it is built, so the file must be written first.
  ASSERT_TRUE(WriteJsonDocument(file_, root));
  CColorSelectWnd w(nullptr, file_, Shipped());
  const uint32_t want[] = {0xFF102030, 0xFF102030, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF102030};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Background(w, QStringLiteral("collect_color_option_%1").arg(i)), want[i]) << i;
  // No collected slot is chosen when the dialog opens.
  EXPECT_EQ(w.CollectedIndex(), -1);
  // A slot that holds nothing gives no colour when clicked.
  w.SetColour(0xFF445566);
  // Slot 3 has UserData "0", so the click leaves the current colour at 0xFF445566.
  w.ClickCollected(3);
  EXPECT_EQ(w.CurrentColour(), 0xFF445566u);
  w.ClickCollected(0);
  EXPECT_EQ(w.CurrentColour(), 0xFF102030u);
}

TEST_F(ColorSelectWndTest, PresetsAndCollectedColoursAreKeptInTheFile) {
  {
    // The inner block ends the dialog's life before the file is read at the end of the test.
    CColorSelectWnd w(nullptr, file_, Shipped());
    // Preset 2 gives 0xFFFFFF00, and its green byte shows in the green edit as 255.
    w.ClickPreset(2);
    EXPECT_EQ(w.CurrentColour(), 0xFFFFFF00u);
    EXPECT_EQ(w.findChild<QLineEdit*>("color_edit_g")->text(), "255");
    // A chosen collected slot takes the colour the user then makes.
    auto* slot = w.findChild<QAbstractButton*>("collect_color_option_5");
    ASSERT_NE(slot, nullptr);
    // The slot is checked first, so the colour edited next is stored in slot 5.
    slot->setChecked(true);
    w.ClickCollected(5);
    // Worked case: red "300" is capped at FF, green "16" is 0x10 and an empty blue is 0, which
    // gives 0xFFFF1000.
    w.findChild<QLineEdit*>("color_edit_r")->setText("300");
    w.findChild<QLineEdit*>("color_edit_g")->setText("16");
    w.findChild<QLineEdit*>("color_edit_b")->setText("");
    w.TakeEditedColour();
    EXPECT_EQ(w.CurrentColour(), 0xFFFF1000u);
  }
  // This is read after the dialog is destroyed.
  const Json::Value info = ReadJsonDocument(file_)["coloroptioninfo"];
  EXPECT_EQ(info["palletDialogcoloroption_selectitem"].asInt(), 2);
  // The file stores the colour as eight hex digits with no prefix, and it marks the slot collected
  // with UserData "1".
  EXPECT_EQ(info["palletDialogcollectcoloroption"][5]["color"].asString(), "FFFF1000");
  EXPECT_EQ(info["palletDialogcollectcoloroption"][5]["UserData"].asString(), "1");
  EXPECT_EQ(info["palletDialogcollectcoloroption_selectitem"].asInt(), 5);
  // A second dialog built on the same file shows the saved slot colour and the saved preset index.
  CColorSelectWnd again(nullptr, file_, Shipped());
  EXPECT_EQ(Background(again, "collect_color_option_5"), 0xFFFF1000u);
  EXPECT_EQ(again.PresetIndex(), 2);
}

TEST_F(ColorSelectWndTest, OkTakesTheSampleAndOddDpiFallsBack) {
  CColorSelectWnd w(nullptr, file_, Shipped());
  // The alpha byte is 00 here. After OK, GetColour returns it opaque: 0x00ABCDEF becomes
  // 0xFFABCDEF.
  w.SetColour(0x00ABCDEF);
  w.findChild<QAbstractButton*>("okbtn")->click();
  EXPECT_EQ(w.result(), 1);
  EXPECT_EQ(w.GetColour(), 0xFFABCDEFu);
  const struct {
    int asked;
    int used;
  } dpis[] = {{144, 144}, {100, 96}, {48, 48}, {0, 96}};
  for (const auto& d : dpis) {
    w.SetDpi(d.asked);
    EXPECT_EQ(w.Dpi(), d.used) << d.asked;
  }
  // The later button closes with result 0.
  w.findChild<QAbstractButton*>("laterbtn")->click();
  EXPECT_EQ(w.result(), 0);
}

// The caption's window buttons: maximise and restore swap places with the zoom state,
// minimise minimises, close cancels.
TEST_F(ColorSelectWndTest, WindowButtonsZoomMinimiseAndClose) {
  QWidget owner;
  CColorSelectWnd w(&owner, file_, Shipped());
  w.show();
  auto* max = w.findChild<QAbstractButton*>("maxbtn");
  auto* restore = w.findChild<QAbstractButton*>("restorebtn");
  auto* min = w.findChild<QAbstractButton*>("minbtn");
  ASSERT_TRUE(max && restore && min);
  // isVisibleTo checks a button against the dialog itself, so the result depends only on which of
  // the two buttons the dialog has hidden.
  auto shown = [&](QWidget* b) { return b->isVisibleTo(&w); };
  EXPECT_TRUE(shown(max));
  EXPECT_FALSE(shown(restore));
  max->click();
  EXPECT_TRUE(w.isMaximized());
  EXPECT_FALSE(shown(max));
  EXPECT_TRUE(shown(restore));
  restore->click();
  EXPECT_FALSE(w.isMaximized());
  EXPECT_TRUE(shown(max));
  EXPECT_FALSE(shown(restore));
  min->click();
  EXPECT_TRUE(w.isMinimized());
  w.showNormal();
  // Close gives result 0 and also hides the dialog.
  w.findChild<QAbstractButton*>("closebtn")->click();
  EXPECT_EQ(w.result(), 0);
  EXPECT_FALSE(w.isVisible());
}

// Moving to a screen of another density takes that screen's DPI (an odd one falls back)
// and the place the screen suggests, which stays inside the screen's free area.
TEST_F(ColorSelectWndTest, ADpiChangeMovesTheDialog) {
  CColorSelectWnd w(nullptr, file_, Shipped());
  w.show();
  const struct {
    int dpi;
    int used;
    QRect place;
  } rows[] = {{144, 144, QRect(40, 30, 800, 572)}, {110, 96, QRect(5, 6, 800, 572)}};
  for (const auto& r : rows) {
    w.ApplyDpiChange(r.dpi, r.place);
    EXPECT_EQ(w.Dpi(), r.used) << r.dpi;
    EXPECT_EQ(w.geometry(), r.place) << r.dpi;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->availableGeometry();
  // The dialog is made half the free area, so it can always fit inside the area.
  w.resize(area.width() / 2, area.height() / 2);
  w.move(area.topLeft() + QPoint(3, 4));  // inside: it stays
  // When the dialog already lies inside the free area, the suggested place is its own geometry.
  EXPECT_EQ(w.SuggestedRect(*screen), w.geometry());
  // The top-left corner now sits 10 pixels from the free area's bottom-right, so almost all of the
  // dialog is off the screen.
  w.move(area.bottomRight() - QPoint(10, 10));  // mostly off the screen: pushed in
  const QRect suggested = w.SuggestedRect(*screen);
  EXPECT_TRUE(area.contains(suggested));
  EXPECT_EQ(suggested.size(), w.size());
  // The dialog is pushed back in with its size kept, until its bottom-right corner meets the
  // area's bottom-right corner.
  EXPECT_EQ(suggested.bottomRight(), area.bottomRight());
}

}  // namespace
}  // namespace tr527::ui
