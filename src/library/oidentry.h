#pragma once

#include <QString>

#include <memory>

class XmlElement;

// The entry's enumerations. The editor's combo boxes use the ordinal as item index; the library
// file stores the names.
// One byte each, as a library holds many entries.
enum class EntryKind : quint8 { Direct = 0, Table = 1 };
enum class ValueMode : quint8 { Absolute = 0, Difference = 1, String = 2, Trap = 3 };
enum class UnitType : quint8 { Bytes = 0, Percent = 1, Custom = 2 };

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
  OidEntry(const OidEntry &other);
  OidEntry &operator=(const OidEntry &other);
  OidEntry(OidEntry &&other) noexcept = default;
  OidEntry &operator=(OidEntry &&other) noexcept = default;
  ~OidEntry();

  // Copies all 21 fields of `source`.
  void assign(const OidEntry &source);
  // Whether all 21 fields are equal.
  bool operator==(const OidEntry &other) const;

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
  QString indicator;
  QString scale = QStringLiteral("1");
  QString description;
  QString lookupName;
  qint64 max = 0;
  ValueMode valueMode = ValueMode::Absolute;
  UnitType unitType = UnitType::Bytes;
  EntryKind kind = EntryKind::Direct;
  bool scaleMultiply = false;
  bool useGetNext = false;
  bool is64Bit = false;
  bool isUnsigned = true;
  bool isFloat = false;

  // Five texts carried and copied, never stored in a file. Nearly every entry leaves them
  // empty, so they are kept apart and cost nothing until one is set.
  const QString &suffix() const { return carried().suffix; }
  void setSuffix(const QString &text) { setCarried(&Carried::suffix, text); }
  const QString &interfaceName() const { return carried().interfaceName; }
  void setInterfaceName(const QString &text) { setCarried(&Carried::interfaceName, text); }
  const QString &device() const { return carried().device; }
  void setDevice(const QString &text) { setCarried(&Carried::device, text); }
  const QString &status() const { return carried().status; }
  void setStatus(const QString &text) { setCarried(&Carried::status, text); }
  const QString &hostAlias() const { return carried().hostAlias; }
  void setHostAlias(const QString &text) { setCarried(&Carried::hostAlias, text); }

private:
  struct Carried {
    QString suffix;
    QString interfaceName;
    QString device;
    QString status;
    QString hostAlias;
    bool operator==(const Carried &other) const = default;
  };
  static const Carried &noCarried();
  const Carried &carried() const { return m_carried ? *m_carried : noCarried(); }
  void setCarried(QString Carried::*field, const QString &text);

  std::unique_ptr<Carried> m_carried;  // null while all five are empty
};
