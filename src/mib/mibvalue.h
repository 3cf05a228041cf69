#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One arc of an object identifier value: a name with 0 (*mib-2*), a name with its number
// (*org(3)*), or "???" with the number of a bare number arc.
struct OidArc {
  QString name;
  qint32 number = 0;

  bool operator==(const OidArc &) const = default;
};

// One named value of a MIB module: an object, an object identifier, a notification, a group.
// Clauses are kept as text lines "KEYWORD=value" in written order; nothing is interpreted here.
class MibValue {
public:
  MibValue() = default;

  const QString &name() const { return m_name; }
  void setName(const QString &v) { m_name = v; }
  const QList<OidArc> &value() const { return m_oid; }
  const QStringList &clauses() const { return m_clauses; }
  const QString &type() const { return m_type; }
  void setType(const QString &v) { m_type = v; }
  const QString &augments() const { return m_augments; }
  void setAugments(const QString &v) { m_augments = v; }
  bool imported() const { return m_imported; }
  void setImported(bool v) { m_imported = v; }
  bool isUnsigned() const { return m_unsigned; }
  void setUnsigned(bool v) { m_unsigned = v; }
  bool is64Bit() const { return m_64Bit; }
  void set64Bit(bool v) { m_64Bit = v; }
  bool isFloat() const { return m_float; }
  void setFloat(bool v) { m_float = v; }

  // Copies every field, the two lists with their contents.
  void assign(const MibValue &source) { *this = source; }

  // The value of the first clause line whose keyword equals `keyword` without regard to case,
  // or an empty text; `found` (when given) tells the two apart.
  QString clause(QStringView keyword, bool *found = nullptr) const;

  friend bool operator==(const MibValue &, const MibValue &) = default;

  QString m_name;
  QList<OidArc> m_oid;
  QStringList m_clauses;
  QString m_type;
  bool m_imported = false;
  bool m_unsigned = false;
  bool m_64Bit = false;
  QString m_augments;
  bool m_float = false;
};
