#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// The types the reader knows by themselves. A type written with a built-in word that the reader
// refuses (REAL, SET, ENUMERATED, ...) raises a parse error instead, so it has no kind here;
// IA5String and the like are read but not described (BuiltinType::None with no name).
enum class BuiltinType : std::uint8_t {
  None,              // not built in: a named type, or one the reader does not describe
  Boolean,           // BOOLEAN
  Integer,           // INTEGER, Integer32, Unsigned32, TimeTicks
  Gauge,             // Gauge, Gauge32
  Counter,           // Counter, Counter32, Counter64
  BitString,         // BIT STRING
  OctetString,       // OCTET STRING, and a textual convention over it
  Null,              // NULL
  Sequence,          // SEQUENCE { ... } and SEQUENCE OF
  Choice,            // CHOICE { ... }
  ObjectIdentifier,  // OBJECT IDENTIFIER
  Ignored,           // MODULE-COMPLIANCE, AGENT-CAPABILITIES: read whole, nothing kept
};
constexpr BuiltinType kLastBuiltinType = BuiltinType::Ignored;

// A type as a definition names it: a built-in type, the name of a type defined somewhere (a
// module's own, an imported one, or a macro such as OBJECT-TYPE), or neither.
struct TypeRef {
  BuiltinType builtin = BuiltinType::None;
  QString name;  // the type's name when builtin is None; empty for a type the reader does not describe

  bool isBuiltin(BuiltinType type) const { return builtin == type; }
  bool isEmpty() const { return builtin == BuiltinType::None && name.isEmpty(); }
  friend bool operator==(const TypeRef &, const TypeRef &) = default;
};

// How the reader's status texts show a type: "@integer", "@string", ... for a built-in type
// (the verbose log has always shown them so), else its name.
QString typeRefText(const TypeRef &type);

// One member of a SEQUENCE or CHOICE type.
struct TypeMember {
  QString name;
  TypeRef type;
  TypeRef element;  // a SEQUENCE member that is itself a SEQUENCE OF: the element's type

  friend bool operator==(const TypeMember &, const TypeMember &) = default;
};

// One named number of an enumeration or a bit set: "up(1)".
struct NamedNumber {
  // The word read last before the ")": the label, or on odd input a comment or string in between.
  QString label;
  qint64 number = 0;

  friend bool operator==(const NamedNumber &, const NamedNumber &) = default;
};

// One ASN.1 type as the reader describes it.
class AsnType {
public:
  const QString &name() const { return m_name; }
  const TypeRef &type() const { return m_type; }
  const TypeRef &elementType() const { return m_elementType; }
  bool isUnsigned() const { return m_unsigned; }
  bool is64Bit() const { return m_64Bit; }

  // Index of the first member named `c` exactly, case included; -1 when there is none.
  int indexOfMember(const QString &c) const;

  friend bool operator==(const AsnType &, const AsnType &) = default;

  QString m_name;  // "none" for a type read inside another definition
  TypeRef m_type;
  QList<TypeMember> members;        // SEQUENCE and CHOICE members in written order
  QList<NamedNumber> namedNumbers;  // in written order
  TypeRef m_elementType;            // SEQUENCE OF: the element's type
  bool m_unsigned = false;
  bool m_64Bit = false;
  // A textual convention reads as @integer or @string (m_type) and keeps no flags of its own;
  // what its SYNTAX clause names is kept here: the built-in type with the flags of its word
  // (Unsigned32: Integer, unsigned; Counter64: Counter, unsigned, 64-bit), or the name of the
  // type it builds on ("BITS", "DisplayString"). Empty for every other type.
  TypeRef m_conventionSyntax;
  bool m_conventionUnsigned = false;
  bool m_convention64Bit = false;
};
