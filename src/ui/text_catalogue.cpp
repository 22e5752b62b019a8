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

constexpr const char* kTextId = "textId";
constexpr const char* kToolTipId = "toolTipId";
constexpr const char* kPlaceholderId = "placeholderId";
constexpr const char* kItemIds = "itemTextIds";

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

// First visit: what the layout holds becomes the id.
void CaptureIds(QWidget* w) {
  if (!w->property(kTextId).isValid()) {
    const QString raw = RawText(w);
    if (!raw.isEmpty()) w->setProperty(kTextId, raw);
  }
  if (!w->property(kToolTipId).isValid() && !w->toolTip().isEmpty())
    w->setProperty(kToolTipId, w->toolTip());
  if (auto* e = qobject_cast<QLineEdit*>(w);
      e && !e->property(kPlaceholderId).isValid() && !e->placeholderText().isEmpty())
    e->setProperty(kPlaceholderId, e->placeholderText());
  if (auto* c = qobject_cast<QComboBox*>(w); c && !c->property(kItemIds).isValid()) {
    QStringList ids;
    for (int i = 0; i < c->count(); ++i) ids << c->itemText(i);
    if (!ids.isEmpty()) c->setProperty(kItemIds, ids);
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

QString TextCatalogue::Text(const QString& id) const { return texts_.value(id, id); }

void TextCatalogue::Track(QWidget* root) {
  if (!root) return;
  bool known = false;
  for (const auto& r : roots_) known = known || r == root;
  if (!known) roots_.append(root);
  Apply(root);
}

void TextCatalogue::ReloadText() {
  roots_.removeAll(nullptr);
  for (const auto& r : std::as_const(roots_)) Apply(r);
}

void TextCatalogue::Apply(QWidget* root) const {
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  for (QWidget* w : widgets) {
    CaptureIds(w);
    if (const QString id = w->property(kTextId).toString(); !id.isEmpty()) ShowText(w, Text(id));
    if (const QVariant id = w->property(kToolTipId); id.isValid())
      w->setToolTip(Text(id.toString()));
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      if (const QVariant id = e->property(kPlaceholderId); id.isValid())
        e->setPlaceholderText(Text(id.toString()));
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      const QStringList ids = c->property(kItemIds).toStringList();
      for (int i = 0; i < ids.size() && i < c->count(); ++i) c->setItemText(i, Text(ids[i]));
    }
  }
}

void TextCatalogue::SetTextId(QWidget* w, const QString& id) {
  if (!w) return;
  w->setProperty(kTextId, id);
  ShowText(w, Instance().Text(id));
}

void TextCatalogue::SetPlainText(QWidget* w, const QString& text) {
  if (!w) return;
  // An empty id marks the text as literal: captured, but never re-resolved.
  w->setProperty(kTextId, QVariant(QString()));
  ShowText(w, text);
}

QString TextCatalogue::TextIdOf(const QWidget* w) {
  return w ? w->property(kTextId).toString() : QString();
}

}  // namespace tr527::ui
