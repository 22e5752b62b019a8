/*
 * Reads the text ids out of a widget layout's XML and attaches them to the widgets a load created.
 * ReadLayoutTextIds walks the document with a stack of open element names and a stack of open
 * widget records, filling one record per widget element. BindLayoutTextIds then matches those
 * records to widgets by object name and position and passes each id to TextCatalogue.
 */
#include "ui/layout_text_ids.h"

#include <QComboBox>
#include <QHash>
#include <QXmlStreamReader>

#include "ui/text_catalogue.h"

namespace tr527::ui {
namespace {

// Maps a property name to the record field it fills; "title" shares the text slot and any other
// name gets none.
QString* SlotFor(LayoutWidgetTexts& w, QStringView property) {
  if (property == u"text" || property == u"title") return &w.textId;
  if (property == u"toolTip") return &w.toolTipId;
  if (property == u"placeholderText") return &w.placeholderId;
  return nullptr;
}

}  // namespace

QList<LayoutWidgetTexts> ReadLayoutTextIds(const QByteArray& layoutXml) {
  QList<LayoutWidgetTexts> out;
  QXmlStreamReader xml(layoutXml);
  QStringList elements;      // the open elements, innermost last
  QList<qsizetype> widgets;  // indexes into `out` of the open widget elements
  QString property;          // the open property's name, when it is a text of a widget
  // True while the open property belongs to an item of a widget; only read while `property` is
  // set.
  bool itemProperty = false;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::EndElement) {
      // Pops the closed widget so later properties go to the enclosing widget's record.
      if (xml.name() == u"widget" && !widgets.isEmpty()) widgets.removeLast();
      if (xml.name() == u"property") property.clear();
      if (!elements.isEmpty()) elements.removeLast();
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    const QStringView name = xml.name();
    // Taken before the current element is pushed, so `parent` is the enclosing element.
    const QString parent = elements.isEmpty() ? QString() : elements.last();
    const QString grandParent = elements.size() < 2 ? QString() : elements[elements.size() - 2];
    // Strings under a property directly inside a widget or its item are read here; SlotFor then
    // ignores names that are not texts.
    if (name == u"string" && !property.isEmpty() && !widgets.isEmpty()) {
      const bool literal = xml.attributes().value("notr") == u"true";
      const QString value = xml.readElementText();  // consumes the end element
      // Since readElementText consumed the end element, the string is never pushed, and continuing
      // keeps the stacks balanced; a literal leaves its slot empty.
      if (literal) continue;
      LayoutWidgetTexts& w = out[widgets.last()];
      if (itemProperty) {
        // Only an item's "text" is taken, into the empty slot its item start added.
        if (property == u"text" && !w.itemIds.isEmpty()) w.itemIds.last() = value;
      } else if (QString* slot = SlotFor(w, property)) {
        *slot = value;
      }
      continue;
    }
    elements.append(name.toString());
    if (name == u"widget") {
      // Every widget gets a record even with no texts, so records stay aligned with the created
      // widgets of each name.
      out.append({xml.attributes().value("name").toString(), {}, {}, {}, {}});
      widgets.append(out.size() - 1);
    } else if (name == u"item" && parent == u"widget" && !widgets.isEmpty()) {
      // One empty slot per item; it stays empty unless a translatable text fills it, keeping item
      // positions aligned.
      out[widgets.last()].itemIds.append(QString());
    } else if (name == u"property" && !widgets.isEmpty()) {
      // An item property counts only directly under an item that is directly under a widget.
      itemProperty = parent == u"item" && grandParent == u"widget";
      if (parent == u"widget" || itemProperty) property = xml.attributes().value("name").toString();
    }
  }
  return out;
}

void BindLayoutTextIds(const QList<LayoutWidgetTexts>& texts,
                       const QList<QPair<QString, QPointer<QWidget>>>& created) {
  QHash<QString, QList<QPointer<QWidget>>> byName;
  // Keeps creation order within each name.
  for (const auto& [name, widget] : created) byName[name].append(widget);
  QHash<QString, qsizetype> used;
  for (const LayoutWidgetTexts& t : texts) {
    const QList<QPointer<QWidget>>& candidates = byName.value(t.name);
    // The counter advances even when the record is skipped, so the n-th record of a name always
    // pairs with the n-th widget of that name.
    const qsizetype n = used[t.name]++;
    // Skips records with no matching widget and widgets already destroyed, which the QPointer
    // reports as null.
    if (n >= candidates.size() || !candidates[n]) continue;
    QWidget* w = candidates[n];
    // A dynamic id property the layout set itself wins over the text it shows.
    const auto pick = [w](const char* property, const QString& fromText) {
      const QString explicitId = w->property(property).toString();
      return explicitId.isEmpty() ? fromText : explicitId;
    };
    if (const QString id = pick("textId", t.textId); !id.isEmpty()) TextCatalogue::SetTextId(w, id);
    if (const QString id = pick("toolTipId", t.toolTipId); !id.isEmpty())
      TextCatalogue::SetToolTipId(w, id);
    if (const QString id = pick("placeholderId", t.placeholderId); !id.isEmpty())
      TextCatalogue::SetPlaceholderId(w, id);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // Stops at the shorter of the recorded items and the combo's current items; empty, literal
      // ids are left alone.
      for (int i = 0; i < t.itemIds.size() && i < combo->count(); ++i)
        if (!t.itemIds[i].isEmpty()) TextCatalogue::SetItemTextId(combo, i, t.itemIds[i]);
    }
  }
}

}  // namespace tr527::ui
