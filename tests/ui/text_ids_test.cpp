// Text ids across language switches: which texts follow the language and which stay as
// the program set them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "support/qt_print.h"
#include "ui/layout_text_ids.h"
#include "ui/skin_loader.h"
#include "ui/text_catalogue.h"

namespace tr527::ui {
namespace {

// Both tables hold the same ids, so every text that follows the language changes on a switch.
const QHash<QString, QString> kEnglish = {
    {"hello_text", "Hello"}, {"percent_text", "Percent"}, {"key_text", "Key"},
    {"tip_text", "Tip"},     {"hint_text", "Hint"},       {"mode_a", "Wave"},
    {"mode_b", "Breath"},    {"twin_1", "One"},           {"twin_2", "Two"}};
const QHash<QString, QString> kGerman = {
    {"hello_text", "Hallo"}, {"percent_text", "Prozent"}, {"key_text", "Taste"},
    {"tip_text", "Hinweis"}, {"hint_text", "Eingabe"},    {"mode_a", "Welle"},
    {"mode_b", "Atmen"},     {"twin_1", "Eins"},          {"twin_2", "Zwei"}};

// Covers an id in plain text, a literal marked notr, an explicit textId that overrides a literal
// preview, a button's text and tool tip, a placeholder, a combo with one id item and one literal
// item, and two labels that share the name "twin".
constexpr const char* kLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><widget class="QWidget" name="root">
 <layout class="QVBoxLayout" name="l">
  <item><widget class="QLabel" name="percent"><property name="text"><string>percent_text</string></property></widget></item>
  <item><widget class="QLabel" name="version"><property name="text"><string notr="true">v1.0</string></property></widget></item>
  <item><widget class="QLabel" name="explicit"><property name="textId" stdset="0"><string>hello_text</string></property><property name="text"><string notr="true">preview</string></property></widget></item>
  <item><widget class="QPushButton" name="btn"><property name="text"><string>key_text</string></property><property name="toolTip"><string>tip_text</string></property></widget></item>
  <item><widget class="QLineEdit" name="edit"><property name="placeholderText"><string>hint_text</string></property></widget></item>
  <item><widget class="QComboBox" name="combo">
   <item><property name="text"><string>mode_a</string></property></item>
   <item><property name="text"><string notr="true">Off</string></property></item>
  </widget></item>
  <item><widget class="QWidget" name="box"><layout class="QHBoxLayout" name="box_l">
   <item><widget class="QLabel" name="twin"><property name="text"><string>twin_1</string></property></widget></item>
   <item><widget class="QLabel" name="twin"><property name="text"><string>twin_2</string></property></widget></item>
  </layout></widget></item>
 </layout></widget></ui>)";

class TextIdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QFile f(dir_.filePath("t.ui"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kLayout);
    f.close();
    // The English table is installed before the layout is loaded, so the ids are already shown as
    // English texts when loading ends.
    TextCatalogue::Instance().SetTexts(kEnglish);
    root_.reset(SkinLoader().LoadLayout(dir_.filePath("t.ui")));
    ASSERT_NE(root_, nullptr);
    // Tracking starts only after loading, on the root; widgets the program adds later are checked
    // separately.
    TextCatalogue::Instance().Track(root_.get());
  }
  // Replaces the text table and then calls ReloadText, the same pair of calls the loader test
  // makes to switch a language.
  void Switch(const QHash<QString, QString>& texts) {
    TextCatalogue::Instance().SetTexts(texts);
    TextCatalogue::Instance().ReloadText();
  }
  template <typename T = QWidget>
  T* Find(const char* name) {
    return root_->findChild<T*>(name);
  }
  QTemporaryDir dir_;
  // Owns the loaded tree, so every widget in it is deleted when the fixture ends.
  std::unique_ptr<QWidget> root_;
};

TEST_F(TextIdsTest, LayoutTextsFollowTheLanguage) {
  auto* combo = Find<QComboBox>("combo");
  struct Row {
    const char* what;
    std::function<QString()> shown;
    const char* english;
    const char* german;
  } rows[] = {
      {"label", [&] { return Find<QLabel>("percent")->text(); }, "Percent", "Prozent"},
      {"literal", [&] { return Find<QLabel>("version")->text(); }, "v1.0", "v1.0"},
      {"explicit id", [&] { return Find<QLabel>("explicit")->text(); }, "Hello", "Hallo"},
      {"button", [&] { return Find<QPushButton>("btn")->text(); }, "Key", "Taste"},
      {"tool tip", [&] { return Find("btn")->toolTip(); }, "Tip", "Hinweis"},
      {"placeholder", [&] { return Find<QLineEdit>("edit")->placeholderText(); }, "Hint",
       "Eingabe"},
      {"combo item", [&] { return combo->itemText(0); }, "Wave", "Welle"},
      {"literal combo item", [&] { return combo->itemText(1); }, "Off", "Off"},
  };
  // Each row is checked in English and again after the switch; the literal rows expect the same
  // text both times.
  for (const Row& r : rows) EXPECT_EQ(r.shown(), r.english) << r.what;
  Switch(kGerman);
  for (const Row& r : rows) EXPECT_EQ(r.shown(), r.german) << r.what;
}

