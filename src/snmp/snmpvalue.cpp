/*
 * Converts object identifiers between lists of arcs and dotted decimal text, and tests whether one
 * identifier lies in the subtree of another.
 */
#include "snmpvalue.h"

#include <limits>

QString oidToString(const Oid &oid) {
  QString text;
  text.reserve(oid.size() * 4);
  for (qsizetype i = 0; i < oid.size(); ++i) {
    if (i > 0) text += u'.';
    text += QString::number(oid[i]);
  }
  return text;
}

std::optional<Oid> oidFromString(QStringView text) {
  constexpr qsizetype kMaxArcs = 128;
  if (text.startsWith(u'.')) text = text.mid(1);
  if (text.isEmpty()) return std::nullopt;
  Oid oid;
  quint64 arc = 0;
  bool inArc = false;
  for (const QChar c : text) {
    if (c == u'.') {
      // A dot with no digits before it, as in "1..3" or a second leading dot, is refused, as is an
      // arc beyond the 128th.
      if (!inArc || oid.size() >= kMaxArcs) return std::nullopt;
      oid.append(quint32(arc));
      arc = 0;
      inArc = false;
    } else if (c >= u'0' && c <= u'9') {
      arc = arc * 10 + quint64(c.unicode() - u'0');
      // Checked after every digit, so "4294967296" fails at its last digit and the quint64 never
      // overflows.
      if (arc > std::numeric_limits<quint32>::max()) return std::nullopt;
      inArc = true;
    } else {
      return std::nullopt;
    }
  }
  if (!inArc || oid.size() >= kMaxArcs) return std::nullopt;
  oid.append(quint32(arc));
  return oid;
}

bool oidStartsWith(const Oid &oid, const Oid &root) {
  if (oid.size() < root.size()) return false;
  for (qsizetype i = 0; i < root.size(); ++i)
    if (oid[i] != root[i]) return false;
  return true;
}
