#include "mibvalue.h"

QString MibValue::clause(QStringView keyword, bool *found) const {
  for (const QString &line : m_clauses) {
    const qsizetype eq = line.indexOf(u'=');
    const QStringView key = eq < 0 ? QStringView(line) : QStringView(line).left(eq);
    if (key.compare(keyword, Qt::CaseInsensitive) == 0) {
      if (found) *found = true;
      return eq < 0 ? QString() : line.mid(eq + 1);
    }
  }
  if (found) *found = false;
  return QString();
}
