/*
 * Binds widget texts to language ids and translates them again when the language changes. Each
 * bound text keeps two dynamic properties on its widget: the id and the text last shown. Combo
 * items keep the same pair under two item data roles. Track and ReloadText walk the tracked trees
 * and compare what each control shows with what was last shown: if they are equal, the text is
 * translated again; if they differ, the program replaced it and the binding is dropped.
 * LoadLanguage only swaps the table, so shown texts change only after ReloadText.
 */
#include "ui/text_catalogue.h"

#include <json/value.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "base/debug_channel.h"
#include "base/environment_paths.h"
#include "profiles/json_file.h"

namespace tr527::ui {
namespace {

// What the catalogue last showed is kept next to each id: when the control shows
// something else at the next switch, the program has replaced it and it stays.
constexpr int kItemShownRole = TextCatalogue::kItemTextIdRole + 1;

// One kind of bindable text: the two property names it is kept under, and how to read it from and
// write it to a widget.
struct TextSlot {
  const char* idProperty;
  const char* shownProperty;
  QString (*get)(const QWidget*);
  void (*set)(QWidget*, const QString&);
};

// A widget of none of these kinds reads as empty, which matches what ShowText leaves on it, so an
// id bound to such a widget is never taken as replaced.
QString RawText(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  if (w->isWindow()) return w->windowTitle();
  return {};
}

void ShowText(QWidget* w, const QString& text) {
  if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(text);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(text);
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(text);
  } else if (w->isWindow()) {
    w->setWindowTitle(text);
  }
}

const TextSlot kTextSlot{"textId", "tr527ShownText", RawText, ShowText};
const TextSlot kToolTipSlot{"toolTipId", "tr527ShownToolTip",
                            [](const QWidget* w) { return w->toolTip(); },
                            [](QWidget* w, const QString& t) { w->setToolTip(t); }};
const TextSlot kPlaceholderSlot{"placeholderId", "tr527ShownPlaceholder",
                                [](const QWidget* w) {
                                  auto* e = qobject_cast<const QLineEdit*>(w);
                                  return e ? e->placeholderText() : QString();
                                },
                                [](QWidget* w, const QString& t) {
                                  if (auto* e = qobject_cast<QLineEdit*>(w))
                                    e->setPlaceholderText(t);
                                }};
const TextSlot* const kSlots[] = {&kTextSlot, &kToolTipSlot, &kPlaceholderSlot};

void Show(QWidget* w, const TextSlot& slot, const QString& text) {
  slot.set(w, text);
  // The shown text is read back rather than taken from `text`, so a widget that alters or ignores
  // the text still compares equal at the next switch.
  w->setProperty(slot.shownProperty, slot.get(w));
}

void Bind(QWidget* w, const TextSlot& slot, const QString& id) {
  if (!w) return;
  w->setProperty(slot.idProperty, id);
  Show(w, slot, TextCatalogue::Instance().Text(id));
}

void Unbind(QWidget* w, const TextSlot& slot) {
  w->setProperty(slot.idProperty, QVariant());
  w->setProperty(slot.shownProperty, QVariant());
}

void Resolve(QWidget* w, const TextSlot& slot, const TextCatalogue& texts) {
  const QString id = w->property(slot.idProperty).toString();
  if (id.isEmpty()) return;
  // Example: a label bound to "save" last showed "Save". If the program has since set "Saved!",
  // the texts differ, the id is removed and "Saved!" stays.
  if (slot.get(w) != w->property(slot.shownProperty).toString()) {
    Unbind(w, slot);
    return;
  }
  Show(w, slot, texts.Text(id));
}

void ResolveItems(QComboBox* c, const TextCatalogue& texts) {
  for (int i = 0; i < c->count(); ++i) {
    const QString id = c->itemData(i, TextCatalogue::kItemTextIdRole).toString();
    if (id.isEmpty()) continue;
    // The same rule applies to each item: an item without an id is skipped, and one whose text no
    // longer matches its stored shown text loses both roles.
    if (c->itemText(i) != c->itemData(i, kItemShownRole).toString()) {
      c->setItemData(i, QVariant(), TextCatalogue::kItemTextIdRole);
      c->setItemData(i, QVariant(), kItemShownRole);
      continue;
    }
    c->setItemText(i, texts.Text(id));
    c->setItemData(i, c->itemText(i), kItemShownRole);
  }
}

}  // namespace

