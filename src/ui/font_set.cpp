/*
 * Maps the layouts' font ids to pixel sizes and styles in one family, and manages the private font
 * files. LoadPrivateFonts installs the family substitutions and registers the shipped files,
 * keeping their ids for RemovePrivateFonts. FontSet holds the chosen family. InstallFonts stores
 * it, sets the application font from the default row and walks every top-level window through
 * ApplyTo, which reads each widget's "fontId" property and asks Font for the matching row.
 */
#include "ui/font_set.h"

#include <QApplication>
#include <QFontDatabase>
#include <QList>

#include "base/debug_channel.h"
#include "base/environment_paths.h"

namespace tr527::ui {
namespace {

struct FontRow {
  int id;
  int pixelSize;
  bool underline;
  bool bold;
};
// Id of the row used as the application font and for any id with no row of its own (14 px, plain).
constexpr int kDefaultFontId = -1;
constexpr FontRow kFontRows[] = {
    {0, 10, false, false},  {kDefaultFontId, 14, false, false},
    {1, 14, true, false},   {2, 18, false, false},
    {3, 30, false, false},  {4, 16, false, false},
    {5, 20, false, false},  {6, 22, false, false},
    {7, 14, false, false},  {8, 12, false, false},
    {9, 11, false, false},  {10, 10, false, false},
    {11, 28, false, false}, {50, 18, false, true},
};

constexpr const char* kPrivateFontFiles[] = {
    "Font/Simplified_Chinese.ttf",
    "Font/Kestrel-Regular.otf",
    "Font/NotoSansThai-Regular.ttf",
    "Font/NotoSansCJKtc-Regular.otf",
};

// The ids addApplicationFont returned, in load order; each LoadPrivateFonts call appends to it and
// RemovePrivateFonts empties it.
QList<int>& LoadedFontIds() {
  static QList<int> ids;
  return ids;
}

// The family names of the language table are those of other platforms' fonts; map them
// onto the fonts we ship so every language renders.
void InstallSubstitutions() {
  // Each list is tried in order when the key family is not installed; the keys are exactly the
  // names FontFamilyForLanguage returns.
  QFont::insertSubstitutions(QStringLiteral("汉仪菱心体简"),
                             {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans")});
  QFont::insertSubstitutions(QStringLiteral("Noto Sans CJK TC Regular"),
                             {QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Sans")});
  QFont::insertSubstitutions(QStringLiteral("Verdana Unicode MS"),
                             {QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK SC"),
                              QStringLiteral("DejaVu Sans")});
  QFont::insertSubstitutions(QStringLiteral("Noto Sans Thai"), {QStringLiteral("Noto Sans")});
}

}  // namespace

// Only indexes 15, 0 and 2 have a family of their own; every other index, negative ones included,
// gets "Verdana Unicode MS", which the substitutions send to Noto Sans first.
QString FontFamilyForLanguage(int languageIndex) {
  switch (languageIndex) {
    case 15:
      return QStringLiteral("Noto Sans Thai");
    case 0:
      return QStringLiteral("汉仪菱心体简");
    case 2:
      return QStringLiteral("Noto Sans CJK TC Regular");
    default:
      return QStringLiteral("Verdana Unicode MS");
  }
}

int LoadPrivateFonts() {
  // The substitutions go in before any file loads, so they are in place even when every file
  // fails.
  InstallSubstitutions();
  const QString folder = QString::fromStdString(ProgramFolder());
  int loaded = 0;
  for (const char* file : kPrivateFontFiles) {
    const int id = QFontDatabase::addApplicationFont(folder + QLatin1String(file));
    // A negative id means Qt refused the file; it is logged and not counted, so the result can be
    // below the number of files.
    if (id < 0) {
      DebugPrintf("font %s not loaded", file);
      continue;
    }
    LoadedFontIds().append(id);
    ++loaded;
  }
  return loaded;
}

void RemovePrivateFonts() {
  auto& ids = LoadedFontIds();
  // Removed newest first, then the list is cleared so a later load starts fresh.
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) QFontDatabase::removeApplicationFont(*it);
  ids.clear();
}

FontSet& FontSet::Instance() {
  static FontSet set;
  return set;
}

QFont FontSet::Font(int id) const {
  for (const FontRow& row : kFontRows) {
    if (row.id != id) continue;
    // An empty family, before any InstallFonts call, falls back to the current application font's
    // family.
    QFont f(family_.isEmpty() ? QApplication::font().family() : family_);
    f.setPixelSize(row.pixelSize);
    f.setUnderline(row.underline);
    f.setBold(row.bold);
    return f;
  }
  return Font(kDefaultFontId);
}

void FontSet::InstallFonts(const QString& family) {
  family_ = family;
  ++installs_;
  // Without an application object only the family and the count change; later Font calls still use
  // the family.
  if (qApp) {
    QApplication::setFont(Font(kDefaultFontId));
    for (QWidget* w : QApplication::topLevelWidgets()) ApplyTo(w);
  }
}

void FontSet::ApplyTo(QWidget* root) const {
  if (!root) return;
  // The root is put in front so it is handled like its descendants; widgets without "fontId" keep
  // their font.
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  for (QWidget* w : widgets) {
    const QVariant id = w->property("fontId");
    // A "fontId" that is not a number converts to 0 and so gets the 10 px row, not the default.
    if (id.isValid()) w->setFont(Font(id.toInt()));
  }
}

}  // namespace tr527::ui