TEST_F(TextIdsTest, WidgetsOfTheSameNameKeepTheirOwnIds) {
  // Both labels are named "twin", yet each keeps its own id, so the ids are not stored by widget
  // name alone.
  const auto twins = Find("box")->findChildren<QLabel*>("twin");
  ASSERT_EQ(twins.size(), 2);
  Switch(kGerman);
  EXPECT_EQ(twins[0]->text(), "Eins");
  EXPECT_EQ(twins[1]->text(), "Zwei");
}

// The program's own texts, however set, survive any number of switches.
TEST_F(TextIdsTest, ProgramTextsStayAsSet) {
  auto* percent = Find<QLabel>("percent");
  auto* plain = Find<QLabel>("version");
  // Created after Track, with a plain text, so no id is bound to it.
  auto* added = new QLabel("10%", root_.get());  // a control the program builds later
  // Setting text directly unbinds the layout's id, which the later TextIdOf check confirms by
  // returning an empty id.
  percent->setText("85%");
  TextCatalogue::SetPlainText(Find<QLabel>("explicit"), "R 12");
  Switch(kGerman);
  // These texts are set while German is loaded; switching back to English must leave them as set.
  added->setText("50%");
  plain->setText("v2.0");
  Switch(kEnglish);
  EXPECT_EQ(percent->text(), "85%");
  EXPECT_EQ(TextCatalogue::TextIdOf(percent), "");
  EXPECT_EQ(Find<QLabel>("explicit")->text(), "R 12");
  EXPECT_EQ(added->text(), "50%");
  EXPECT_EQ(plain->text(), "v2.0");
  // Bound again, the id follows the language from then on.
  TextCatalogue::SetTextId(percent, "percent_text");
  Switch(kGerman);
  EXPECT_EQ(percent->text(), "Prozent");
}

TEST_F(TextIdsTest, RefilledComboShowsItsNewItems) {
  auto* combo = Find<QComboBox>("combo");
  // After the clear, AddItemId appends an item bound to "mode_b" with data 7, and addItem appends
  // a literal one; only the first is rewritten on a switch.
  combo->clear();
  TextCatalogue::AddItemId(combo, "mode_b", 7);
  combo->addItem("Profile 2");
  Switch(kGerman);
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), "Atmen");
  EXPECT_EQ(combo->itemData(0).toInt(), 7);
  EXPECT_EQ(combo->itemText(1), "Profile 2");
  EXPECT_EQ(TextCatalogue::ItemTextIdOf(combo, 0), "mode_b");
  EXPECT_EQ(TextCatalogue::ItemTextIdOf(combo, 1), "");
  // An index past the last item gives an empty id rather than failing.
  EXPECT_EQ(TextCatalogue::ItemTextIdOf(combo, 2), "");
}

// The parser keeps ids only from widget text-like properties: text, title, toolTip and
// placeholderText. It skips windowTitle, layout and spacer properties and notr literals, and it
// still reads properties placed after the children. The three entries are a, g and c. The combo
// item with no text keeps its slot as an empty id, so indexes stay aligned. Input that breaks off
// mid-tag gives an empty list.
TEST(LayoutTextIds, ReadsOnlyTheTextsOfWidgetsAndComboItems) {
  const QByteArray xml = R"(<ui><widget class="QWidget" name="a">
    <property name="windowTitle"><string>not_a_text</string></property>
    <property name="toolTip"><string>tip_a</string></property>
    <layout class="QVBoxLayout" name="l">
     <property name="text"><string>layout_prop</string></property>
     <item><spacer name="s"><property name="text"><string>spacer_prop</string></property></spacer></item>
     <item><widget class="QGroupBox" name="g"><property name="title"><string>group_title</string></property>
      <property name="text"><string notr="true">literal</string></property></widget></item>
     <item><widget class="QComboBox" name="c">
      <item><property name="text"><string>item_0</string></property></item>
      <item><property name="icon"><iconset/></property></item>
      <item><property name="text"><string>item_2</string></property></item>
     </widget></item>
    </layout>
    <property name="placeholderText"><string>after_children</string></property>
   </widget></ui>)";
  const QList<LayoutWidgetTexts> texts = ReadLayoutTextIds(xml);
  ASSERT_EQ(texts.size(), 3);
  EXPECT_EQ(texts[0].name, "a");
  EXPECT_EQ(texts[0].textId, "");
  EXPECT_EQ(texts[0].toolTipId, "tip_a");
  EXPECT_EQ(texts[0].placeholderId, "after_children");
  EXPECT_EQ(texts[1].name, "g");
  EXPECT_EQ(texts[1].textId, "group_title");
  EXPECT_EQ(texts[2].itemIds, (QStringList{"item_0", "", "item_2"}));
  EXPECT_TRUE(ReadLayoutTextIds("<ui><widget name=").isEmpty());
}

}  // namespace
}  // namespace tr527::ui
