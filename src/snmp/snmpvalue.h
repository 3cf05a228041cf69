#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// An object identifier as numbers, e.g. {1, 3, 6, 1, 2, 1, 1, 3, 0}.
using Oid = QList<quint32>;

// "1.3.6.1.2.1.1.3.0" (no leading dot).
QString oidToString(const Oid &oid);
// Parses "1.3.6.1" or ".1.3.6.1"; nullopt for anything else (empty, a name, an arc beyond
// 32 bits, more than 128 arcs).
std::optional<Oid> oidFromString(QStringView text);
// Whether `oid` lies in the subtree `root` (equal to it or below it).
bool oidStartsWith(const Oid &oid, const Oid &root);

// The type of a value as an agent sends it, the three exceptions of SNMPv2 included.
enum class SnmpType : quint8 {
  Integer,
  OctetString,
  Null,
  ObjectId,
  IpAddress,
  Counter32,
  Gauge32,
  TimeTicks,
  Opaque,
  Counter64,
  NoSuchObject,
  NoSuchInstance,
  EndOfMibView,
};

// One value read from a device or a saved walk. `integer` holds Integer; `number` holds Counter32,
// Gauge32, TimeTicks and Counter64; `octets` holds OctetString, Opaque and IpAddress (4 or 16
// bytes); `oid` holds ObjectId.
struct SnmpValue {
  SnmpType type = SnmpType::Null;
  qint64 integer = 0;
  quint64 number = 0;
  QByteArray octets;
  Oid oid;

  // NoSuchObject, NoSuchInstance or EndOfMibView: the agent has no value here.
  bool isException() const {
    return type == SnmpType::NoSuchObject || type == SnmpType::NoSuchInstance ||
           type == SnmpType::EndOfMibView;
  }
  friend bool operator==(const SnmpValue &, const SnmpValue &) = default;
};

// One variable: its full OID (instance included) and its value.
struct VarBind {
  Oid oid;
  SnmpValue value;
  friend bool operator==(const VarBind &, const VarBind &) = default;
};
