#pragma once
// Readable GoogleTest failure output for Qt strings. Include it in every test file of an
// executable that compares Qt strings, or none: the printers are inline templates.

#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '{' << l.join(", ").toStdString() << '}';
}
