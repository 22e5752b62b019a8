#pragma once
// The text ids a layout file declares. Every string of a "text", "title", "toolTip" or
// "placeholderText" property, and every combo item's text, is a text id unless the layout
// marks it notr="true" (a literal). A widget may also name its ids directly with the
// dynamic properties "textId", "toolTipId" and "placeholderId"; those win.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace tr527::ui {

struct LayoutWidgetTexts {
  QString name;  // the widget's object name
  QString textId;
  QString toolTipId;
  QString placeholderId;
  QStringList itemIds;  // one per item, in order; empty for a literal item
};

// One entry per widget element, in document order.
QList<LayoutWidgetTexts> ReadLayoutTextIds(const QByteArray& layoutXml);

// Binds the ids of `texts` to the widgets a load created (object name and widget, in the
// order they were created); the n-th widget of a name takes the n-th entry of that name.
void BindLayoutTextIds(const QList<LayoutWidgetTexts>& texts,
                       const QList<QPair<QString, QPointer<QWidget>>>& created);

}  // namespace tr527::ui
