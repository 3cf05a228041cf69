#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable GoogleTest output for Qt texts, shared by every test binary: a failing comparison
// shows the texts themselves, in UTF-8 and in quotes.
inline void PrintTo(const QString &s, std::ostream *os) {
  *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray &b, std::ostream *os) {
  *os << '"' << b.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os) {
  *os << '{';
  for (const QString &s : l) *os << " \"" << s.toStdString() << '"';
  *os << " }";
}

// For texts streamed into a failure message (EXPECT_...() << text).
inline std::ostream &operator<<(std::ostream &os, const QString &s) {
  return os << s.toStdString();
}
