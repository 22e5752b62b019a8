#pragma once
// The UI font set: font ids of the layouts to sizes and styles, all in one family.
// A control picks its font with the dynamic property "fontId" in its layout.

#include <QFont>
#include <QString>
#include <QWidget>

namespace tr527::ui {

// The family the Part's language table gives for a language index.
QString FontFamilyForLanguage(int languageIndex);

// Loads the private font files from the program folder's "Font/"; a missing or
// unreadable file is skipped. Returns how many were loaded.
int LoadPrivateFonts();
void RemovePrivateFonts();

class FontSet {
 public:
  static FontSet& Instance();

  // Rebuilds every font in `family`, makes the default font the application font, and
  // re-applies the fonts of every top-level window.
  void InstallFonts(const QString& family);
  QString Family() const { return family_; }
  QFont Font(int id) const;
  int InstallCount() const { return installs_; }

  // Gives the controls of a tree the fonts their "fontId" names.
  void ApplyTo(QWidget* root) const;

 private:
  QString family_;
  int installs_ = 0;
};

}  // namespace tr527::ui
