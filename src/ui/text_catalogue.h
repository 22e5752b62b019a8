#pragma once
// Language texts: every visible text of a layout is a text id, resolved through the
// current language's text file (a JSON object of id -> text, under the skin folder).
// Switching the language re-resolves every tracked control tree at once.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace tr527::ui {

class TextCatalogue {
 public:
  static TextCatalogue& Instance();

  void SetLanguage(const QString& name) { language_ = name; }
  QString Language() const { return language_; }

  // Loads a text file (relative to the skin folder or absolute). On failure the current
  // texts stay and false is returned.
  bool LoadLanguage(const QString& file);
  // Replaces the texts directly (tests, built-in fallbacks).
  void SetTexts(QHash<QString, QString> texts) { texts_ = std::move(texts); }

  // The translation of `id`; the id itself when the language has no text for it.
  QString Text(const QString& id) const;
  bool Has(const QString& id) const { return texts_.contains(id); }

  // Remembers the text ids of a control tree and shows their translations; the tree
  // follows later language switches.
  void Track(QWidget* root);
  // Re-resolves every tracked tree.
  void ReloadText();

  // Gives `w` a text id (shown translated, and kept across switches).
  static void SetTextId(QWidget* w, const QString& id);
  // Gives `w` a literal text that no language switch touches.
  static void SetPlainText(QWidget* w, const QString& text);
  static QString TextIdOf(const QWidget* w);

 private:
  void Apply(QWidget* root) const;

  QString language_;
  QHash<QString, QString> texts_;
  QList<QPointer<QWidget>> roots_;
};

}  // namespace tr527::ui
