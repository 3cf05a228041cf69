#pragma once

#include <QString>

class TXMLItem;

// The entry's enumerations. The editor's combo boxes use the ordinal as item index; the library
// file stores the names.
enum TMIBDataKind { mkDirect = 0, mkTable = 1 };
enum TValueMode { vmAbsolute = 0, vmDiff = 1, vmString = 2, vmTrap = 3 };
enum TUnitType { sutBytes = 0, sutPercent = 1, sutCustom = 2 };

// Names as stored in a library file ("mkDirect", "vmDiff", ...).
QString kindName(TMIBDataKind kind);
QString valueModeName(TValueMode mode);
QString unitTypeName(TUnitType type);
// The value whose name matches `name` with A-Z folded; the first value for anything else.
TMIBDataKind kindFromName(const QString &name);
TValueMode valueModeFromName(const QString &name);
TUnitType unitTypeFromName(const QString &name);

// One library entry: a value a network monitor polls. A plain object; callers edit the fields
// in place.
class TOidData {
public:
  TOidData() = default;  // create: the defaults below

  // Copies all 21 fields of `source`.
  void assign(const TOidData &source);

  // The entry's XML form in a library file: sixteen children, in file order.
  void savetoxml(TXMLItem *node) const;
  // Reads the fields from the children of `node` (names A-Z folded, any order, missing ones
  // read as empty), then applies the unit rule.
  void loadfromxml(TXMLItem *node);

  QString name;  // agent|group|name
  QString oid;
  QString units;
  qint64 max = 0;
  TValueMode typ = vmAbsolute;
  QString indicator;
  TUnitType unittype = sutBytes;
  QString scale = QStringLiteral("1");
  bool scalemultiply = false;
  TMIBDataKind kind = mkDirect;
  QString description;
  bool usegetnext = false;
  bool is64bit = false;
  bool isunsigned = true;
  bool isfloat = false;
  QString lookupname;
  // Carried and copied, never stored in a file.
  QString suffix;
  QString intname;
  QString device;
  QString status;
  QString hostalias;
};
