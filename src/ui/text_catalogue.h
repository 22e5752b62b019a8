#pragma once
// Language texts: a visible text is either a text id, resolved through the current
// language's text file (a JSON object of id -> text, under the skin folder), or a plain
// text the program set. Ids are explicit: the layout declares them (the loader binds them)
// or the program binds one with a setter; nothing is ever guessed from what a control
// shows. Switching the language re-resolves every tracked control tree at once.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QComboBox;

namespace tr527::ui {

class TextCatalogue {
 public:
  // The item data role under which a combo item keeps its text id.
  static constexpr int kItemTextIdRole = Qt::UserRole + 527;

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

  // Shows the translations of the text ids bound in a control tree; the tree follows later
  // language switches.
  void Track(QWidget* root);
  // Re-resolves every tracked tree. A text the program replaced after it was shown (by any
  // means) is left as the program set it, and its id is dropped.
  void ReloadText();

  // Binds `w`'s text (label, button, group title, or window title) to a text id.
  static void SetTextId(QWidget* w, const QString& id);
  // Gives `w` a literal text that no language switch touches.
  static void SetPlainText(QWidget* w, const QString& text);
  static QString TextIdOf(const QWidget* w);
  static void SetToolTipId(QWidget* w, const QString& id);
  static QString ToolTipIdOf(const QWidget* w);
  // Only line edits have a placeholder.
  static void SetPlaceholderId(QWidget* w, const QString& id);

  // Combo items: an item added or bound with an id follows the language; an item the
  // program added with plain text keeps it.
  static void AddItemId(QComboBox* combo, const QString& id, const QVariant& data = {});
  static void SetItemTextId(QComboBox* combo, int index, const QString& id);
  static QString ItemTextIdOf(const QComboBox* combo, int index);

 private:
  void Apply(QWidget* root) const;

  QString language_;
  QHash<QString, QString> texts_;
  QList<QPointer<QWidget>> roots_;
};

}  // namespace tr527::ui
