#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testutil {

inline QByteArray readFile(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray();
  return f.readAll();
}

// A library file from lines joined with CR LF, with the byte order mark and declaration.
inline QByteArray vqlib(const QByteArray &body) {
  return QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + body;
}

}  // namespace testutil

#include <ostream>

// Readable failure output for Qt texts.
inline void PrintTo(const QString &s, std::ostream *os) {
  *os << '"' << s.toUtf8().toStdString() << '"';
}
inline void PrintTo(const QByteArray &b, std::ostream *os) {
  *os << '"' << b.toStdString() << '"';
}
