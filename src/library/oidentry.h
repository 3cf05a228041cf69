#pragma once

#include <QString>

class XmlElement;

// The entry's enumerations. The editor's combo boxes use the ordinal as item index; the library
// file stores the names.
enum class EntryKind { Direct = 0, Table = 1 };
enum class ValueMode { Absolute = 0, Difference = 1, String = 2, Trap = 3 };
enum class UnitType { Bytes = 0, Percent = 1, Custom = 2 };

// Names as stored in a library file ("EntryKind::Direct", "ValueMode::Difference", ...).
QString kindName(EntryKind kind);
QString valueModeName(ValueMode mode);
QString unitTypeName(UnitType type);
// The value whose name matches `name` with A-Z folded; the first value for anything else.
EntryKind kindFromName(const QString &name);
ValueMode valueModeFromName(const QString &name);
UnitType unitTypeFromName(const QString &name);

// One library entry: a value a network monitor polls. A plain object; callers edit the fields
// in place.
class OidEntry {
public:
  OidEntry() = default;  // create: the defaults below

  // Copies all 21 fields of `source`.
  void assign(const OidEntry &source);
  // Whether all 21 fields are equal.
  bool operator==(const OidEntry &other) const = default;

  // The entry's XML form in a library file: sixteen children, in file order.
  void saveToXml(XmlElement *node) const;
  // Reads the fields from the children of `node` (names A-Z folded, any order, missing ones
  // read as empty), then applies the unit rule.
  void loadFromXml(XmlElement *node);
  // Whether loadFromXml reads a child of this name (one of the sixteen stored fields, A-Z
  // folded). Children of other names are ignored.
  static bool isStoredField(const QString &elementName);

  QString name;  // agent|group|name
  QString oid;
  QString units;
  qint64 max = 0;
  ValueMode valueMode = ValueMode::Absolute;
  QString indicator;
  UnitType unitType = UnitType::Bytes;
  QString scale = QStringLiteral("1");
  bool scaleMultiply = false;
  EntryKind kind = EntryKind::Direct;
  QString description;
  bool useGetNext = false;
  bool is64Bit = false;
  bool isUnsigned = true;
  bool isFloat = false;
  QString lookupName;
  // Carried and copied, never stored in a file.
  QString suffix;
  QString interfaceName;
  QString device;
  QString status;
  QString hostAlias;
};
