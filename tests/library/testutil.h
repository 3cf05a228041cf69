#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "qtprinters.h"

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
