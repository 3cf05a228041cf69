#pragma once

#include <QList>
#include <QString>

#include "asntype.h"

// One arc of an object identifier value: a name with 0 (*mib-2*), a name with its number
// (*org(3)*), or no name (an empty one) with the number of a bare number arc. Arcs are unsigned
// 32-bit numbers; the reader refuses any other.
struct OidArc {
  QString name;
  quint32 number = 0;

  bool hasName() const { return !name.isEmpty(); }
  bool operator==(const OidArc &) const = default;
};

// One clause of a value definition that the reader keeps as text: the keyword as written and its
// item (a description flattened to one line, a brace list's items joined without blanks).
struct ValueClause {
  QString keyword;
  QString text;

  friend bool operator==(const ValueClause &, const ValueClause &) = default;
};

// One named value of a MIB module: an object, an object identifier, a notification, a group.
// The SYNTAX clause is kept as a type, every other clause as text in written order; nothing is
// interpreted here.
class MibValue {
public:
  const QString &name() const { return m_name; }
  const QList<OidArc> &value() const { return m_oid; }
  const QList<ValueClause> &clauses() const { return m_clauses; }
  const TypeRef &type() const { return m_type; }
  const QString &augments() const { return m_augments; }
  bool imported() const { return m_imported; }
  bool isUnsigned() const { return m_unsigned; }
  bool is64Bit() const { return m_64Bit; }

  // The text of the first clause whose keyword equals `keyword` without regard to case, or an
  // empty text.
  QString clause(QStringView keyword) const;

  friend bool operator==(const MibValue &, const MibValue &) = default;

  QString m_name;
  QList<OidArc> m_oid;
  QList<ValueClause> m_clauses;  // every clause but SYNTAX and AUGMENTS
  TypeRef m_type;                // what the definition names: OBJECT-TYPE, OBJECT IDENTIFIER, ...
  // The first SYNTAX clause's type; empty without one. A SEQUENCE OF written in the clause
  // itself keeps its element type beside it.
  TypeRef m_syntax;
  TypeRef m_syntaxElement;
  // The named numbers of the first SYNTAX clause that lists any ("INTEGER { up(1) }").
  QList<NamedNumber> m_lookups;
  bool m_imported = false;
  bool m_unsigned = false;  // of the last SYNTAX clause without an element type
  bool m_64Bit = false;
  QString m_augments;
};
