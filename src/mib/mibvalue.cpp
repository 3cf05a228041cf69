/*
 * Finds a value's clause text by keyword, ignoring case.
 */
#include "mibvalue.h"

QString MibValue::clause(QStringView keyword) const {
  // Written order decides, so a repeated keyword gives its first clause.
  for (const ValueClause &c : m_clauses)
    if (c.keyword.compare(keyword, Qt::CaseInsensitive) == 0) return c.text;
  return QString();
}
