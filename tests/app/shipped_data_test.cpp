// The language list and text files we ship: every language complete, placed where the
// font rule expects it, and every text id of the layouts translated.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QSet>
#include <memory>

#include "app/language_config.h"

namespace {

// The root of the source tree, from the TR527_SOURCE_DIR macro, so the tests read the data files
// as they are in the tree.
const QString kSource = QStringLiteral(TR527_SOURCE_DIR);

// Reads a flat JSON object of text ids and returns its member names. Failures use EXPECT because
// gtest's ASSERT cannot be used in a function that returns a value, so a bad file is reported and
// whatever keys were parsed are still returned.
QSet<QString> Keys(const QString& file) {
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
  const std::string text = f.readAll().toStdString();
  Json::Value root;
  // A text id given twice (two additions at different places) keeps only one of its texts.
  Json::CharReaderBuilder builder;
  builder["rejectDupKeys"] = true;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors))
      << file.toStdString() << ": " << errors;
  QSet<QString> keys;
  for (const auto& k : root.getMemberNames()) {
    // Every value must be a non-empty string; a number, an object or "" is reported with its key.
    EXPECT_TRUE(root[k].isString() && !root[k].asString().empty()) << k;
    keys.insert(QString::fromStdString(k));
  }
  return keys;
}

// Every text string of every .ui layout (device pages and controls included) is a text id,
// unless marked notr="true".
QSet<QString> LayoutTextIds() {
  QSet<QString> ids;
  QList<QFileInfo> files;
  // Walks every subfolder of skin, so layouts in nested folders are included.
  QDirIterator it(kSource + "/skin", {"*.ui"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files.append(QFileInfo(it.next()));
  for (const QFileInfo& fi : files) {
    QFile f(fi.filePath());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(&f)) << fi.fileName().toStdString();
    const QDomNodeList props = doc.elementsByTagName("property");
    for (int i = 0; i < props.count(); ++i) {
      const QDomElement p = props.at(i).toElement();
      const QString name = p.attribute("name");
      static const QSet<QString> kTextProperties = {
          "text", "toolTip", "placeholderText", "title", "textId", "toolTipId", "placeholderId"};
      if (!kTextProperties.contains(name)) continue;
      // A property with no <string> child yields a null element, whose attribute and text are both
      // empty, so it is skipped below.
      const QDomElement string = p.firstChildElement("string");
      if (string.attribute("notr") == "true") continue;
      if (!string.text().isEmpty()) ids.insert(string.text());
    }
  }
  return ids;
}

TEST(ShippedLanguages, PlacedWhereTheFontRuleExpectsThem) {
  const auto languages =
      tr527::ReadLanguageConfig((kSource + "/DefaultData/Language.config").toStdString());
  ASSERT_EQ(languages.size(), 16u);
  EXPECT_EQ(languages[0].file, "lang/zh_CN.json");
  EXPECT_EQ(languages[1].file, "lang/en.json");
  EXPECT_EQ(languages[2].file, "lang/zh_TW.json");
  EXPECT_EQ(languages[15].file, "lang/th.json");
  QSet<int> ids;
  for (const auto& l : languages) {
    EXPECT_FALSE(l.name.empty());
    // Duplicate ids collapse in the set: two languages sharing an id leave 15 entries and fail the
    // check below.
    ids.insert(l.id);
  }
  EXPECT_EQ(ids.size(), 16) << "language ids must be unique";
}

TEST(ShippedLanguages, EveryLanguageTranslatesEveryTextId) {
  const QSet<QString> reference = Keys(kSource + "/skin/lang/en.json");
  const QSet<QString> used = LayoutTextIds();
  // Without this, a scan that found no layouts would pass the containment loop with nothing
  // checked.
  ASSERT_FALSE(used.isEmpty());
  for (const QString& id : used)
    EXPECT_TRUE(reference.contains(id)) << "layout text id without a text: " << id.toStdString();
  const auto languages =
      tr527::ReadLanguageConfig((kSource + "/DefaultData/Language.config").toStdString());
  for (const auto& l : languages) {
    const QSet<QString> keys = Keys(kSource + "/skin/" + QString::fromStdString(l.file));
    // The sets must be equal, so a language fails both on a missing id and on an id that en.json
    // lacks.
    EXPECT_EQ(keys, reference) << l.file;
  }
}

}  // namespace