TextCatalogue& TextCatalogue::Instance() {
  static TextCatalogue catalogue;
  return catalogue;
}

bool TextCatalogue::LoadLanguage(const QString& file) {
  QString path = file;
  if (QDir::isRelativePath(path)) path = QString::fromStdString(SkinFolder()) + file;
  const Json::Value root = ReadJsonDocument(path.toStdString());
  // Parsing into a local table and swapping it in only on success keeps the current texts when the
  // file is missing or not an object; members whose value is not a string are skipped.
  if (!root.isObject()) {
    DebugPrintf("language file %s is missing or does not parse", qPrintable(path));
    return false;
  }
  QHash<QString, QString> texts;
  for (const auto& name : root.getMemberNames()) {
    const Json::Value& v = root[name];
    if (v.isString())
      texts.insert(QString::fromStdString(name), QString::fromStdString(v.asString()));
  }
  texts_ = std::move(texts);
  return true;
}

// An id with no text resolves to itself: with no entry for "cancel", Text("cancel") is "cancel".
QString TextCatalogue::Text(const QString& id) const { return texts_.value(id, id); }

void TextCatalogue::Track(QWidget* root) {
  if (!root) return;
  bool known = false;
  // A tree that is already tracked is not added again, but it is still applied below.
  for (const auto& r : roots_) known = known || r == root;
  if (!known) roots_.append(root);
  Apply(root);
}

void TextCatalogue::ReloadText() {
  // Tracked roots are guarded pointers that become null when their widget is destroyed; those
  // entries are removed before the walk.
  roots_.removeAll(nullptr);
  for (const auto& r : std::as_const(roots_)) Apply(r);
}

void TextCatalogue::Apply(QWidget* root) const {
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  // findChildren returns descendants only, so the root is added to resolve its own window title
  // too.
  widgets.prepend(root);
  for (QWidget* w : widgets) {
    for (const TextSlot* slot : kSlots) Resolve(w, *slot, *this);
    if (auto* c = qobject_cast<QComboBox*>(w)) ResolveItems(c, *this);
  }
}

void TextCatalogue::SetTextId(QWidget* w, const QString& id) { Bind(w, kTextSlot, id); }

void TextCatalogue::SetPlainText(QWidget* w, const QString& text) {
  if (!w) return;
  // Clearing the id first keeps later language switches from overwriting the literal text.
  Unbind(w, kTextSlot);
  ShowText(w, text);
}

QString TextCatalogue::TextIdOf(const QWidget* w) {
  return w ? w->property(kTextSlot.idProperty).toString() : QString();
}

void TextCatalogue::SetToolTipId(QWidget* w, const QString& id) { Bind(w, kToolTipSlot, id); }

QString TextCatalogue::ToolTipIdOf(const QWidget* w) {
  return w ? w->property(kToolTipSlot.idProperty).toString() : QString();
}

void TextCatalogue::SetPlaceholderId(QWidget* w, const QString& id) {
  if (qobject_cast<QLineEdit*>(w)) Bind(w, kPlaceholderSlot, id);
}

void TextCatalogue::AddItemId(QComboBox* combo, const QString& id, const QVariant& data) {
  if (!combo) return;
  combo->addItem(Instance().Text(id), data);
  // The new item is the last one; binding it stores both the id and the text it shows.
  SetItemTextId(combo, combo->count() - 1, id);
}

void TextCatalogue::SetItemTextId(QComboBox* combo, int index, const QString& id) {
  if (!combo || index < 0 || index >= combo->count()) return;
  combo->setItemData(index, id, kItemTextIdRole);
  combo->setItemText(index, Instance().Text(id));
  combo->setItemData(index, combo->itemText(index), kItemShownRole);
}

QString TextCatalogue::ItemTextIdOf(const QComboBox* combo, int index) {
  if (!combo || index < 0 || index >= combo->count()) return {};
  return combo->itemData(index, kItemTextIdRole).toString();
}

}  // namespace tr527::ui
