// The macro page against a device's folder: adding, editing steps, and deleting a macro that
// keys of several profiles use.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <filesystem>

#include "app/macro_page.h"
#include "devices/family_devices.h"
#include "profiles/json_file.h"

namespace tr527 {
namespace {

// Builds a keyboard device object with no window and a MacroPage hosted in a plain widget.
class MacroPageTest : public ::testing::Test {
 protected:
  // The folder and profile id must be set before ReloadProfile, which loads the profile p1 under
  // the temporary data folder.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    qputenv("XDG_DATA_HOME", (dir_.path() + "/data").toUtf8());
    keyboard_.SetDeviceFolder("keyboard");
    keyboard_.SetProfileId("p1");
    keyboard_.ReloadProfile();
    page_ = std::make_unique<MacroPage>(&host_, keyboard_);
    // The page's confirmation prompts are replaced: each message id is recorded and the answer is
    // always yes, so deletions and warnings go ahead.
    page_->SetAsker([this](const char* id, bool) {
      asked_.push_back(id);
      return true;
    });
  }
  // The page is released before the device's workers are stopped.
  void TearDown() override {
    page_.reset();
    keyboard_.StopWorkers();
    qunsetenv("XDG_DATA_HOME");
  }
  // Changes only the assignment of the key record and stores it, failing the test if the store is
  // refused.
  void SetKey(int key, KeyAssignment a) {
    KeyRecord k = keyboard_.KeyList().at(static_cast<size_t>(key));
    k.assignment = a;
    ASSERT_TRUE(keyboard_.StoreKey(key, k));
  }

  QTemporaryDir dir_;
  QWidget host_;
  CQuilletKeyboardDevice keyboard_;
  std::unique_ptr<MacroPage> page_;
  std::vector<std::string> asked_;
};

// One button click gives a down step and an up step, and the move adds a third step.
TEST_F(MacroPageTest, StepsAreSavedAsTheyAreEdited) {
  page_->AddMacro();
  ASSERT_EQ(page_->Library().Count(), 1);
  page_->InsertSteps(macros::ButtonSteps("left_click", 50));
  page_->InsertMove(macros::MoveDirection::kUp);
  ASSERT_EQ(page_->StepCount(), 3);
  // The first step's delay left empty is saved (and shown) as 0.
  auto* delay =
      page_->Steps()->itemWidget(page_->Steps()->item(0))->findChild<QLineEdit*>("macro_delay");
  delay->clear();
  // Saving turns the cleared delay field into "0" and shows it.
  page_->SaveMacro();
  EXPECT_EQ(delay->text(), "0");
  page_->Steps()->setCurrentRow(2);
  // Row 2 moved up by two becomes row 0, so the click steps shift to rows 1 and 2.
  page_->MoveStep(-2);
  const Json::Value doc = ReadJsonDocument(page_->Library().MacroPath(0));
  ASSERT_EQ(doc["Events"].size(), 3u);
  EXPECT_EQ(doc["Events"][0]["Type"], 5);  // the move, now first
  EXPECT_EQ(doc["Events"][1]["Delay"], "0");
  EXPECT_EQ(doc["Events"][1]["Action"], "down");
  EXPECT_EQ(doc["Events"][2]["Action"], "up");
  // Reverting reloads what was saved.
  page_->DeleteAllSteps();
  EXPECT_EQ(page_->StepCount(), 0);
  page_->ShowMacro();
  EXPECT_EQ(page_->StepCount(), 0);
}

// Deleting macro 1 of four clears keys that use it, lowers the index of keys on later macros by
// one, and updates a second profile file too.
TEST_F(MacroPageTest, DeletingAMacroRenumbersKeysInEveryProfile) {
  for (int i = 0; i < 4; ++i) page_->AddMacro();
  // The middle field of the assignment is the macro index: key 3 uses macro 1, key 4 uses macro 2
  // and key 5 uses macro 0. The third field is carried over unchanged.
  SetKey(3, {0x70, 1, 0});  // on the macro that goes
  SetKey(4, {0x71, 2, 5});  // after it
  SetKey(5, {0x70, 0, 2});  // before it
  // A second profile with a key on macro 3.
  const std::string folder = keyboard_.MacroFolder();
  // p2 starts as a copy of p1, and then its key 6 is pointed at macro 3.
  std::filesystem::copy_file(folder + "p1.Json", folder + "p2.Json");
  keyboard_.Document().LoadPeerData(folder + "p2.Json");
  auto peer = keyboard_.Document().GetPeerKeyList();
  peer[6].assignment = {0x70, 3, 0};
  keyboard_.Document().SetPeerKeyList(peer);
  ASSERT_TRUE(keyboard_.Document().SavePeerData(folder + "p2.Json"));

  // The fifth macro is added only after p2 exists, to check that the deletion reaches every
  // profile file.
  page_->AddMacro();
  ASSERT_EQ(page_->Library().Count(), 5);
  auto* names = page_->Widget()->findChild<QListWidget*>("macro_name_list");
  names->setCurrentRow(1);
  asked_.clear();
  page_->DeleteMacro();
  // Two confirmations come, in this order, before the deletion goes ahead.
  EXPECT_EQ(asked_, (std::vector<std::string>{"message_text_4", "message_text_2"}));
  ASSERT_EQ(page_->Library().Count(), 4);
  const auto keys = keyboard_.KeyList();
  // The key on the deleted macro goes back to its default. Key 4 drops from macro 2 to 1 and key
  // 5, on macro 0, keeps its assignment.
  EXPECT_EQ(keys[3].assignment, keys[3].defaultAssignment);
  EXPECT_EQ(keys[4].assignment, (KeyAssignment{0x71, 1, 5}));
  EXPECT_EQ(keys[5].assignment, (KeyAssignment{0x70, 0, 2}));
  keyboard_.Document().LoadPeerData(folder + "p2.Json");
  // The peer profile's key on macro 3 now refers to macro 2.
  EXPECT_EQ(keyboard_.Document().GetPeerKeyList()[6].assignment, (KeyAssignment{0x70, 2, 0}));
  EXPECT_EQ(keyboard_.Libraries().macroNames.size(), 4u);
}

// Once kMaxMacros macros exist, another add is refused with message_text_30 and the count stays
// the same.
TEST_F(MacroPageTest, TheFiftyFirstMacroIsRefused) {
  for (int i = 0; i < macros::kMaxMacros; ++i) page_->AddMacro();
  asked_.clear();
  page_->AddMacro();
  EXPECT_EQ(page_->Library().Count(), macros::kMaxMacros);
  EXPECT_EQ(asked_, (std::vector<std::string>{"message_text_30"}));
}

}  // namespace
}  // namespace tr527
