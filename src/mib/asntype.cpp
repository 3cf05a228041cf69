/*
 * Renders a TypeRef the way the reader's status texts show it, and finds a SEQUENCE or CHOICE
 * member by its exact name.
 */
#include "asntype.h"

QString typeRefText(const TypeRef &type) {
  // Each built-in kind maps to a fixed "@" word. None gives the stored name, which is empty for a
  // type the reader does not describe.
  switch (type.builtin) {
    case BuiltinType::None:
      return type.name;
    case BuiltinType::Boolean:
      return QStringLiteral("@bool");
    case BuiltinType::Integer:
      return QStringLiteral("@integer");
    case BuiltinType::Gauge:
      return QStringLiteral("@gauge");
    case BuiltinType::Counter:
      return QStringLiteral("@counter");
    case BuiltinType::BitString:
      return QStringLiteral("@bstring");
    case BuiltinType::OctetString:
      return QStringLiteral("@string");
    case BuiltinType::Null:
      return QStringLiteral("@null");
    case BuiltinType::Sequence:
      return QStringLiteral("@sequence");
    case BuiltinType::Choice:
      return QStringLiteral("@choice");
    case BuiltinType::ObjectIdentifier:
      return QStringLiteral("@objectid");
    case BuiltinType::Ignored:
      return QStringLiteral("@ignore");
  }
  // Reached only for a value outside the listed kinds.
  return type.name;
}

int AsnType::indexOfMember(const QString &c) const {
  for (qsizetype i = 0; i < members.size(); ++i)
    if (members.at(i).name == c) return int(i);
  return -1;
}
