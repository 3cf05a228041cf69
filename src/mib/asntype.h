#pragma once

#include <QString>
#include <QStringList>

// One ASN.1 type as the reader describes it. `m_type` is a built-in type text beginning with "@"
// ("@integer", "@string", "@sequence", ...), the name of another type, or empty for a type the
// reader does not describe (IA5String and the like).
class AsnType {
public:
  AsnType() = default;

  const QString &name() const { return m_name; }
  void setName(const QString &v) { m_name = v; }
  const QString &type() const { return m_type; }
  void setType(const QString &v) { m_type = v; }
  const QString &elementType() const { return m_elementType; }
  void setElementType(const QString &v) { m_elementType = v; }
  bool isUnsigned() const { return m_unsigned; }
  void setUnsigned(bool v) { m_unsigned = v; }
  bool is64Bit() const { return m_64Bit; }
  void set64Bit(bool v) { m_64Bit = v; }
  bool isFloat() const { return m_float; }
  void setFloat(bool v) { m_float = v; }

  // Copies every field, the two lists by contents.
  void assign(const AsnType &source) { *this = source; }

  // Index of the first `members` line whose member name (the text before the first "=") equals
  // `c` exactly, case included; -1 when there is none.
  int indexOfMember(const QString &c) const;

  friend bool operator==(const AsnType &, const AsnType &) = default;

  QString m_name;  // "none" for a type read inside another definition
  QString m_type;
  QStringList members;       // SEQUENCE and CHOICE members: name "=" type text
  QStringList namedNumbers;  // label "(" number ")"
  QString m_elementType;     // SEQUENCE OF: the element's type text
  bool m_unsigned = false;
  bool m_64Bit = false;
  bool m_float = false;
};
